/*
 * Keeps the private chat windows by peer id and, for peers without one, the messages that wait.
 * msgcome gives a message to the peer's window or to queue, which holds one list per sender,
 * latest writer first. talkwith and showfriendinfo open a window with the waiting messages as its
 * history. A closing window calls leave_on_close, then requeue for what the page never had, and
 * leavewith from its destructor. Room and peer changes are passed to the windows through
 * notify_state.
 */
#include "chat/privatechatmgr.h"

#include "app/CLogManager.h"
#include "chat/privatechat_widget.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Keeps the low 32 bits to fit %08x, so with 64-bit pointers it is a label for matching log lines,
// not a full address.
uint32_t logAddress(const void *window)
{
    return uint32_t(quintptr(window));
}

uint64_t recordUserId(const UserRoomInfo &record)
{
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kUserIdOffset);
}

} // namespace

privatechatmgr *privatechatmgr::instance()
{
    static privatechatmgr manager;
    return &manager;
}

privatechatmgr::~privatechatmgr()
{
    clearpending();
}

// A closing window counts as none, so callers open a new one or queue the message.
privatechat_widget *privatechatmgr::window(uint64_t uid) const
{
    privatechat_widget *open = m_windows.value(uid);
    return open && !open->isClosing() ? open : nullptr;
}

// Testing the last message is enough because queue keeps one sender per list. The iterator must
// not be used after m_pending changes.
std::vector<privatechatmgr::PendingList>::iterator privatechatmgr::find_pending(uint64_t uid)
{
    return std::find_if(m_pending.begin(), m_pending.end(),
        [uid](const PendingList &list) { return !list.empty() && list.back().senderId() == uid; });
}

// Writes the arrival time, cut to 32 bits, into the caller's record before the copy is made, so
// the window and the queue see the same time.
void privatechatmgr::msgcome(ChatMsgInfoEx *record)
{
    if (!record)
        return;
    const auto now = uint32_t(quint64(AppClock::secondsSinceEpoch()) & 0xFFFFFFFFu);
    qToLittleEndian<quint32>(now, record->bytes + ChatMsgInfoEx::kSendTimeOffset);
    const PrivateMsg msg = PrivateMsg::from(*record);
    // A window that is closing would lose the message with it: only a window that stays takes it.
    if (privatechat_widget *open = window(msg.senderId())) {
        open->recv_msg(*record);
        return;
    }
    queue(msg);
}

void privatechatmgr::requeue(const PrivateMsg &msg)
{
    queue(msg);
}

// Re-sorts by each list's last message: with A at 100 and B at 105, B leads until A writes at 110.
// After the sort the iterator may point at another sender's list.
void privatechatmgr::queue(const PrivateMsg &msg)
{
    const uint64_t sender = msg.senderId();
    auto list = find_pending(sender);
    if (list == m_pending.end()) {
        m_pending.emplace_back();
        // Taken again because emplace_back may move the storage.
        list = m_pending.end() - 1;
    }
    list->push_back(msg);
    // The sender who wrote last comes first; equal times keep their order.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const PendingList &a, const PendingList &b) {
        if (a.empty())
            return false;
        if (b.empty())
            return true;
        return a.back().sendTime() > b.back().sendTime();
    });
    // Read while the sender may still be in the room, so showfriendinfo can use it after they
    // left. If it cannot be read, nothing is stored and the next message tries again.
    if (!m_userRecords.contains(sender)) {
        UserRoomInfo record;
        if (readRoomUser(clientApp(), sender, &record))
            m_userRecords.insert(recordUserId(record), record);
    }
    emit privatechatmsghappen(2);
}

// Opens a new window only for a user whose room record can be read; otherwise waiting messages
// stay where they are. The insert replaces an entry whose window is closing.
void privatechatmgr::talkwith(uint64_t uid)
{
    if (privatechat_widget *open = window(uid)) {
        open->showNormal();
        open->raise();
        return;
    }
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), uid, &record))
        return;
    auto *chat = new privatechat_widget();
    CLogManager::Log_Main_Append(0, u"talkwith(0x%08x, uid = %I64d).", logAddress(chat), uid);
    m_windows.insert(uid, chat);
    chat->set_friend(record);
    const auto list = find_pending(uid);
    if (list != m_pending.end()) {
        for (const PrivateMsg &msg : *list)
            chat->add_history(msg);
        // Erases the list the loop was reading, so it has to follow the loop.
        removepending(uid);
    }
    chat->show();
}

// Works for a sender who has left, too, with the kept record or an all-zero one. The list stays in
// m_pending; openpending removes it when drop is set.
void privatechatmgr::showfriendinfo(uint64_t uid, bool cascade)
{
    const auto list = find_pending(uid);
    if (list == m_pending.end())
        return;
    const PendingList messages = *list;
    // An open window takes the messages itself: a second window would show them twice, and its close would
    // forget the first.
    if (privatechat_widget *open = window(uid)) {
        for (const PrivateMsg &msg : messages)
            open->recv_msg(msg.record());
        open->showNormal();
        open->raise();
        return;
    }
    auto *chat = new privatechat_widget();
    CLogManager::Log_Main_Append(0, u"showfriendinfo(0x%08x, uid = %I64d).", logAddress(chat), uid);
    m_windows.insert(uid, chat);
    if (cascade)
        unreadmsgmgr::instance()->cascadewnd(chat);
    for (const PrivateMsg &msg : messages)
        chat->add_history(msg);
    const uint64_t sender = messages.front().senderId();
    if (!m_userRecords.contains(sender)) {
        UserRoomInfo zero;
        std::memset(&zero, 0, sizeof zero);
        m_userRecords.insert(sender, zero);
    }
    chat->set_friend(m_userRecords.value(sender), sender);
    chat->show();
}

