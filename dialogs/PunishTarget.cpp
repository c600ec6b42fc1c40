/*
 * Sends a punishment of one user to the engine and recognises the notice that answers it. The ids
 * fixed at construction serve both ways: punish passes them on, and isAnswer compares them with
 * the notice's fields. The static look-ups need no target; each reads a user's room record afresh.
 */
#include "dialogs/PunishTarget.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/TextCuts.h"

#include <array>
#include <cstring>

namespace {

// The user's record in the current room, read through its one reader; zeroes when it cannot be read.
NoticeReader roomUser(uint64_t userId, UserRoomInfo &record)
{
    // The record belongs to the caller, so it is still there when the returned reader is used.
    readRoomUser(clientApp(), userId, &record);
    return NoticeReader(&record, int(sizeof record));
}

} // namespace

PunishTarget::PunishTarget(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, const QString &name)
    : zoneId(zoneId)
    , groupId(groupId)
    , operatorId(operatorId)
    , targetId(targetId)
    , name(name)
{ }

bool PunishTarget::punish(int32_t kind, uint32_t seconds, const QString &reason) const
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return false;
    const QByteArray bytes = cutUtf8(reason, kReasonBytes);
    // Zeroed and one byte longer than the bound: even a reason of 127 bytes is followed by a NUL.
    std::array<char, kReasonBytes + 1> buffer {};
    std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
    // The length leaves out the NUL: "spam" goes as 4 with the buffer, an empty reason as 0 with a
    // null pointer.
    return engine->punishUser(zoneId, groupId, operatorId, targetId, kind, seconds, int32_t(bytes.size()),
        bytes.isEmpty() ? nullptr : buffer.data());
}

bool PunishTarget::isAnswer(uint code, DataHead *data, int32_t *result) const
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return false;
    bool answers = false;
    // Each notice counts for one outcome only: the right notice with result 0, the operate answer
    // with any other. The right notice must also have its full length and name the operator.
    if (code == C_USER_RIGHT_NOTIFY)
        answers = notice.result() == 0 && notice.length() >= UserRightNotice::kLength
            && notice.value<uint32_t>(UserRightNotice::kZoneIdOffset) == zoneId
            && notice.value<uint64_t>(UserRightNotice::kOperatorIdOffset) == operatorId
            && notice.value<uint64_t>(UserRightNotice::kTargetIdOffset) == targetId;
    else if (code == C_OPERATE_MSG)
        answers = notice.result() != 0 && notice.value<uint32_t>(OperateAnswer::kZoneIdOffset) == zoneId
            && notice.value<uint64_t>(OperateAnswer::kTargetIdOffset) == targetId;
    // For a notice that is no answer the caller's result keeps its old value.
    if (answers && result)
        *result = notice.result();
    return answers;
}

uint32_t PunishTarget::identityOf(uint64_t userId)
{
    UserRoomInfo record;
    return roomUser(userId, record).value<uint32_t>(UserRoomInfo::kIdentityOffset);
}

QString PunishTarget::nameOf(uint64_t userId)
{
    UserRoomInfo record;
    return roomUser(userId, record).text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
}
