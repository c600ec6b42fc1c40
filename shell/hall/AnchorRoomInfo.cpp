#include "shell/hall/AnchorRoomInfo.h"

#include "engine/include/NoticeReader.h"

namespace {

constexpr int kAnchorId = 0; // uint64
constexpr int kNick = 8; // UTF-16, 64 units, zero-terminated when shorter
constexpr int kUserNum = 136; // uint32
constexpr int kZoneId = 140; // uint32
constexpr int kGroupId = 144; // uint64
constexpr int kGroupName = 152; // UTF-16, 64 units, zero-terminated when shorter
constexpr int kModel = 280; // uint32
constexpr int kTextUnits = 64;

} // namespace

AnchorRoomInfo AnchorRoomInfo::read(const NoticeReader &data, int offset)
{
    AnchorRoomInfo room;
    room.anchorId = data.value<uint64_t>(offset + kAnchorId);
    room.nick = data.text16(offset + kNick, kTextUnits);
    room.userNum = data.value<uint32_t>(offset + kUserNum);
    room.zoneId = data.value<uint32_t>(offset + kZoneId);
    room.groupId = data.value<uint64_t>(offset + kGroupId);
    room.groupName = data.text16(offset + kGroupName, kTextUnits);
    room.model = data.value<uint32_t>(offset + kModel);
    return room;
}
