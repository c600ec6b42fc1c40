// The room view's engine-notice dispatcher and its handlers.
#include "room/roomWidget.h"

#include "app/CLogManager.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppClock.h"

#include <cstring>

namespace {

// An enter result the engine gives without a name; the room stays as it is.
constexpr int32_t kEnterZoneUnnamed = 0x1000004;

// Offsets count from the first data byte after the 8-byte head.
// C_START_SPEAK_NOTIFY: uint64 speaker id, uint64 group id, uint32 timed flag, uint32 seconds.
constexpr int kStartSpeakMinLength = 0x40;
constexpr int kSpeakUserOffset = 12;
constexpr int kStartSpeakGroupOffset = 20;
constexpr int kStartSpeakTimedOffset = 56;
constexpr int kStartSpeakSecondsOffset = 60;
// C_STOP_SPEAK_NOTIFY: uint64 speaker id.
constexpr int kStopSpeakMinLength = 0x38;
// C_ENTER_GROUP_MSG: uint64 id of the group entered.
constexpr int kEnterGroupMinLength = 56;
constexpr int kEnterGroupIdOffset = 20;

// CurRoomInfo: uint32 zone id, uint64 current group id.
constexpr int kCurRoomZoneOffset = 0;
constexpr int kCurRoomGroupOffset = 788;

} // namespace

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
    case kEnterZoneUnnamed:
    case GATE_RES_ERROR_COOKIE:
        break;
    default:
        on_exit2hall();
        break;
    }
}

void roomWidget::onEnterGroupNotice(const NoticeReader &notice)
{
    if (notice.length() < kEnterGroupMinLength)
        return;
    m_roomLogic.setGroupId(notice.value<uint64_t>(kEnterGroupIdOffset));
}

void roomWidget::onStartSpeakNotice(const NoticeReader &notice)
{
    if (notice.isNull() || notice.result() != 0 || notice.length() < kStartSpeakMinLength)
        return;
    const uint64_t speaker = notice.value<uint64_t>(kSpeakUserOffset);
    const uint64_t groupId = notice.value<uint64_t>(kStartSpeakGroupOffset);
    const uint64_t current = m_roomLogic.getGroupId();
    if (groupId != current) {
        CLogManager::Log_Main_Append(
            0, u"C_START_SPEAK_NOTIFY gid differ. curgid:%I64u, hisgid:%I64u", current, groupId);
        return;
    }
    m_micQueue.onStartSpeak(
        speaker, notice.value<uint32_t>(kStartSpeakTimedOffset), notice.value<int32_t>(kStartSpeakSecondsOffset));
}

void roomWidget::onStopSpeakNotice(const NoticeReader &notice)
{
    if (notice.isNull() || notice.result() != 0 || notice.length() < kStopSpeakMinLength)
        return;
    m_micQueue.onStopSpeak(notice.value<uint64_t>(kSpeakUserOffset));
}

void roomWidget::onGroupUsersComplete()
{
    if (ZelAudioClientApp *engine = clientApp()) {
        // The time from the zone entry to a complete user list; nothing to measure without an entry.
        const uint32_t elapsed = m_enterStarted ? AppClock::tickCount() - m_enterTick : 0;
        engine->reportEvent(kEnterTimeReport, int32_t(elapsed), 0, 0);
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
    m_roomLogic.setZoneId(record.value<uint32_t>(kCurRoomZoneOffset));
    m_roomLogic.setGroupId(record.value<uint64_t>(kCurRoomGroupOffset));
}
