// Users of the room: a group deleted, a user moved by a manager, another user's rooms, and the test
// controls that bring a world user in or out and put the own user out of the zone.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include <utility>

namespace zelsim {

bool SimEngine::deleteGroup(uint32_t zoneId, uint64_t groupId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    SimZone *zone = m_world.zoneToChange(room.zoneId);
    const uint64_t myId = m_session.userId;
    const SimGroup *group = zone ? zone->group(groupId) : nullptr;
    const SimGroup *fallback = zone ? zone->defaultGroup() : nullptr;
    bool hasChildren = false;
    if (zone) {
        for (const SimGroup &g : zone->groups)
            hasChildren = hasChildren || (g.parentId == groupId && g.groupId != groupId);
    }

    int32_t result = 0;
    if (!zone || zoneId != room.zoneId || m_session.state != Session::SignedIn)
        result = GATE_OPERATE_ERROR;
    else if (!group || groupId == zone->zoneId || hasChildren || (fallback && fallback->groupId == groupId))
        // The zone's own group, the default group and a group with sub-groups stay.
        result = GATE_DST_GROUP_ERROR;
    else
        result = rightResultLocked(Right::Zone, myId, groupId, 0);
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { resultAnswer(C_DEL_GROUP_MSG, result) }, roomGuard());
        return true;
    }

    QList<SimNotice> notices { resultAnswer(C_DEL_GROUP_MSG, 0), delGroupNotice(groupId, group->name, myId) };
    // Whoever was in the group goes to the zone's default group (or the zone's own group).
    const uint64_t target = fallback ? fallback->groupId : zone->zoneId;
    const QList<uint64_t> members = room.groupUsers.value(groupId);
    for (uint64_t userId : members) {
        room.addMember(userId, target);
        notices.append(changeGroupNotice(room.zoneId, groupId, userId, target));
        if (userId == myId)
            room.groupId = target;
    }
    room.groupUsers.remove(groupId);
    for (int i = 0; i < zone->groups.size(); ++i) {
        if (zone->groups.at(i).groupId == groupId) {
            zone->groups.removeAt(i);
            break;
        }
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::moveUsers(uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const uint64_t myId = m_session.userId;

    // User 0 moves everybody of the group the operator may move; one user is moved or refused.
    QList<uint64_t> moving;
    if (userId != 0) {
        moving.append(userId);
    } else {
        for (const uint64_t member : room.groupUsers.value(fromGroup)) {
            if (rightResultLocked(Right::Zone, operatorId, toGroup, member) == 0)
                moving.append(member);
        }
    }
    int32_t result = 0;
    if (!zone || zoneId != room.zoneId || m_session.state != Session::SignedIn)
        result = GATE_OPERATE_ERROR;
    else if (!zone->group(toGroup) || toGroup == fromGroup)
        result = GATE_DST_GROUP_ERROR;
    else if (const int32_t refused = rightResultLocked(Right::Zone, operatorId, toGroup, userId))
        // A manager moves himself or someone of lower rank; nobody else moves anybody.
        result = refused;
    else if (moving.isEmpty() || (userId != 0 && groupOfLocked(userId) != fromGroup))
        result = GATE_USER_NOT_IN_GROUP;
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { resultAnswer(C_DIVERT_MSG, result) }, roomGuard());
        return true;
    }

    QList<SimNotice> notices { resultAnswer(C_DIVERT_MSG, 0) };
    bool meMoved = false;
    for (const uint64_t user : moving) {
        if (room.speaker == user) {
            notices.append(stopSpeakNotice(room.zoneId, user, fromGroup));
            notices.append(voiceNotice(false, room.zoneId, fromGroup, user));
            room.speaker = 0;
            room.speakTicks = 0;
        }
        if (fromGroup == room.groupId && room.micQueue.removeAll(user) > 0)
            notices.append(micQueueNotice());
        room.addMember(user, toGroup);
        notices.append(changeGroupNotice(room.zoneId, fromGroup, user, toGroup));
        meMoved = meMoved || user == myId;
    }
    if (meMoved) {
        room.groupId = toGroup;
        room.micQueue.clear();
        room.speaker = 0;
        ++m_roomEpoch;
        startLiveRoomLocked();
    } else {
        notices.append(nextSpeakerLocked());
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::reqUserInfoList(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimNotice notice = userInfoListRefusal(GATE_OPERATE_ERROR, QString());
    if (m_session.state == Session::SignedIn && m_world.user(userId)) {
        // The rooms the user holds a rank in.
        QList<uint32_t> zoneIds;
        for (const SimZone &zone : std::as_const(m_world.zones)) {
            if (zone.identityOf(userId) != 0)
                zoneIds.append(zone.zoneId);
        }
        notice = userInfoListAnswer(zoneIds);
    }
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

bool SimEngine::simUserEnter(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    if (room.zoneId == 0 || userId == m_session.userId || !m_world.user(userId) || groupOfLocked(userId) != 0)
        return false;
    room.addMember(userId, room.groupId);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { userEnterNotice(userId) }, guard, m_delayMs.load());
    return true;
}

bool SimEngine::simUserLeave(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    if (room.zoneId == 0 || userId == m_session.userId || groupOfLocked(userId) != room.groupId)
        return false;
    const QList<SimNotice> notices = removeUserLocked(userId);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard, m_delayMs.load());
    return true;
}

bool SimEngine::simKickout(uint64_t kind)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint32_t zoneId = m_session.room.zoneId;
    if (zoneId == 0)
        return false;
    // The notice goes out with the room's guard of now: it must not be dropped by the leave it reports.
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { kickoutNotice(zoneId, kind) }, guard, m_delayMs.load());
    return true;
}

} // namespace zelsim
