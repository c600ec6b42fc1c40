/*
 * Collects room broadcasts per zone and turns them into windows. addMsg files a message under its
 * zone, sorts the entries and signals; showLastMsg takes the newest message off the last entry,
 * while showSenderMsgs opens windows and leaves the store alone. The unread-message manager
 * reaches the same entries through the store interface, registered in the constructor. Positions
 * in pendingSenders shift with a sort or a removal, so the methods that show several entries
 * collect zone ids first and look each one up again. The compose window is tracked separately,
 * through m_compose.
 */
#include "shell/popups/broadcastmgr.h"

#include "chat/unreadmsgmgr.h"
#include "engine/include/NoticeReader.h"
#include "framework/AppClock.h"
#include "room/roombroadcast_widget.h"
#include "shell/popups/BroadcastInfo.h"
#include "shell/popups/broadcastinfo_widget.h"

#include <algorithm>

broadcastmgr *broadcastmgr::instance()
{
    static broadcastmgr store;
    return &store;
}

broadcastmgr::broadcastmgr()
{
    // The unread-message manager turns every change into its prompt and the tray flash.
    connect(this, &broadcastmgr::broadcastmsghappen, unreadmsgmgr::instance(), &unreadmsgmgr::broadcastmsgcome);
    unreadmsgmgr::instance()->setBroadcastStore(this);
}

// The manager was made before this store, so it is still there to forget it.
broadcastmgr::~broadcastmgr()
{
    unreadmsgmgr::instance()->setBroadcastStore(nullptr);
}

std::vector<BroadcastSender>::iterator broadcastmgr::find(uint64_t key)
{
    // Zone ids are 32 bits: a wider key is refused rather than cut to another zone's id.
    if (key > 0xFFFFFFFFu)
        return pendingSenders.end();
    return std::find_if(pendingSenders.begin(), pendingSenders.end(),
        [key](const BroadcastSender &entry) { return entry.zoneId == key; });
}

void broadcastmgr::sortEntries()
{
    // An entry without messages is not less than any other, so it sorts after them.
    std::stable_sort(
        pendingSenders.begin(), pendingSenders.end(), [](const BroadcastSender &a, const BroadcastSender &b) {
            // Two empty entries compare false both ways, so they count as equal and the stable
            // sort keeps their order, as it does for equal times. Newest times of 50, none and 30
            // come out as 30, 50, none.
            if (a.msgs.empty())
                return false;
            if (b.msgs.empty())
                return true;
            return a.newestTime() < b.newestTime();
        });
}

void broadcastmgr::addMsg(uint32_t zoneId, const UserRoomInfo &sender, const QString &text)
{
    const auto now = uint32_t(quint64(AppClock::secondsSinceEpoch()) & 0xFFFFFFFFu);
    auto entry = find(zoneId);
    if (entry == pendingSenders.end()) {
        BroadcastSender fresh;
        fresh.zoneId = zoneId;
        pendingSenders.push_back(fresh);
        // push_back may move the whole vector and leave the old iterator dangling, so it is taken
        // again.
        entry = pendingSenders.end() - 1;
    }
    entry->add(sender, text, now);
    // The sort may put another entry where the iterator points, so it must not be used after this.
    sortEntries();
    emit broadcastmsghappen(2);
}

broadcastinfo_widget *broadcastmgr::openWindow(const BroadcastSender &entry, int index)
{
    UserRoomInfo record;
    // When the entry has no record for this message's sender, the window's data is made with a
    // null pointer instead of the untouched local record.
    const bool known = entry.senderInfo(index, &record);
    auto *window = new broadcastinfo_widget(
        BroadcastInfo::make(entry.zoneId, entry.msgs[size_t(index)], known ? &record : nullptr));
    return window;
}

void broadcastmgr::showLastMsg()
{
    if (pendingSenders.empty())
        return;
    BroadcastSender &entry = pendingSenders.back();
    if (entry.msgs.empty()) {
        // An entry without messages is dropped with no window and no signal.
        pendingSenders.pop_back();
        return;
    }
    const int newest = int(entry.msgs.size()) - 1;
    broadcastinfo_widget *window = openWindow(entry, newest);
    // The window has to be built first, since this removes the message it is made from.
    entry.removeMsg(newest);
    // Saved now because pop_back destroys the entry that the reference names.
    const bool emptied = entry.msgs.empty();
    if (emptied)
        pendingSenders.pop_back();
    window->show();
    emit broadcastmsghappen(emptied ? 0 : 2);
}

