#pragma once

#include <QColor>
#include <QString>

// The colours of one skin of the theme, applied to every window's frame and title bar.
struct ZelSkin
{
    QString name;
    QColor title = QColor(0x2a, 0xa5, 0x8f);
    QColor caption = Qt::white;
    QColor border = QColor(0x1e, 0x8a, 0x76);
    QColor background = Qt::white;
};
