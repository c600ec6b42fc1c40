/*
 * Copies one anchor room out of a notice, adding the caller's byte offset to each field's place in
 * the record, so a caller walking an array advances the offset by kRecordSize for each entry.
 */
#include "shell/hall/AnchorRoomInfo.h"

#include "engine/include/NoticeReader.h"

AnchorRoomInfo AnchorRoomInfo::read(const NoticeReader &data, int offset)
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
