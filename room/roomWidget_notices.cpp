// The room view's engine-notice dispatcher and its handlers.
#include "room/roomWidget.h"

#include "app/CLogManager.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppClock.h"

#include <cstring>

namespace { } // namespace

void roomWidget::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    switch (code) {
    case C_ENTER_ZOON_MSG:
        onmsg_enterzone_msg(data);
        break;
    case C_ENTER_GROUP_MSG:
        onEnterGroupNotice(notice);
        break;
    case C_START_SPEAK_NOTIFY:
        onStartSpeakNotice(notice);
        break;
    case C_STOP_SPEAK_NOTIFY:
        onStopSpeakNotice(notice);
        break;
    case C_ZONE_ENTERED_NOTIFY:
        m_micQueue.setMyUserId(m_roomLogic.getMyUserId());
        break;
    case C_CUR_GROUP_USER_NOTIFY:
        onGroupUsersComplete();
        break;
    default:
        break;
    }
}

void roomWidget::onmsg_enterzone_msg(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    const int32_t result = notice.result();
    CLogManager::Log_Main_Append(0, u"roomWidget::onmsg_enterzone_msg, code=%u.", uint32_t(result));
    switch (result) {
    case 0:
        m_enterTick = AppClock::tickCount();
        m_enterStarted = true;
        readCurrentRoom();
        break;
    // The hall answers these itself (a password to ask for, a session the gate no longer knows); the room is
    // not left for them.
    case GATE_ERROR_ENTER_NEED_PASS_WORD:
    case kEnterResultUnnamed:
    case GATE_RES_ERROR_COOKIE:
        break;
    default:
        on_exit2hall();
        break;
    }
}

void roomWidget::onEnterGroupNotice(const NoticeReader &notice)
{
    if (notice.length() < EnterGroupNotice::kMinLength)
        return;
    m_roomLogic.setGroupId(notice.value<uint64_t>(EnterGroupNotice::kGroupIdOffset));
}

void roomWidget::onStartSpeakNotice(const NoticeReader &notice)
{
    if (notice.isNull() || notice.result() != 0 || notice.length() < SpeakNotice::kStartMinLength)
        return;
    const uint64_t speaker = notice.value<uint64_t>(SpeakNotice::kUserIdOffset);
    const uint64_t groupId = notice.value<uint64_t>(SpeakNotice::kGroupIdOffset);
    const uint64_t current = m_roomLogic.getGroupId();
    if (groupId != current) {
        CLogManager::Log_Main_Append(
            0, u"C_START_SPEAK_NOTIFY gid differ. curgid:%I64u, hisgid:%I64u", current, groupId);
        return;
    }
    m_micQueue.onStartSpeak(
        speaker, notice.value<uint32_t>(SpeakNotice::kTimedOffset), notice.value<int32_t>(SpeakNotice::kSecondsOffset));
}

void roomWidget::onStopSpeakNotice(const NoticeReader &notice)
{
    if (notice.isNull() || notice.result() != 0 || notice.length() < SpeakNotice::kStopMinLength)
        return;
    m_micQueue.onStopSpeak(notice.value<uint64_t>(SpeakNotice::kUserIdOffset));
}

void roomWidget::onGroupUsersComplete()
{
    if (ZelAudioClientApp *engine = clientApp()) {
        // The time from the zone entry to a complete user list; nothing to measure without an entry.
        const uint32_t elapsed = m_enterStarted ? AppClock::tickCount() - m_enterTick : 0;
        engine->reportEvent(kReportEnterTime, int32_t(elapsed), 0, 0);
    }
    loadUserTree();
    refreshZoneTitle();
    refreshMemberCount();
    updateSaveButtons();
    emit switch2room();
}

void roomWidget::readCurrentRoom()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    CurRoomInfo room;
    std::memset(&room, 0, sizeof room);
    if (!engine->getCurRoomInfo(&room))
        return;
    const NoticeReader record(&room, int(sizeof room));
    m_roomLogic.setZoneId(record.value<uint32_t>(CurRoomInfo::kZoneIdOffset));
    m_roomLogic.setGroupId(record.value<uint64_t>(CurRoomInfo::kGroupIdOffset));
}
