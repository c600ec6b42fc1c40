#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the client's pop-ups open: a menu or panel by the button that asked for it, a message box over the window
// it speaks for. Every place is kept inside the given screen area, whatever that screen's origin.
class PopupPlace
{
public:
    // The top-left corner (screen coordinates) of a pop-up of the size at a button: its left edge at left, on
    // the side of the button asked for (above or below it), or on the other side where the screen ends first,
    // and moved as little as needed to stay inside the screen's area.
    static QPoint besideButton(const QRect &button, const QSize &size, int left, bool above, const QRect &screen);
    // The top-left corner of a window of the size over the middle of the window at the rectangle, moved as little
    // as needed to stay inside the screen's area.
    static QPoint overWindow(const QRect &window, const QSize &size, const QRect &screen);

    // The row at a window's foot where its bottom bar's buttons stand, in screen coordinates. While the bar does
    // not show a button, the button's menu opens clear of this row.
    static QRect footRow(const QWidget *window);
    // Where a bar's button stands in for itself while the bar does not show it: the foot row at shift pixels from
    // the window's left edge.
    static QRect footButton(const QWidget *window, int shift);
};
