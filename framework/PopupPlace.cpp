/*
 * Works out pop-up positions in screen coordinates. besideButton() and overWindow() choose a place
 * and leave the final shift into the screen to ScreenLookup::inside(). footRow() and footButton()
 * supply a rectangle to use as the button when there is none to measure.
 */
#include "framework/PopupPlace.h"

#include "zelui/ScreenLookup.h"

#include <QWidget>

namespace {

// The bar's buttons, measured from the window's foot: their row ends 9 pixels above it and is 8 pixels high.
constexpr int kFootRowTop = 16;
// With the window's last pixel row at 599, the row runs from 583 to 590.
constexpr int kFootRowBottom = 9;

} // namespace

QPoint PopupPlace::besideButton(const QRect &button, const QSize &size, int left, bool above, const QRect &screen)
{
    const int over = button.top() - size.height();
    const int under = button.bottom() + 1;
    int y = above ? over : under;
    // For a button at 100 to 119 and a pop-up 150 high, `over` is -50; on a screen starting at 0
    // it moves to 120, if it ends on the screen there. The +1 is there because QRect::bottom() is
    // the last row inside.
    if (above && over < screen.top() && under + size.height() <= screen.bottom() + 1)
        y = under;
    else if (!above && under + size.height() > screen.bottom() + 1)
        y = over;
    return ScreenLookup::inside(QRect(QPoint(left, y), size), screen);
}

QPoint PopupPlace::overWindow(const QRect &window, const QSize &size, const QRect &screen)
{
    QRect place(QPoint(), size);
    place.moveCenter(window.center());
    return ScreenLookup::inside(place, screen);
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
