#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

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

private:
    // The place moved as little as needed to lie inside the screen's area; one larger than the area keeps its
    // top-left corner on it.
    static QPoint inside(const QRect &place, const QRect &screen);
};
