#pragma once

#include "chat/unreadmsgmgr.h"
#include "engine/include/UserRoomInfo.h"
#include "shell/popups/BroadcastSender.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class broadcastinfo_widget;
class roombroadcast_widget;

// The single store of room broadcasts that the user has not opened yet, one entry per zone, kept in the order
// of each entry's newest broadcast (oldest first, so the last entry holds the most recent one). It announces
// every change through broadcastmsghappen and shows stored broadcasts in broadcast windows. GUI thread only.
class broadcastmgr : public QObject, public unreadmsgmgr::BroadcastStore
{
    Q_OBJECT

public:
    static broadcastmgr *instance();

    // The pending entries; the unread-message manager reads them.
    std::vector<BroadcastSender> pendingSenders;

    // Stores a broadcast of the sender under the zone's entry with the current time, re-sorts the entries and
    // emits broadcastmsghappen(2).
    void addMsg(uint32_t zoneId, const UserRoomInfo &sender, const QString &text) override;
    // Shows the most recent broadcast and drops it from the store.
    void showLastMsg() override;
    // Shows every message of the entry whose zone id is the key, newest first, placed in a cascade when asked;
    // the messages stay stored. A key that does not fit 32 bits names no entry.
    void showSenderMsgs(uint64_t key, bool cascade);
    // Shows the first `count` entries (cascaded) and, with drop, removes them; answers how many were shown.
    int showFirstSenders(int count, bool drop);
    // Shows every entry, not cascaded; removes nothing.
    void showAllMsgs();
    // Removes the entry whose zone id is the key; nothing when none is, or when the key does not fit 32 bits.
    void removeSender(uint64_t key);
    void removeAll();

    // The unread store's side.
    std::vector<unreadmsgmgr::Item> unreadItems() const override;
    int pendingCount() const override { return int(pendingSenders.size()); }
    void showItem(uint64_t id) override { showSenderMsgs(id, false); }
    void dropItem(uint64_t id) override { removeSender(id); }
    void dropAll() override { removeAll(); }
    void showAllItems() override { showAllMsgs(); }
    int openFirst(int count) override { return showFirstSenders(count, true); }

    // The compose window for a group of the zone: made when none is open, then shown (an open one is raised)
    // and given the group and its name.
    void showRoomBroadcastWnd(uint32_t zoneId, uint64_t groupId, const QString &groupName);
    // Closes the compose window when one is open (the room was left).
    void closeRoomBroadcastWnd();
    roombroadcast_widget *composeWindow() const;
    // The engine answered a room broadcast: the compose window, when one is open, learns whether it was taken.
    void roomBroadcastAnswered(bool accepted);

signals:
    // 2: a broadcast was stored, or shown while more remain in its entry; 0: the last message of the newest
    // entry was shown and the entry removed.
    void broadcastmsghappen(int flag);

public slots:
    // The compose window closed: the next request makes a new one.
    void broadcastwidgetcloseslot();

private:
    broadcastmgr();
    ~broadcastmgr() override;

    // The entry of the key, or end when none (a key past 32 bits matches none).
    std::vector<BroadcastSender>::iterator find(uint64_t key);
    void sortEntries();
    // Opens a window for message `index` of the entry.
    broadcastinfo_widget *openWindow(const BroadcastSender &entry, int index);

    QPointer<roombroadcast_widget> m_compose;
};
