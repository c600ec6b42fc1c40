#pragma once

#include "engine/include/ByteWriter.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"

#include <QString>

#include <cstdint>

// One anchor room of the hall's anchor list, as the engine's 284-byte record carries it (notice 1040 holds an
// array of them): the anchor, the room and group the anchor is in, the group's name, its user number and model.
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
    static AnchorRoomInfo read(const NoticeReader &data, int offset)
    {
        using R = AnchorRoomRecord;
        AnchorRoomInfo room;
        room.anchorId = data.value<uint64_t>(offset + R::kAnchorIdOffset);
        room.nick = data.text16(offset + R::kNickOffset, R::kNickUnits);
        room.userNum = data.value<uint32_t>(offset + R::kUserNumOffset);
        room.zoneId = data.value<uint32_t>(offset + R::kZoneIdOffset);
        room.groupId = data.value<uint64_t>(offset + R::kGroupIdOffset);
        room.groupName = data.text16(offset + R::kGroupNameOffset, R::kGroupNameUnits);
        room.model = data.value<uint32_t>(offset + R::kModelOffset);
        return room;
    }

    // The record written at the byte offset; the texts are cut to their fields.
    void write(ByteWriter &data, int offset) const
    {
        using R = AnchorRoomRecord;
        data.u64(offset + R::kAnchorIdOffset, anchorId);
        data.text16Field(offset + R::kNickOffset, nick, R::kNickUnits);
        data.u32(offset + R::kUserNumOffset, userNum);
        data.u32(offset + R::kZoneIdOffset, zoneId);
        data.u64(offset + R::kGroupIdOffset, groupId);
        data.text16Field(offset + R::kGroupNameOffset, groupName, R::kGroupNameUnits);
        data.u32(offset + R::kModelOffset, model);
    }
};
