#pragma once

#include <cstdint>

// A user's mic card, as the engine fills it and as notice C_MICARD_INFO_NOTIFY carries it. Fields are read and
// written at their byte offsets.
struct MicCardRecord
{
    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kPictureOffset = 8; // five uint32 picture numbers, slot 0 to 4
    static constexpr int kChecksumOffset = 28; // five uint32 picture checksums; 0: the slot is empty
    static constexpr int kSlots = 5;
    static constexpr int kLevelOffset = 48; // uint64, the mic level
    static constexpr int kLevel2Offset = 64; // uint64, the second level value shown in the level's tip

    uint8_t bytes[72];
};

static_assert(sizeof(MicCardRecord) == 72, "MicCardRecord is 72 bytes");
