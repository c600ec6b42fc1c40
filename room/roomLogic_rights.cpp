// The room logic's answers about groups that the room's menus ask at the moment they are built, read from the
// engine each time.
#include "room/roomLogic.h"

#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"

#include <cstring>

bool roomLogic::isDefaultGroup(uint64_t groupId) const
{
    GroupRecord record;
    if (!readGroup(clientApp(), groupId, &record))
        return false;
    return (NoticeReader(&record, int(sizeof record)).value<uint32_t>(GroupRecord::kFlagsOffset)
               & GroupRecord::kFlagDefaultGroup)
        != 0;
}
