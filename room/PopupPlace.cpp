#include "room/PopupPlace.h"

#include <algorithm>

QPoint PopupPlace::besideButton(const QRect &button, const QSize &size, int left, bool above, const QRect &screen)
{
    const int over = button.top() - size.height();
    const int under = button.bottom() + 1;
    int y = above ? over : under;
    if (above && over < screen.top() && under + size.height() <= screen.bottom() + 1)
        y = under;
    else if (!above && under + size.height() > screen.bottom() + 1)
        y = over;
    // What still sticks out is moved in; a pop-up larger than the screen keeps its top-left corner on it.
    const int x = std::max(screen.left(), std::min(left, screen.right() + 1 - size.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height()));
    return QPoint(x, y);
}
