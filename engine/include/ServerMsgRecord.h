#pragma once

#include "engine/include/DataHead.h"

#include <cstdint>

// One queued engine notice: the block exactly as the engine passed it, then its code.
struct ServerMsgRecord
{
    uint8_t data[kNoticeBlockSize];
    uint32_t code;
};
static_assert(sizeof(ServerMsgRecord) == 8204, "ServerMsgRecord is 8204 bytes");
