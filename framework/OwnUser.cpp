#include "framework/OwnUser.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"

#include <cstring>

UserRecord OwnUser::read(ZelAudioClientApp *engine, bool *filled)
{
    UserRecord record;
    std::memset(&record, 0, sizeof record);
    const bool given = engine && engine->getMyInfo(&record);
    if (filled)
        *filled = given;
    return record;
}

uint64_t OwnUser::id(ZelAudioClientApp *engine)
{
    bool filled = false;
    UserRecord record = read(engine, &filled);
    const uint64_t id = filled ? NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRecord::kUserIdOffset) : 0;
    // The record carries the session's cookie: it does not stay behind on the stack.
    std::memset(&record, 0, sizeof record);
    return id;
}
