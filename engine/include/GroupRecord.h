#pragma once

#include <cstdint>

// A group's settings.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct GroupRecord
{
    uint8_t bytes[212];
};
static_assert(sizeof(GroupRecord) == 212, "GroupRecord is 212 bytes");
