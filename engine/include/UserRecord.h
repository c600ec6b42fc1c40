#pragma once

#include <cstdint>

// The user's own or another user's account record. Fields are read and written at their byte offsets
// through the bounded reader; the client zero-fills the buffer before the engine fills it. Texts are
// zero-terminated when shorter than their field.
struct UserRecord
{
    uint8_t bytes[1020];

    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kAccountOffset = 8; // UTF-16
    static constexpr int kAccountUnits = 16;
    static constexpr int kNicknameOffset = 40; // UTF-16
    static constexpr int kNicknameUnits = 16;
    static constexpr int kSignatureOffset = 72; // UTF-16
    static constexpr int kSignatureUnits = 64;
    static constexpr int kBirthDateOffset = 200; // 8-bit text
    static constexpr int kBirthDateBytes = 80;
    static constexpr int kAgeOffset = 280; // uint32
    static constexpr int kSexOffset = 284; // uint32, 1 selects the default male picture
    static constexpr int kExperienceOffset = 288; // uint32
    static constexpr int kLocationOffset = 296; // UTF-16
    static constexpr int kLocationUnits = 64;
    static constexpr int kPopularityOffset = 424; // uint64
    static constexpr int kCharmOffset = 432; // uint64
    static constexpr int kPictureExtOffset = 440; // 8-bit text, the head picture's file extension
    static constexpr int kPictureExtBytes = 8;
    static constexpr int kPictureIdOffset = 448; // uint32, 0: no own picture, the extension is not used
    static constexpr int kCookieVersionOffset = 456; // uint64
    static constexpr int kCookieLengthOffset = 464; // uint32, at most kCookieMax
    static constexpr int kCookieOffset = 468; // kCookieMax bytes
    static constexpr int kCookieMax = 512;
    static constexpr int kGateHost1Offset = 980; // 8-bit text
    static constexpr int kGateHost2Offset = 996; // 8-bit text
    static constexpr int kGateHostBytes = 16;
    static constexpr int kGatePort1Offset = 1012; // uint16
    static constexpr int kGatePort2Offset = 1014; // uint16
};
static_assert(sizeof(UserRecord) == 1020, "UserRecord is 1020 bytes");
static_assert(UserRecord::kCookieOffset + UserRecord::kCookieMax == UserRecord::kGateHost1Offset,
    "the gate hosts follow the cookie");
