#pragma once

#include <cstdint>

// The current room.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it. Texts are UTF-16, zero-terminated when shorter than their field.
struct CurRoomInfo
{
    uint8_t bytes[800];

    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kNameOffset = 20;
    static constexpr int kNameUnits = 128;
    static constexpr int kEntryTextOffset = 276; // shown as a chat line when the room is entered
    static constexpr int kEntryTextUnits = 256;
    static constexpr int kGroupIdOffset = 788; // uint64, the user's current group
    static constexpr int kGroupCountOffset = 796; // uint32
};
static_assert(sizeof(CurRoomInfo) == 800, "CurRoomInfo is 800 bytes");
