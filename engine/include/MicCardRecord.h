#pragma once

#include <cstdint>

// A user's mic card: user id (uint64) at 0, five picture ids (uint32) from 8, five picture flags (uint32)
// from 28, level (uint64) at 48. Fields are read and written at their byte offsets.
struct MicCardRecord
{
    uint8_t bytes[72];
};
static_assert(sizeof(MicCardRecord) == 72, "MicCardRecord is 72 bytes");
