// Users of the room: a group deleted, a user moved by a manager, another user's rooms, and the test
// controls that bring a world user in or out and put the own user out of the zone.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

namespace zelsim {

bool SimEngine::deleteGroup(uint32_t zoneId, uint64_t groupId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    SimZone *zone = m_world.zone(room.zoneId);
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
    else if (zone->identityOf(myId) <= 4)
        result = GATE_NO_PERMISSIONS;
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
    const uint32_t myIdentity = identityIn(room.zoneId, myId);

    int32_t result = 0;
    if (!zone || zoneId != room.zoneId || m_session.state != Session::SignedIn)
        result = GATE_OPERATE_ERROR;
    else if (!zone->group(toGroup) || toGroup == fromGroup)
        result = GATE_DST_GROUP_ERROR;
    else if (groupOfLocked(userId) == 0 || groupOfLocked(userId) != fromGroup)
        result = GATE_USER_NOT_IN_GROUP;
    else if (operatorId != myId || myIdentity <= 4 || (userId != myId && myIdentity <= identityIn(room.zoneId, userId)))
        // A manager moves himself or someone of lower rank; nobody else moves anybody.
        result = GATE_NO_PERMISSIONS;
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { resultAnswer(C_DIVERT_MSG, result) }, roomGuard());
        return true;
    }

    QList<SimNotice> notices { resultAnswer(C_DIVERT_MSG, 0) };
    if (room.speaker == userId) {
        notices.append(stopSpeakNotice(room.zoneId, userId, fromGroup));
        notices.append(voiceNotice(false, room.zoneId, fromGroup, userId));
        room.speaker = 0;
        room.speakTicks = 0;
    }
    if (fromGroup == room.groupId && room.micQueue.removeAll(userId) > 0)
        notices.append(micQueueNotice());
    room.addMember(userId, toGroup);
    notices.append(changeGroupNotice(room.zoneId, fromGroup, userId, toGroup));
    if (userId == myId) {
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
        for (const SimZone &zone : m_world.zones) {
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
    answer(Owner::ClientApp, { userEnterNotice(userId) }, guard);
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
    answer(Owner::ClientApp, notices, guard);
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
    answer(Owner::ClientApp, { kickoutNotice(zoneId, kind) }, guard);
    return true;
}

} // namespace zelsim
