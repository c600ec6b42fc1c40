#include "framework/PopupPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// The bar's buttons, measured from the window's foot: their row ends 9 pixels above it and is 8 pixels high.
constexpr int kFootRowTop = 16;
constexpr int kFootRowBottom = 9;

} // namespace

QPoint PopupPlace::besideButton(const QRect &button, const QSize &size, int left, bool above, const QRect &screen)
{
    const int over = button.top() - size.height();
    const int under = button.bottom() + 1;
    int y = above ? over : under;
    if (above && over < screen.top() && under + size.height() <= screen.bottom() + 1)
        y = under;
    else if (!above && under + size.height() > screen.bottom() + 1)
        y = over;
    return inside(QRect(QPoint(left, y), size), screen);
}

QPoint PopupPlace::overWindow(const QRect &window, const QSize &size, const QRect &screen)
{
    QRect place(QPoint(), size);
    place.moveCenter(window.center());
    return inside(place, screen);
}

QPoint PopupPlace::inside(const QRect &place, const QRect &screen)
{
    const int x = std::max(screen.left(), std::min(place.left(), screen.right() + 1 - place.width()));
    const int y = std::max(screen.top(), std::min(place.top(), screen.bottom() + 1 - place.height()));
    return QPoint(x, y);
}

QRect PopupPlace::screenArea(const QPoint &point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVector<QRect> areas;
    areas.reserve(screens.size());
    for (const QScreen *screen : screens)
        areas.append(screen->geometry());
    const int index = nearestScreen(point, areas);
    return index < 0 ? QRect() : screens.at(index)->availableGeometry();
}

QRect PopupPlace::screenArea(const QWidget *widget)
{
    if (!widget) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        return primary ? primary->availableGeometry() : QRect();
    }
    return screenArea(widget->mapToGlobal(widget->rect().center()));
}

int PopupPlace::nearestScreen(const QPoint &point, const QVector<QRect> &screens)
{
    int nearest = -1;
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
            nearest = i;
        }
    }
    return nearest;
}

QRect PopupPlace::footRow(const QWidget *window)
{
    const QPoint corner = window->mapToGlobal(window->rect().bottomLeft());
    return QRect(QPoint(corner.x(), corner.y() - kFootRowTop),
        QPoint(corner.x() + window->width() - 1, corner.y() - kFootRowBottom));
}

QRect PopupPlace::footButton(const QWidget *window, int shift)
{
    const QRect row = footRow(window);
    return QRect(QPoint(row.left() + shift, row.top()), QPoint(row.left() + shift, row.bottom()));
}
