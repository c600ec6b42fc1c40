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
    // The states a private chat window is told of its peer and its room.
    enum PeerState { PeerLeft = 1, PeerEntered = 2, RoomLeft = 3, RoomEntered = 4 };

    static privatechatmgr *instance();

    // The user entered the group of the zone: the open windows are told the room is there.
    void set_room(uint64_t zoneId, uint64_t groupId);
    // The user left the room.
    void clear_room();
    // A peer entered or (finally) left the user's group.
    void friend_enter(uint64_t userId);
    void friend_leave(uint64_t userId);
    // Another user's record arrived from the engine.
    void recv_user_image(uint64_t uid);

    // The user asked for a private chat with the peer; no private chat window exists in this build.
    void talkwith(uint64_t peerId);

    // A private message for the local user (the fixed part of its record): its window is told.
    void msgcome(const ChatMsgInfoEx *record);

    uint64_t curZone() const { return m_curZone; }
    uint64_t curGroup() const { return m_curGroup; }

signals:
    // A private message arrived from the sender.
    void privateMessage(quint64 senderId, QString senderName, QString content);
    // A room or peer event for the window of the peer (0: every open window).
    void peerStateChanged(uint64_t userId, int state);

private:
    privatechatmgr() = default;

    uint64_t m_curZone = 0;
    uint64_t m_curGroup = 0;
};
