/*
 * Keeps a zone's waiting broadcasts and the records of their senders in step. add stores the
 * message together with its sender's record and trims the list through removeMsg, which drops a
 * record once the sender's last message is gone. Code that changes msgs directly would break this
 * pairing.
 */
#include "shell/popups/BroadcastSender.h"

#include "engine/include/NoticeReader.h"

#include <algorithm>

uint64_t BroadcastSender::userIdOf(const UserRoomInfo &record)
{
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kUserIdOffset);
}

void BroadcastSender::add(const UserRoomInfo &sender, const QString &text, uint32_t time)
{
    const uint64_t userId = userIdOf(sender);
    // A broadcast its sender repeats (or the engine delivers again) replaces the copy still waiting: the user
    // reads each distinct one once.
    msgs.erase(std::remove_if(msgs.begin(), msgs.end(),
                   [&](const BroadcastMsg &msg) { return msg.senderId == userId && msg.text == text; }),
        msgs.end());
    msgs.push_back({ text, time, userId });
    senders[userId] = sender;
    // The new message is last and trimming starts at the front, so with 200 waiting the 201st
    // pushes out the oldest and keeps its own record.
    while (int(msgs.size()) > kMaxMsgs)
        removeMsg(0);
}

bool BroadcastSender::senderInfo(int index, UserRoomInfo *out) const
{
    if (!out || index < 0 || index >= int(msgs.size()))
        return false;
    const auto found = senders.find(msgs[size_t(index)].senderId);
    if (found == senders.end())
        return false;
    *out = found->second;
    return true;
}

void BroadcastSender::removeMsg(int index)
{
    if (index < 0 || index >= int(msgs.size()))
        return;
    // Copied before the erase, which destroys the message that holds the id.
    const uint64_t userId = msgs[size_t(index)].senderId;
    msgs.erase(msgs.begin() + index);
    const bool stillNeeded
        = std::any_of(msgs.begin(), msgs.end(), [userId](const BroadcastMsg &msg) { return msg.senderId == userId; });
    if (!stillNeeded)
        senders.erase(userId);
}
