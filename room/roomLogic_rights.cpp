// The room logic's answers about users' ranks and rights and about groups, read from the engine each time.
#include "room/roomLogic.h"

#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"

#include <cstring>

namespace {

constexpr uint32_t kGroupManager = 4;

// The user's record in the current group; false when the engine cannot read it.
bool readUser(uint64_t userId, UserRoomInfo *record)
{
    std::memset(record, 0, sizeof *record);
    ZelAudioClientApp *engine = clientApp();
    return engine && userId != 0 && engine->getGroupUserInfo(userId, record);
}

template <typename T> T userField(uint64_t userId, int offset)
{
    UserRoomInfo record;
    if (!readUser(userId, &record))
        return T(0);
    return NoticeReader(&record, int(sizeof record)).value<T>(offset);
}

bool readGroup(uint64_t groupId, GroupRecord *record)
{
    std::memset(record, 0, sizeof *record);
    ZelAudioClientApp *engine = clientApp();
    return engine && groupId != 0 && engine->getGroupInfo(groupId, record);
}

} // namespace

uint32_t roomLogic::getIdentity(uint64_t userId) const
{
    return userField<uint32_t>(userId, UserRoomInfo::kIdentityOffset);
}

bool roomLogic::isGroupManager(uint64_t groupId) const
{
    const uint32_t identity = getMyIdentity();
    return identity > kGroupManager || (identity == kGroupManager && groupId != 0 && groupId == m_groupId);
}

bool roomLogic::isSpeakForbidden(uint64_t userId) const
{
    return (userField<uint32_t>(userId, UserRoomInfo::kRightsOffset) & UserRoomInfo::kRightSpeechBarred) != 0;
}

bool roomLogic::isTextForbidden(uint64_t userId) const
{
    return (userField<uint32_t>(userId, UserRoomInfo::kRightsOffset) & UserRoomInfo::kRightTextBarred) != 0;
}

bool roomLogic::isSpeakIgnored(uint64_t userId) const
{
    ZelAudioClientApp *engine = clientApp();
    return engine && engine->isSpeakIgnored(userId);
}

bool roomLogic::isTextIgnored(uint64_t userId) const
{
    ZelAudioClientApp *engine = clientApp();
    return engine && engine->isTextIgnored(userId);
}

uint64_t roomLogic::getUserGroupId(uint64_t userId) const
{
    return userField<uint64_t>(userId, UserRoomInfo::kGroupIdOffset);
}

uint64_t roomLogic::getParentGroupId(uint64_t groupId) const
{
    GroupRecord record;
    if (!readGroup(groupId, &record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(GroupRecord::kParentIdOffset);
}

bool roomLogic::isDefaultGroup(uint64_t groupId) const
{
    GroupRecord record;
    if (!readGroup(groupId, &record))
        return false;
    return (NoticeReader(&record, int(sizeof record)).value<uint32_t>(GroupRecord::kFlagsOffset)
               & GroupRecord::kFlagDefaultGroup)
        != 0;
}

uint8_t roomLogic::getMicMode() const
{
    ZelAudioClientApp *engine = clientApp();
    GroupMicInfo record;
    std::memset(&record, 0, sizeof record);
    if (!engine || !engine->getGroupMicInfo(&record))
        return 0;
    return NoticeReader(&record.modeInfo, int(sizeof record.modeInfo)).value<uint8_t>(MicModeInfo::kModeOffset);
}