// Takes the first count lists, the latest writers: with three waiting and count 2, two are
// handled, and drop leaves one. The ids are collected first because m_pending may change while
// windows open.
int privatechatmgr::openpending(int count, bool drop)
{
    std::vector<uint64_t> opened;
    std::vector<uint64_t> senders;
    for (const PendingList &list : m_pending) {
        if (count <= 0)
            break;
        --count;
        if (!list.empty())
            senders.push_back(list.front().senderId());
    }
    for (uint64_t uid : senders) {
        showfriendinfo(uid, true);
        opened.push_back(uid);
    }
    if (drop) {
        for (uint64_t uid : opened)
            removepending(uid);
    }
    return int(opened.size());
}

void privatechatmgr::openall()
{
    std::vector<uint64_t> senders;
    for (const PendingList &list : m_pending) {
        if (!list.empty())
            senders.push_back(list.front().senderId());
    }
    for (uint64_t uid : senders)
        showfriendinfo(uid, false);
}

// Tests the first message where find_pending tests the last; with one sender per list both find
// the same one. The signal goes out even when no list matched.
void privatechatmgr::removepending(uint64_t uid)
{
    const auto list = std::find_if(m_pending.begin(), m_pending.end(),
        [uid](const PendingList &messages) { return !messages.empty() && messages.front().senderId() == uid; });
    if (list != m_pending.end())
        m_pending.erase(list);
    emit privatechatmsghappen(2);
}

void privatechatmgr::clearpending()
{
    m_pending.clear();
}

void privatechatmgr::notifyAll(int state)
{
    // A window may close while it is told; the list is taken first.
    const QList<QPointer<privatechat_widget>> windows = m_windows.values();
    for (const QPointer<privatechat_widget> &open : windows) {
        if (open)
            open->notify_state(uint(state));
    }
}

void privatechatmgr::set_room(uint64_t zoneId, uint64_t groupId)
{
    m_curZone = zoneId;
    m_curGroup = groupId;
    notifyAll(RoomEntered);
}

void privatechatmgr::clear_room()
{
    m_curZone = 0;
    m_curGroup = 0;
    notifyAll(RoomLeft);
}

void privatechatmgr::friend_enter(uint64_t uid)
{
    if (privatechat_widget *open = m_windows.value(uid))
        open->notify_state(PeerEntered);
}

void privatechatmgr::friend_leave(uint64_t uid)
{
    if (privatechat_widget *open = m_windows.value(uid))
        open->notify_state(PeerLeft);
}

void privatechatmgr::refresh_user_image(uint64_t uid)
{
    if (privatechat_widget *open = m_windows.value(uid))
        open->update_head_image();
}

// Passes on the account record, not a new icon; refresh_user_image does the redrawing.
void privatechatmgr::recv_user_image(uint64_t uid)
{
    if (privatechat_widget *open = m_windows.value(uid))
        open->on_user_detail();
}

// If the peer was opened again while the old window was closing, the entry holds the newer window
// and stays.
void privatechatmgr::leave_on_close(uint64_t uid)
{
    CLogManager::Log_Main_Append(0, u"leavewith on close:uid = %I64d.", uid);
    const auto entry = m_windows.find(uid);
    if (entry == m_windows.end())
        return;
    // Only the closing window (or a window already gone) gives up the peer's entry.
    if (entry.value() && !entry.value()->isClosing())
        return;
    m_windows.erase(entry);
    m_userRecords.remove(uid);
}

// Searches by pointer, since the peer's entry may belong to a newer window by now, and sweeps out
// entries whose window is gone.
void privatechatmgr::leavewith(privatechat_widget *window)
{
    const uint64_t uid = window ? window->friend_uid() : 0;
    CLogManager::Log_Main_Append(0, u"leavewith(0x%08x), uid = %I64d, mapsize=%u.", logAddress(window), uid,
        uint32_t(m_windows.size()));
    for (auto entry = m_windows.begin(); entry != m_windows.end();) {
        if (entry.value() == window || entry.value().isNull())
            entry = m_windows.erase(entry);
        else
            ++entry;
    }
    // A newer window with the peer keeps the peer's record.
    if (!m_windows.contains(uid))
        m_userRecords.remove(uid);
}

// Name, text and time come from the oldest waiting message, newestTime from the last: messages at
// 100 and 130 give count 2, time 100 and newestTime 130.
std::vector<unreadmsgmgr::Item> privatechatmgr::unreadItems() const
{
    std::vector<unreadmsgmgr::Item> items;
    for (const PendingList &list : m_pending) {
        if (list.empty())
            continue;
        unreadmsgmgr::Item item;
        const PrivateMsg &oldest = list.front();
        item.id = oldest.senderId();
        item.count = int(list.size());
        item.name = oldest.senderName();
        item.lastMsg = oldest.content();
        item.time = oldest.sendTime();
        item.newestTime = list.back().sendTime();
        items.push_back(item);
    }
    return items;
}
