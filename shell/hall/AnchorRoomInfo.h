#pragma once

#include "engine/include/NoticeLayouts.h"

#include <QString>

#include <cstdint>

class NoticeReader;

// One anchor room of the hall's anchor list, as read from the engine's 284-byte record (notice 1040 carries
// an array of them): the anchor, the room and group the anchor is in, the group's name, its user number and
// model.
struct AnchorRoomInfo
{
    static constexpr int kRecordSize = AnchorRoomRecord::kSize;

    uint64_t anchorId = 0;
    QString nick;
    uint32_t userNum = 0;
    uint32_t zoneId = 0;
    uint64_t groupId = 0;
    QString groupName;
    uint32_t model = 0;

    // The record at the byte offset of the data; every field is bounded by the data and by its own size.
    static AnchorRoomInfo read(const NoticeReader &data, int offset);
};
