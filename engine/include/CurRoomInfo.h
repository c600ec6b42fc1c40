#pragma once

#include <cstdint>

// The current room.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct CurRoomInfo
{
    uint8_t bytes[800];
};
static_assert(sizeof(CurRoomInfo) == 800, "CurRoomInfo is 800 bytes");
