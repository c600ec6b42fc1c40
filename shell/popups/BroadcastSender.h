#pragma once

#include "engine/include/UserRoomInfo.h"
#include "shell/popups/BroadcastMsg.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The broadcasts of one zone waiting in the broadcast store, oldest first, with the latest room-user record
// of each of their senders.
struct BroadcastSender
{
    // An entry keeps at most this many messages; the oldest go first.
    static constexpr int kMaxMsgs = 200;

    uint32_t zoneId = 0;
    std::map<uint64_t, UserRoomInfo> senders;
    std::vector<BroadcastMsg> msgs;

    // The user id a room-user record carries.
    static uint64_t userIdOf(const UserRoomInfo &record);

    // Appends a message of the sender, stores the sender's record (replacing an older one) and drops the
    // oldest messages past kMaxMsgs, with the records no remaining message needs. An earlier message of the
    // same sender with the same text is dropped: the newest copy stands for it.
    void add(const UserRoomInfo &sender, const QString &text, uint32_t time);
    // Copies the record of the sender of message `index` into out; false, out unchanged, when the index is
    // outside the messages or the sender has no record.
    bool senderInfo(int index, UserRoomInfo *out) const;
    // The arrival time of the newest message (the entry must hold one).
    uint32_t newestTime() const { return msgs.back().time; }
    // Removes message `index`, and its sender's record when no other message needs it.
    void removeMsg(int index);
};
