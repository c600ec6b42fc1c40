#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

struct ChatMsgInfoEx;

// The one switchboard of private chat: it knows the room the user is in and passes room and peer events on to
// the open private chat windows. A single object created on first use; GUI thread only.
class privatechatmgr : public QObject
{
    Q_OBJECT

public:
    static privatechatmgr *instance();

    // A private message for the local user (the fixed part of its record); its window is told.
    void msgcome(const ChatMsgInfoEx *record);

signals:
    // A private message arrived from the sender.
    void privateMessage(quint64 senderId, QString senderName, QString content);

private:
    privatechatmgr() = default;
};
