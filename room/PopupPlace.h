#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the room's pop-ups open by the button that asked for them: the bottom bar's menus and the volume panels.
class PopupPlace
{
public:
    // The top-left corner (screen coordinates) of a pop-up of the size at a button: its left edge at left, on
    // the side of the button asked for (above or below it), or on the other side where the screen ends first,
    // and moved as little as needed to stay inside the screen's area.
    static QPoint besideButton(const QRect &button, const QSize &size, int left, bool above, const QRect &screen);
};
