// The microphone of the user's group: the queue, taking and giving up control, forbidding and opening the
// mic, the default group, gifts to the first of the queue and other users' records.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include <cstring>

namespace zelsim {

namespace {

// Mic modes and the kinds of a mic record's last change.
constexpr uint8_t kFreeMode = 1;
constexpr uint32_t kChangeOpened = 2;
constexpr uint32_t kChangeForbidden = 3;
// The engine's refusals of a mic request: the group talks freely, or its mic is forbidden.
constexpr int32_t kMicModeError = 0x4000007;
constexpr int32_t kCannotSpeak = 0x4000015;

} // namespace

// The null test has to come first, because groupMicInfoLocked writes to the record without one.
bool SimEngine::groupMicInfo(GroupMicInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return record && groupMicInfoLocked(record);
}

// Joins two sources: the mode and mic time come from the group in the world, the open flag and
// last change from the room's micStates. Without a group it returns false and leaves the record
// untouched. The caller holds m_mutex.
bool SimEngine::groupMicInfoLocked(GroupMicInfo *record) const
{
    const Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(room.groupId) : nullptr;
    if (!group)
        return false;
    // value() inserts nothing: a group without an entry reads as a default MicState.
    const MicState state = room.micStates.value(room.groupId);
    // Clearing the whole record first leaves 0 in the bytes that the offset writes below do not
    // cover.
    std::memset(record, 0, sizeof(GroupMicInfo));
    ByteWriter w(&record->modeInfo, int(sizeof(MicModeInfo)));
    w.u64(MicModeInfo::kGroupIdOffset, group->groupId);
    w.u8(MicModeInfo::kModeOffset, group->micMode);
    w.u8(MicModeInfo::kMicOpenOffset, state.open ? 1 : 0);
    w.u32(MicModeInfo::kMicTimeOffset, group->micTime);
    w.u32(MicModeInfo::kChangeKindOffset, state.changeKind);
    return true;
}

// The list is empty when the user is in no group, so callers can append it without a check.
QList<SimNotice> SimEngine::micModeNoticesLocked() const
{
    GroupMicInfo info;
    if (!groupMicInfoLocked(&info))
        return {};
    return { micModeNotice(info) };
}

bool SimEngine::joinMicQueue()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(room.groupId) : nullptr;
    if (m_session.state != Session::SignedIn || !group)
        return false;
    const uint64_t myId = m_session.userId;
    QList<SimNotice> notices;
    // The mic state is tested before the mode, so a free group whose mic is forbidden answers
    // kCannotSpeak. Both refusals travel as notices and the method still returns true; false means
    // that nothing was sent.
    if (!room.micStates.value(room.groupId).open) {
        notices.append(resultAnswer(C_REQUIRE_SPEAK_MSG, kCannotSpeak));
    } else if (group->micMode == kFreeMode) {
        notices.append(resultAnswer(C_REQUIRE_SPEAK_MSG, kMicModeError));
    } else {
        // Asking twice does not queue the user twice, but the queue notice still goes out and the
        // next speaker is still looked for.
        if (!room.micQueue.contains(myId))
            room.micQueue.append(myId);
        notices.append(micQueueNotice());
        notices.append(nextSpeakerLocked());
    }
    // The guard is taken before the lock is released, so it belongs to the same room state as the
    // notices.
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::leaveMic()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    if (m_session.state != Session::SignedIn || room.zoneId == 0)
        return false;
    const uint64_t myId = m_session.userId;
    QList<SimNotice> notices;
    // A speaker has a turn to close, with its stop notices, and that is the work of endTurnLocked.
    // Anyone else is just taken out of the queue; a user who was not in it still gets the queue
    // notice.
    if (room.speaker == myId) {
        notices = endTurnLocked();
    } else {
        room.micQueue.removeAll(myId);
        notices.append(micQueueNotice());
        notices.append(nextSpeakerLocked());
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

// Ends the turn of whoever speaks, the own user or a simulated one, for leaveMic, micTimeOver and
// the live room. The caller holds m_mutex. With no speaker it returns an empty list and does not
// move the queue on.
QList<SimNotice> SimEngine::endTurnLocked()
{
    Room &room = m_session.room;
    QList<SimNotice> notices;
    if (room.speaker == 0)
        return notices;
    // The stop notices name the speaker, so they are built before the speaker is cleared below.
    notices.append(stopSpeakNotice(room.zoneId, room.speaker, room.groupId));
    notices.append(voiceNotice(false, room.zoneId, room.groupId, room.speaker));
    // A simulated anchor's live ends with his turn; the live room puts him on the stage again at a later pace.
    // The own user's live is his to end.
    if (room.speaker == room.liveAnchor && room.speaker != m_session.userId) {
        notices.append(liveMicNotice(C_CLOSE_MODEL_MIC_NOTIFY, room.liveAnchor));
        notices.append(SimNotice(C_VIDEO_DATA_STOP, 0));
        room.liveAnchor = 0;
        room.videoPaused = true;
    }
    // The old speaker leaves the queue before nextSpeakerLocked runs, or he would still stand in
    // it when the next one is looked for. The tick count goes back to 0 so that the paces of this
    // turn are not charged to the next simulated speaker.
    room.micQueue.removeAll(room.speaker);
    room.speaker = 0;
    room.speakTicks = 0;
    notices.append(micQueueNotice());
    notices.append(nextSpeakerLocked());
    return notices;
}

// Both numbers must still match: the epoch tells a change of room, the turn a later turn in the
// same room. A call for turn 4 that arrives during turn 5 does nothing.
void SimEngine::micTimeOver(uint64_t epoch, uint64_t turn)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    // A turn that already ended, or a room left since, has nothing to end.
    if (m_roomEpoch.load() != epoch || room.zoneId == 0 || room.turn != turn || room.speaker == 0)
        return;
    const QList<SimNotice> notices = endTurnLocked();
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
}

bool SimEngine::chipMic(bool take)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    if (m_session.state != Session::SignedIn || room.zoneId == 0)
        return false;
    const uint64_t myId = m_session.userId;
    QList<SimNotice> notices { resultAnswer(take ? C_CHIPIN_MSG : C_UNCHIPIN_MSG, 0) };
    // Control of the mic is speaking without a time limit, beside the queue's speaker.
    if (take)
        notices.append(startSpeakNotice(room.zoneId, myId, room.groupId, 0, 0));
    else
        notices.append(stopSpeakNotice(room.zoneId, myId, room.groupId));
    // Only the holder changes here; room.speaker and the queue stay as they are, so a queued
    // speaker's turn goes on.
    room.holder = take ? myId : 0;
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::setMicOpen(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, bool open)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    if (m_session.state != Session::SignedIn || !zone)
        return false;
    QList<SimNotice> notices;
    // The group is looked up in the zone the user is in, so the rights below are asked only about
    // a group that exists there.
    if (zoneId != room.zoneId || !zone->group(groupId)) {
        notices.append(operateRefusal(GATE_OPERATE_ERROR, zoneId, groupId, 0));
    } else if (const int32_t refused = rightResultLocked(Right::Group, operatorId, groupId, 0)) {
        // A room manager anywhere; a group manager in the group he is in.
        notices.append(operateRefusal(refused, zoneId, groupId, 0));
    } else {
        // The index creates the state if the group has none yet. It belongs to the room, so it is
        // gone once leaveRoomLocked replaces the room.
        MicState &state = room.micStates[groupId];
        state.open = open;
        state.changeKind = open ? kChangeOpened : kChangeForbidden;
        // Only the members of the user's own group hear of it.
        if (groupId == room.groupId)
            notices.append(micModeNoticesLocked());
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::setDefaultGroup(uint32_t zoneId, uint64_t groupId, uint64_t operatorId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    // The default flag is written to the world's zone and not to the room, so it outlasts the
    // visit.
    SimZone *zone = m_world.zoneToChange(room.zoneId);
    if (m_session.state != Session::SignedIn || !zone)
        return false;
    int32_t result = 0;
    if (zoneId != room.zoneId || !zone->group(groupId))
        result = GATE_DST_GROUP_ERROR;
    else
        result = rightResultLocked(Right::Zone, operatorId, groupId, 0);
    if (result == 0) {
        // One default group a zone: the one named takes the flag from the one before.
        for (SimGroup &group : zone->groups)
            group.isDefault = group.groupId == groupId;
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { resultAnswer(C_SET_DEFAULT_GROUP_MSG, result) }, guard);
    return true;
}

// Returns 1 whenever an answer goes out, even a refusal, whose reason is the code in the notice.
// It returns 0 only when signed out or outside a room.
uint8_t SimEngine::sendGift(uint64_t receiverId, uint64_t giftId, uint64_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    if (m_session.state != Session::SignedIn || room.zoneId == 0)
        return 0;
    const SimGift *gift = nullptr;
    for (const SimGift &candidate : m_world.gifts) {
        if (candidate.giftId == giftId)
            gift = &candidate;
    }
    // Until the session has a number for this gift, the world's count is the stock. From 10,
    // sending 3 stores 7, and a later request for 8 is refused.
    const uint64_t left = gift ? m_session.giftsLeft.value(giftId, gift->count) : 0;
    uint32_t code = 0;
    // The receiver must be first in the mic queue. value(0) gives 0 for an empty queue, so
    // receiver 0 is refused separately or it would match.
    if (!gift)
        code = uint32_t(GATE_GIFT_ID_ERROR);
    else if (count == 0 || count > left)
        code = uint32_t(GATE_GIFT_NUM_ERROR);
    else if (receiverId == 0 || room.micQueue.value(0) != receiverId)
        code = uint32_t(GATE_GIFT_ANCHOR_ERROR);
    // The subtraction cannot go below 0, since a count above the stock already has a code.
    const uint64_t remaining = code == 0 ? left - count : left;
    // A refusal stores the stock unchanged, and an unknown gift id gets no entry.
    if (gift)
        m_session.giftsLeft.insert(giftId, remaining);
    // The sender's answer comes first and the acceptance follows it. Code 0 implies that the gift
    // was found, so the line after can read its wait time without a test.
    QList<SimNotice> notices { sendGiftAnswer(code, giftId, remaining, gift ? gift->waitSeconds : 0) };
    if (code == 0)
        notices += acceptGift(receiverId, giftId, count, gift->waitSeconds);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return 1;
}

// Answers for any user the world knows, whether or not he is in the room.
bool SimEngine::reqUserInfo(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    const SimUser *user = m_world.user(userId);
    // The refusal is the starting value and stands unless the user is found.
    SimNotice notice = userInfoRefusal(GATE_OPERATE_ERROR, QStringLiteral("The user is not known."));
    if (user) {
        UserRecord record;
        fillUser(&record, *user);
        notice = userInfoAnswer(record);
    }
    // The request needs no room, so its answer takes the login's guard where the mic requests take
    // the room's.
    const Guard guard = loginGuard();
    lock.unlock();
    answer(Owner::ClientApp, { notice }, guard);
    return true;
}

} // namespace zelsim
