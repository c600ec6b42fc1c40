#pragma once

#include <cstdint>

// The second gate login's record, filled from the own user record; the client zero-fills it first.
// Integers are little-endian.
struct GateLoginRecord
{
    uint8_t bytes[616];

    static constexpr int kGateHost1Offset = 0; // 8-bit text
    static constexpr int kGateHost2Offset = 32; // 8-bit text
    static constexpr int kGateHostBytes = 32;
    static constexpr int kGatePort1Offset = 64; // uint16
    static constexpr int kGatePort2Offset = 66; // uint16
    static constexpr int kUserIdOffset = 68; // uint64
    static constexpr int kGateSessionOffset = 80; // uint64
    static constexpr int kPlatformVersionOffset = 88; // uint32
    static constexpr int kCookieVersionOffset = 92; // uint64
    static constexpr int kCookieLengthOffset = 100; // uint32, at most kCookieMax
    static constexpr int kCookieOffset = 104; // kCookieMax bytes
    static constexpr int kCookieMax = 512;
};
static_assert(sizeof(GateLoginRecord) == 616, "GateLoginRecord is 616 bytes");
static_assert(GateLoginRecord::kCookieOffset + GateLoginRecord::kCookieMax == 616, "the cookie ends the record");
