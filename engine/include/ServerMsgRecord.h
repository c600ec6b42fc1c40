#pragma once

#include "engine/include/DataHead.h"

#include <cstdint>
#include <vector>

// One waiting engine notice: its code, then its head and only the data bytes the head's length names (clamped to
// kNoticeDataMax), so a short notice does not hold a whole block while it waits.
struct ServerMsgRecord
{
    uint32_t code = 0;
    std::vector<uint8_t> block;
};
