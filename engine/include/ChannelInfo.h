#pragma once

#include <cstdint>

// A zone (room) as the hall and the room read it.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it. Texts are UTF-16, zero-terminated when shorter than their field.
struct ChannelInfo
{
    uint8_t bytes[1628];

    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kNameOffset = 4;
    static constexpr int kNameUnits = 128;
    static constexpr int kServerIdOffset = 272; // uint32, 0 when the engine knows no server
    static constexpr int kModeOffset = 284; // uint32
    static constexpr int kRoleOffset = 292; // uint32, the user's own role (identity) in the zone
    static constexpr int kDescriptionOffset = 320;
    static constexpr int kDescriptionUnits = 256;
    static constexpr int kPictureExtOffset = 832; // the zone picture's file extension
    static constexpr int kPictureExtUnits = 6;
    static constexpr int kCardFormatOffset = 844;
    static constexpr int kCardFormatUnits = 128;
    static constexpr int kWelcomeOffset = 1100;
    static constexpr int kWelcomeUnits = 256;
    static constexpr int kMembersOffset = 1612; // uint32
    static constexpr int kExperienceOffset = 1616; // uint64
};
static_assert(sizeof(ChannelInfo) == 1628, "ChannelInfo is 1628 bytes");
