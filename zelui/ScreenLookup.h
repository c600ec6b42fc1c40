#pragma once

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <limits>

// Which screen a point or a window belongs to, asked in one place by every layer: the client's windows, its
// pop-ups and the web plug-ins' video (which link Qt only, so this is header-only). A point belongs to the screen
// that shows it, or to the nearest one where none does; every place keeps the screen's own origin, since a second
// screen may stand left of or above the first.
class ScreenLookup
{
public:
    // Which of the rectangles (screens' whole areas, the primary first) holds the point, or the nearest where none
    // does; -1 without a rectangle.
    static int nearest(const QPoint &point, const QVector<QRect> &screens)
    {
        int found = -1;
        qint64 least = std::numeric_limits<qint64>::max();
        for (int i = 0; i < screens.size(); ++i) {
            const QRect &screen = screens.at(i);
            const qint64 dx
                = std::max({ qint64(screen.left()) - point.x(), qint64(point.x()) - screen.right(), qint64(0) });
            const qint64 dy
                = std::max({ qint64(screen.top()) - point.y(), qint64(point.y()) - screen.bottom(), qint64(0) });
            const qint64 distance = dx * dx + dy * dy;
            if (distance < least) {
                least = distance;
                found = i;
            }
        }
        return found;
    }

    // The screen showing the point, or the nearest; null without a screen.
    static QScreen *screenAt(const QPoint &point)
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QVector<QRect> whole;
        whole.reserve(screens.size());
        for (const QScreen *screen : screens)
            whole.append(screen->geometry());
        const int index = nearest(point, whole);
        return index < 0 ? nullptr : screens.at(index);
    }

    // The screen a widget stands on, judged by its middle (also while it is hidden: where it was last); the
    // primary screen without a widget.
    static QScreen *screenOf(const QWidget *widget)
    {
        if (!widget)
            return QGuiApplication::primaryScreen();
        return screenAt(widget->mapToGlobal(widget->rect().center()));
    }

    // The area (available geometry) of the screen at the point; empty without a screen.
    static QRect areaAt(const QPoint &point) { return areaOfScreen(screenAt(point)); }
    // The area of the screen the widget stands on; the primary screen's without a widget.
    static QRect areaOf(const QWidget *widget) { return areaOfScreen(screenOf(widget)); }

    // The areas of every screen, the primary first. A screen whose area is empty is left out: while the monitors
    // are rearranged, the window system may show one at its new place before it has given it an area.
    static QVector<QRect> areas()
    {
        QVector<QRect> found;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect area = screen->availableGeometry();
            if (!area.isEmpty())
                found.append(area);
        }
        return found;
    }

    // The place moved as little as needed to lie inside the area; one larger than the area keeps its top-left
    // corner on it.
    static QPoint inside(const QRect &place, const QRect &area)
    {
        const int x = std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width()));
        const int y = std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height()));
        return QPoint(x, y);
    }

    // Where a window's frame goes to lie inside the area, moved as little as needed. One taller than the area keeps
    // its top edge on the area's top and runs past its bottom; one wider keeps its right end on the area's right and
    // runs past its left edge: either way its title bar stays on the screen with the buttons at the bar's right end.
    static QPoint titleInside(const QRect &frame, const QRect &area)
    {
        QPoint place = inside(frame, area);
        if (frame.width() > area.width())
            place.setX(area.right() + 1 - frame.width());
        return place;
    }

    // The top-left corner of a window of the size in the middle of the area; one larger than the area is placed as
    // titleInside places it, its title bar on the area.
    static QPoint centred(const QSize &size, const QRect &area)
    {
        const QPoint middle(
            area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
        return titleInside(QRect(middle, size), area);
    }

    // The frame a window manager gives a window maximised on the area: the area, but never smaller than the window's
    // least frame, from the area's top-left corner.
    static QRect maximisedOn(const QSize &least, const QRect &area)
    {
        return QRect(area.topLeft(), least.expandedTo(area.size()));
    }

    // Whether the band of the frame's top rows (its title bar, titleHeight rows high) lies whole on the areas, on
    // one of them or across two side by side.
    static bool titleShown(const QRect &frame, int titleHeight, const QVector<QRect> &screenAreas)
    {
        const QRect band(frame.topLeft(), QSize(frame.width(), std::max(1, std::min(titleHeight, frame.height()))));
        const auto shown = [&screenAreas](const QPoint &point) {
            return std::any_of(screenAreas.cbegin(), screenAreas.cend(),
                [&point](const QRect &area) { return !area.isEmpty() && area.contains(point); });
        };
        return shown(band.topLeft()) && shown(band.topRight()) && shown(band.bottomLeft()) && shown(band.bottomRight());
    }

    // Where a window's frame stands once the screens have changed: where it is while each of its corners lies on a
    // screen's area (on one screen, or across two side by side); otherwise on the area nearest its middle, moved as
    // little as needed to lie inside it, so that a window whose screen went or shrank is whole again, its title
    // bar and close button on the screen. A window larger than that area goes to the nearest area that holds it
    // whole, when one does; where none does, titleInside places it on the area, its title bar and buttons on it. An
    // empty area is no screen; without an area it stays.
    static QPoint keptOn(const QRect &frame, const QVector<QRect> &screenAreas)
    {
        QVector<QRect> areas;
        std::copy_if(screenAreas.cbegin(), screenAreas.cend(), std::back_inserter(areas),
            [](const QRect &area) { return !area.isEmpty(); });
        const auto shown = [&areas](const QPoint &point) {
            return std::any_of(
                areas.cbegin(), areas.cend(), [&point](const QRect &area) { return area.contains(point); });
        };
        if (areas.isEmpty()
            || (shown(frame.topLeft()) && shown(frame.topRight()) && shown(frame.bottomLeft())
                && shown(frame.bottomRight())))
            return frame.topLeft();
        const auto holds
            = [&frame](const QRect &area) { return area.width() >= frame.width() && area.height() >= frame.height(); };
        QRect area = areas.at(nearest(frame.center(), areas));
        if (!holds(area)) {
            QVector<QRect> holding;
            std::copy_if(areas.cbegin(), areas.cend(), std::back_inserter(holding), holds);
            if (!holding.isEmpty())
                area = holding.at(nearest(frame.center(), holding));
        }
        return titleInside(frame, area);
    }

private:
    static QRect areaOfScreen(const QScreen *screen) { return screen ? screen->availableGeometry() : QRect(); }
};
