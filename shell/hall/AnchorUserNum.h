#pragma once

#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"

#include <cstdint>

// One user number of an anchor's room, as read from the engine's 12-byte item (notice 1041 carries an array
// of them): the anchor's user id and the number of users in the anchor's room.
struct AnchorUserNum
{
    static constexpr int kItemSize = AnchorUserNumRecord::kSize;

    uint64_t anchorId = 0;
    uint32_t userNum = 0;

    // The item at the byte offset of the data, bounded by the data.
    static AnchorUserNum read(const NoticeReader &data, int offset)
    {
        AnchorUserNum item;
        item.anchorId = data.value<uint64_t>(offset + AnchorUserNumRecord::kAnchorIdOffset);
        item.userNum = data.value<uint32_t>(offset + AnchorUserNumRecord::kUserNumOffset);
        return item;
    }
};
