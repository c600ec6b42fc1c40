#pragma once

#include <cstdint>

// A user in the current group.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it. Texts are UTF-16, zero-terminated when shorter than their field.
struct UserRoomInfo
{
    uint8_t bytes[592];

    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kSignatureOffset = 16;
    static constexpr int kSignatureUnits = 32;
    static constexpr int kUserIdOffset = 80; // uint64
    static constexpr int kNicknameOffset = 88;
    static constexpr int kNicknameUnits = 32;
    static constexpr int kIdentityOffset = 408; // uint32, compared unsigned: higher ranks higher
    static constexpr int kRightsOffset = 412; // uint32, the kRight bits
    static constexpr int kGenderOffset = 424; // uint32, 0 female
    static constexpr int kLevelOffset = 428; // uint32
    static constexpr int kFlowersOffset = 436; // uint64
    static constexpr int kLivePermissionOffset = 452; // uint64
    static constexpr int kPictureIdOffset = 460; // uint32
    static constexpr int kLocationOffset = 464;
    static constexpr int kLocationUnits = 64;

    static constexpr uint32_t kRightSpeechBarred = 2;
    static constexpr uint32_t kRightTextBarred = 4;
};
static_assert(sizeof(UserRoomInfo) == 592, "UserRoomInfo is 592 bytes");
