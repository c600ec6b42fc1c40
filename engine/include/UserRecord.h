#pragma once

#include <cstdint>

// The user's own or another user's account record. Fields are read and written at their byte offsets
// through the bounded reader; the client zero-fills the buffer before the engine fills it.
struct UserRecord
{
    uint8_t bytes[1020];

    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kCookieLengthOffset = 464; // uint32, at most kCookieMax
    static constexpr int kCookieOffset = 468; // kCookieMax bytes
    static constexpr int kCookieMax = 512;
};
static_assert(sizeof(UserRecord) == 1020, "UserRecord is 1020 bytes");
