#pragma once

#include <QString>

#include <cstdint>

// One room broadcast waiting in the broadcast store.
struct BroadcastMsg
{
    QString text;
    // Low 32 bits of the seconds since 1970 when it was stored.
    uint32_t time = 0;
    // The sender's user id, the key of the sender's record in its entry.
    uint64_t senderId = 0;
};
