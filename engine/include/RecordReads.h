#pragma once

#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"

#include <cstdint>
#include <cstring>

// The one reader of each record the client asks the engine for by id. Each zero-fills the record first, so a
// failed read leaves no stale bytes for the bounded reader to find.

// The user's record in the current group; false without an engine, for id 0 or when the engine cannot read
// the user (he is not in the group).
inline bool readRoomUser(ZelAudioClientApp *engine, uint64_t userId, UserRoomInfo *record)
{
    std::memset(record, 0, sizeof *record);
    return engine && userId != 0 && engine->getGroupUserInfo(userId, record);
}

// The group's record; false without an engine, for id 0 or when the engine cannot read the group.
inline bool readGroup(ZelAudioClientApp *engine, uint64_t groupId, GroupRecord *record)
{
    std::memset(record, 0, sizeof *record);
    return engine && groupId != 0 && engine->getGroupInfo(groupId, record);
}

// The engine's current room (zone and group the user is in); false without an engine or when it cannot be read.
inline bool readCurRoom(ZelAudioClientApp *engine, CurRoomInfo *record)
{
    std::memset(record, 0, sizeof *record);
    return engine && engine->getCurRoomInfo(record);
}
