#pragma once

#include <cstdint>

// The mic settings of one group. Fields are read at their byte offsets through the bounded reader; the bytes
// not named here are the engine's.
struct MicModeInfo
{
    uint8_t bytes[40];

    static constexpr int kGroupIdOffset = 0; // uint64
    static constexpr int kModeOffset = 24; // uint8: 1 free, 2 chain, 3 series
    static constexpr int kMicOpenOffset = 25; // uint8, 1: members may ask for the mic
    static constexpr int kMicTimeOffset = 32; // uint32, seconds one timed speaker may speak
    static constexpr int kChangeKindOffset = 36; // uint32, what the last change was: 2 opened, 3 forbidden
};
static_assert(sizeof(MicModeInfo) == 40, "MicModeInfo is 40 bytes");
