#pragma once

#include <cstdint>

// The second gate login's record, filled from the own user record.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct GateLoginRecord
{
    uint8_t bytes[616];
};
static_assert(sizeof(GateLoginRecord) == 616, "GateLoginRecord is 616 bytes");
