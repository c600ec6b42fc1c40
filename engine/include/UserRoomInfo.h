#pragma once

#include <cstdint>

// A user in the current group.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct UserRoomInfo
{
    uint8_t bytes[592];
};
static_assert(sizeof(UserRoomInfo) == 592, "UserRoomInfo is 592 bytes");
