#pragma once

#include <QJsonObject>
#include <QString>

class NoticeReader;

// A chat line as the chat pages take it: the fields of a chat record that the room chat and the private chat hand
// on unchanged, and the percent-encoded compact text the pages decode. Each caller adds what it decides itself
// (the colour, the time, the badge and the body).
class ChatLineJson
{
public:
    // Names, ids, font size, name and style, and the message type of the ChatMsgInfoEx record read by fields.
    static QJsonObject recordFields(const NoticeReader &fields);
    static QString encoded(const QJsonObject &line);
    // A line of the client's own (a tip, a warning) in the given colour, its text through the word filter.
    static QString tip(const QString &text, quint32 iconIndex, const QString &colour);
};
