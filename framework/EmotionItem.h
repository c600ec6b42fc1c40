#pragma once

#include <QString>

// One emoticon of the emotion file.
struct EmotionItem
{
    quint32 id = 0;
    QString desc;
    QString file; // relative to the application directory
    QString tooltip;
    QString shortcut; // the text typed in a chat
};
