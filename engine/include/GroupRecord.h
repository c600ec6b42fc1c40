#pragma once

#include <cstdint>

// A group's settings.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct GroupRecord
{
    uint8_t bytes[212];

    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kParentIdOffset = 12; // uint64, the zone id for a group at the top
    static constexpr int kNameOffset = 20; // UTF-16, zero-terminated when shorter
    static constexpr int kNameUnits = 64;
    static constexpr int kAppModeOffset = 148; // uint32
    static constexpr int kFlagsOffset = 156; // uint32, the kFlag bits
    static constexpr int kMicTimeOffset = 160; // uint32 seconds
    static constexpr int kUserLimitOffset = 164; // uint32
    static constexpr int kChatRulesOffset = 168; // the eleven chat rules (GroupChatRules)
    static constexpr int kLimitTextSendOffset = 168; // uint32, first rule: not 0 when text chat is paced
    static constexpr int kLimitTextSendTimeOffset = 172; // uint32, seconds between two texts

    static constexpr uint32_t kFlagMembersOnly = 4;
    static constexpr uint32_t kFlagDefaultGroup = 8;
    static constexpr uint32_t kFlagPassword = 16;
    static constexpr uint32_t kFlagUserLimit = 32;
};
static_assert(sizeof(GroupRecord) == 212, "GroupRecord is 212 bytes");
