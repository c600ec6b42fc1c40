#pragma once

#include <cstdint>

// A zone (room) as the hall and the room read it.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct ChannelInfo
{
    uint8_t bytes[1628];
};
static_assert(sizeof(ChannelInfo) == 1628, "ChannelInfo is 1628 bytes");
