#pragma once

#include <cstdint>

// The mic settings of one group. Fields are read at their byte offsets through the bounded reader.
struct MicModeInfo
{
    uint8_t bytes[40];
};
static_assert(sizeof(MicModeInfo) == 40, "MicModeInfo is 40 bytes");
