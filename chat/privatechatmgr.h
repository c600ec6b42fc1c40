#pragma once

#include "chat/PrivateMsg.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/UserRoomInfo.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

struct ChatMsgInfoEx;
class privatechat_widget;

// The one switchboard of private chat: a private message for the user goes into the open window with its
// sender, or waits in that sender's pending list for the unread-message prompt. It opens the chat windows,
// keeps them by peer, caches the room record of every sender and passes room and peer events on to the open
// windows. A single object created on first use; GUI thread only.
class privatechatmgr : public QObject, public unreadmsgmgr::Store
{
    Q_OBJECT

public:
    // The states a private chat window is told of its peer and its room.
    enum PeerState { PeerLeft = 1, PeerEntered = 2, RoomLeft = 3, RoomEntered = 4 };
    // One sender's pending messages, oldest first.
    using PendingList = std::vector<PrivateMsg>;

    static privatechatmgr *instance();

    // A private message for the user: into the sender's open window, or pending. Its send time becomes the
    // arrival time (seconds since 1970, low 32 bits).
    void msgcome(ChatMsgInfoEx *record);
    // A message that reached a window and was not shown before the window closed: it waits again, with the
    // time it arrived.
    void requeue(const PrivateMsg &msg);

    // The room's user menu: a chat window with the user, filled with what the user sent while none was open.
    void talkwith(uint64_t uid);
    // Opens the pending messages of the user in a window (an open one is raised and handed them); the
    // pending list stays.
    void showfriendinfo(uint64_t uid, bool cascade);
    // Opens the first `count` pending lists (cascaded), dropping them with drop; answers how many opened.
    int openpending(int count, bool drop);
    void openall();
    // Drops the user's pending list and announces the change, whether there was a list or not.
    void removepending(uint64_t uid);
    void clearpending();

    // The user entered the group of the zone, or left the room.
    void set_room(uint64_t zoneId, uint64_t groupId);
    void clear_room();
    // A peer entered or (finally) left the user's group.
    void friend_enter(uint64_t uid);
    void friend_leave(uint64_t uid);
    // The user's picture is ready, or the user's record arrived from the engine.
    void refresh_user_image(uint64_t uid);
    void recv_user_image(uint64_t uid);

    // A window is closing, or is destroyed: it is forgotten.
    void leave_on_close(uint64_t uid);
    void leavewith(privatechat_widget *window);

    uint64_t curZone() const { return m_curZone; }
    uint64_t curGroup() const { return m_curGroup; }
    const std::vector<PendingList> &pending() const { return m_pending; }
    // The open window with the peer that still takes messages, or null.
    privatechat_widget *window(uint64_t uid) const;
    bool hasUserRecord(uint64_t uid) const { return m_userRecords.contains(uid); }

    // The unread store's side.
    std::vector<unreadmsgmgr::Item> unreadItems() const override;
    int pendingCount() const override { return int(m_pending.size()); }
    void showItem(uint64_t id) override { showfriendinfo(id, false); }
    void dropItem(uint64_t id) override { removepending(id); }
    void dropAll() override { clearpending(); }
    void showAllItems() override { openall(); }
    int openFirst(int count) override { return openpending(count, true); }

signals:
    // A pending list changed; always 2.
    void privatechatmsghappen(int flag);

private:
    privatechatmgr() = default;
    ~privatechatmgr() override;

    // The first list, in order, whose newest message is the user's; end when none is.
    std::vector<PendingList>::iterator find_pending(uint64_t uid);
    // Puts the message into its sender's list, re-sorts, caches the sender's record and announces it.
    void queue(const PrivateMsg &msg);
    // Tells every registered window (in user-id order) of the state.
    void notifyAll(int state);

    std::vector<PendingList> m_pending;
    QMap<uint64_t, QPointer<privatechat_widget>> m_windows;
    QHash<uint64_t, UserRoomInfo> m_userRecords;
    uint64_t m_curZone = 0;
    uint64_t m_curGroup = 0;
};
