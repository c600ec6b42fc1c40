#pragma once

#include <QColor>
#include <QFont>

// A named text style of the resource manager: how tree labels and button captions are drawn.
struct ZelTextStyle
{
    QFont font;
    QColor color = QColor(0x33, 0x33, 0x33);
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
