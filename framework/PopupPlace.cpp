#include "framework/PopupPlace.h"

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