void broadcastmgr::showSenderMsgs(uint64_t key, bool cascade)
{
    const auto entry = find(key);
    if (entry == pendingSenders.end())
        return;
    // The windows are built from a copy: showing one runs no code that could change the store, but the copy
    // keeps that true whatever a window does later.
    const BroadcastSender copy = *entry;
    // Three messages open as 2, 1, 0; an empty entry starts at -1 and opens nothing.
    for (int i = int(copy.msgs.size()) - 1; i >= 0; --i) {
        broadcastinfo_widget *window = openWindow(copy, i);
        if (cascade)
            unreadmsgmgr::instance()->cascadewnd(window);
        window->show();
    }
}

int broadcastmgr::showFirstSenders(int count, bool drop)
{
    int shown = 0;
    std::vector<uint32_t> keys;
    for (const BroadcastSender &entry : pendingSenders) {
        // A count of 0 or less stops at once, and a count past the end takes what there is: 5
        // asked of 2 entries gives 2.
        if (shown >= count)
            break;
        keys.push_back(entry.zoneId);
        ++shown;
    }
    for (uint32_t key : keys)
        showSenderMsgs(key, true);
    if (drop)
        pendingSenders.erase(
            pendingSenders.begin(), pendingSenders.begin() + std::min<size_t>(size_t(shown), pendingSenders.size()));
    return shown;
}

void broadcastmgr::showAllMsgs()
{
    std::vector<uint32_t> keys;
    for (const BroadcastSender &entry : pendingSenders)
        keys.push_back(entry.zoneId);
    for (uint32_t key : keys)
        showSenderMsgs(key, false);
}

void broadcastmgr::removeSender(uint64_t key)
{
    const auto entry = find(key);
    if (entry != pendingSenders.end())
        pendingSenders.erase(entry);
}

void broadcastmgr::removeAll()
{
    pendingSenders.clear();
}

std::vector<unreadmsgmgr::Item> broadcastmgr::unreadItems() const
{
    std::vector<unreadmsgmgr::Item> items;
    for (const BroadcastSender &entry : pendingSenders) {
        // Skipped because the newest index would be -1 and back() on an empty list is undefined.
        if (entry.msgs.empty())
            continue;
        const int newest = int(entry.msgs.size()) - 1;
        unreadmsgmgr::Item item;
        item.id = entry.zoneId;
        item.count = int(entry.msgs.size());
        UserRoomInfo sender;
        // The nickname is read from the record's raw bytes at a fixed offset; without a record the
        // name stays as Item made it.
        if (entry.senderInfo(newest, &sender))
            item.name = NoticeReader(&sender, int(sizeof sender))
                            .text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
        item.lastMsg = entry.msgs.back().text;
        item.time = entry.newestTime();
        item.newestTime = item.time;
        items.push_back(item);
    }
    return items;
}

void broadcastmgr::showRoomBroadcastWnd(uint32_t zoneId, uint64_t groupId, const QString &groupName)
{
    Q_UNUSED(zoneId)
    if (!m_compose) {
        // The QPointer also turns null when the window is destroyed without reporting its close,
        // so that case makes a new one too.
        m_compose = new roombroadcast_widget();
        connect(m_compose, &roombroadcast_widget::broadcastwidgetclose, this, &broadcastmgr::broadcastwidgetcloseslot);
    }
    m_compose->show();
    m_compose->setRoomInfo(groupId, groupName);
}

void broadcastmgr::closeRoomBroadcastWnd()
{
    if (m_compose)
        m_compose->close();
}

void broadcastmgr::roomBroadcastAnswered(bool accepted)
{
    if (m_compose)
        m_compose->sendAnswered(accepted);
}

roombroadcast_widget *broadcastmgr::composeWindow() const
{
    return m_compose;
}

void broadcastmgr::broadcastwidgetcloseslot()
{
    // Disconnected before the pointer is dropped: a later close signal from the old window would
    // otherwise clear the pointer to a newer one.
    if (m_compose)
        disconnect(
            m_compose, &roombroadcast_widget::broadcastwidgetclose, this, &broadcastmgr::broadcastwidgetcloseslot);
    m_compose = nullptr;
}
