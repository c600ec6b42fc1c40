#pragma once

#include <cstdint>

// The server addresses handed to the client engine before it starts.
// Fields are read and written at their byte offsets through the bounded reader; the client zero-fills the
// buffer before the engine fills it.
struct ServerAddressBlock
{
    uint8_t bytes[4608];
};
static_assert(sizeof(ServerAddressBlock) == 4608, "ServerAddressBlock is 4608 bytes");
