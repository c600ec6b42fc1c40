#pragma once

#include "framework/EmotionItem.h"

#include <QList>
#include <QString>

// The emoticons offered in chats, in file order; where two share a shortcut the first one counts.
class EmotionTable
{
public:
    // Reads the emotion file; a file that is missing or not well-formed leaves the table empty.
    void load(const QString &path);

    // The full path of the picture of the first emoticon whose shortcut is exactly the text; empty when none.
    QString fileByShortcut(const QString &text) const;

    // The text with every emoticon's shortcut taken out, emoticon by emoticon in table order.
    QString removeShortcuts(const QString &text) const;

    const QList<EmotionItem> &items() const { return m_items; }

private:
    QList<EmotionItem> m_items;
};
