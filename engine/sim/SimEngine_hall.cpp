// The hall: zone lists and records, saving zones, searching, entering and leaving a zone.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include <algorithm>

#include <utility>

namespace zelsim {

namespace {

// The longest recent list the session keeps. enterZone puts the newest zone in front and drops
// whatever is past this number from the end.
constexpr int kRecentLimit = 20;

} // namespace

// Builds the ids of one list from the world and the session, so the caller must hold m_mutex.
// Signed out, Own, Saved and Recent come out empty, while Public does not depend on the sign-in.
QList<uint32_t> SimEngine::zoneListLocked(ZoneList list) const
{
    QList<uint32_t> ids;
    const bool signedIn = m_session.state == Session::SignedIn;
    switch (list) {
    case ZoneList::Public:
        for (const SimZone &zone : std::as_const(m_world.zones)) {
            if (zone.isPublic)
                ids.append(zone.zoneId);
        }
        break;
    case ZoneList::Own:
        for (const SimZone &zone : std::as_const(m_world.zones)) {
            if (signedIn && zone.ownerId == m_session.userId)
                ids.append(zone.zoneId);
        }
        break;
    case ZoneList::Saved:
    case ZoneList::Recent:
        if (signedIn) {
            // The session can hold ids of zones the world does not have, and those are left out
            // here. zoneByIndex and zoneById dereference the zone they look up without a null
            // check and rely on this.
            for (uint32_t id : list == ZoneList::Saved ? m_session.saved : m_session.recent) {
                if (m_world.zone(id))
                    ids.append(id);
            }
        }
        break;
    }
    return ids;
}

uint32_t SimEngine::zoneCountLocked(ZoneList list) const
{
    // The public count is the size of a list the world already holds; the other lists are built
    // just to be counted.
    if (list == ZoneList::Public)
        return uint32_t(m_world.publicZones.size());
    return uint32_t(zoneListLocked(list).size());
}

uint32_t SimEngine::zoneCount(ZoneList list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zoneCountLocked(list);
}

bool SimEngine::zoneByIndex(ZoneList list, uint32_t index, ChannelInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!record)
        return false;
    // The client reads a public list of thousands of zones one index at a time: no list is built for that.
    if (list == ZoneList::Public) {
        const SimZone *zone = m_world.publicZone(index);
        if (zone)
            fillZone(record, *zone);
        return zone != nullptr;
    }
    const QList<uint32_t> ids = zoneListLocked(list);
    // This also covers an empty list, where index 0 already equals the size. With three saved
    // zones, one of them gone from the world, the list has two ids and index 2 fails.
    if (index >= uint32_t(ids.size()))
        return false;
    fillZone(record, *m_world.zone(ids.at(int(index))));
    return true;
}

bool SimEngine::zoneById(ZoneList list, uint32_t zoneId, ChannelInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A zone that exists but is not in this list fails too, and the lookup below cannot miss.
    if (!zoneListLocked(list).contains(zoneId))
        return false;
    // Asking only whether the zone is in the list passes no record.
    if (record)
        fillZone(record, *m_world.zone(zoneId));
    return true;
}

bool SimEngine::zoneInfo(uint32_t zoneId, ChannelInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimZone *zone = m_world.zone(zoneId);
    if (!record || !zone)
        return false;
    fillZone(record, *zone);
    return true;
}

bool SimEngine::deleteRecentZone(uint32_t zoneId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.recent.removeAll(zoneId) > 0;
}

// The return value says only that an answer was given; whether the zone was saved stands in the
// notice's result, 0 for success.
bool SimEngine::saveZone(uint64_t userId, uint32_t zoneId, bool save)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint32_t code = save ? C_COLLECT_ZONE_MSG : C_UNCOLLECT_ZONE_MSG;
    int32_t result = 0;
    // The first test that fits gives the code, and the list changes only when none does. Saving a
    // zone that is already saved and removing one that is not saved are both errors: save and
    // contains are then equal, true and true or false and false.
    if (m_session.state != Session::SignedIn || userId != m_session.userId)
        result = GATE_RES_ERROR_COOKIE;
    else if (!m_world.zone(zoneId))
        result = IDS_ROOM_NOEXISTED;
    else if (save == m_session.saved.contains(zoneId))
        result = GATE_OPERATE_ERROR;
    else if (save)
        m_session.saved.append(zoneId);
    else
        m_session.saved.removeAll(zoneId);
    const SimNotice notice = zoneIdAnswer(code, result, zoneId);
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

// Sends the member count of every zone in the world, public or not. Signed out, it sends nothing,
// not even a refusal.
void SimEngine::refreshHall()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return;
    // A notice holds at most 1,024 pairs, so a large world takes several.
    QList<QPair<uint32_t, uint32_t>> numbers;
    numbers.reserve(m_world.zones.size());
    for (const SimZone &zone : std::as_const(m_world.zones))
        numbers.append({ zone.zoneId, membersLocked(zone) });
    const QList<SimNotice> notices = zoneUserNumNotices(numbers);
    lock.unlock();
    answer(Owner::ClientApp, notices, loginGuard());
}

bool SimEngine::queryCreateZone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimNotice notice(C_QUERY_CREATE_ZONE_MSG, 0);
    if (m_session.state != Session::SignedIn) {
        notice = textRefusal(C_QUERY_CREATE_ZONE_MSG, GATE_RES_ERROR_COOKIE, QStringLiteral("You are not signed in."));
    } else {
        // Stays 0 in a world without zones, so the first id offered is 1. With zones 3 and 7 the
        // offer is 8: gaps are not filled.
        uint32_t highest = 0;
        for (const SimZone &zone : std::as_const(m_world.zones))
            highest = std::max(highest, zone.zoneId);
        const int own = zoneListLocked(ZoneList::Own).size();
        // The difference is held at 0 because a user owning more zones than the limit would make
        // it negative, and the cast would turn that into a huge unsigned number.
        notice = queryCreateZoneAnswer(highest + 1, uint32_t(std::max(0, kOwnZoneLimit - own)));
    }
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

// enterZone refuses a server id that differs from the one stored here, so a successful search
// prepares the entry. A refused search stores nothing.
bool SimEngine::findZone(uint32_t zoneId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimNotice notice(C_FIND_ZONE_MSG, 0);
    const SimZone *zone = m_world.zone(zoneId);
    if (m_session.state != Session::SignedIn) {
        notice = textRefusal(C_FIND_ZONE_MSG, GATE_RES_ERROR_COOKIE, QStringLiteral("You are not signed in."));
    } else if (!zone) {
        notice
            = textRefusal(C_FIND_ZONE_MSG, IDS_ROOM_NOEXISTED, QStringLiteral("Room %1 does not exist.").arg(zoneId));
    } else {
        // The search tells the engine the zone's server, so the next enter goes straight in.
        m_session.knownServers.insert(zoneId, zone->realServerId);
        notice = zoneIdAnswer(C_FIND_ZONE_MSG, 0, zoneId);
    }
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

bool SimEngine::enterZone(uint32_t serverId, uint32_t zoneId, uint64_t groupId, const QString *password, int32_t kind)
{
    Q_UNUSED(kind)
    std::unique_lock<std::mutex> lock(m_mutex);
    const SimZone *zone = m_world.zone(zoneId);
    // Group 0 asks for the zone's default group. A missing zone also leaves the group null, so the
    // zone is tested first below to get its own code.
    const SimGroup *group = zone ? (groupId == 0 ? zone->defaultGroup() : zone->group(groupId)) : nullptr;
    const uint64_t myId = m_session.userId;
    // A manager passes both passwords and the group's user limit, but not the server, block, kick
    // or version tests.
    const bool manager = zone && zone->identityOf(myId) > 4;
    const bool hasPassword = password && !password->isEmpty();

    int32_t result = 0;
    // Later tests dereference the zone and group that earlier ones found, so the order matters.
    // Server 0 is refused by itself because a zone with no known server also looks up as 0. The
    // group password is asked only where the group's id differs from the zone's. A user limit of 0
    // means no limit; with a limit of 30, the thirtieth user gets in and the thirty-first is
    // refused.
    if (m_session.state != Session::SignedIn)
        result = GATE_RES_ERROR_COOKIE;
    else if (!zone)
        result = IDS_ROOM_NOEXISTED;
    else if (serverId == 0 || serverId != m_session.knownServers.value(zoneId, 0))
        result = IDS_SERVERID_ERR;
    else if (m_session.blackList.contains(qMakePair(zoneId, myId)) || zone->blockedUsers.contains(myId))
        result = GATE_ERROR_ID_IN_BLACK;
    else if (zone->addressBlockedUsers.contains(myId))
        result = GATE_ERROR_IP_IN_BLACK;
    else if (zone->kickedUsers.contains(myId))
        result = GATE_ERROR_KICKED;
    else if (zone->minPlatformVersion != 0 && m_platformVersion < zone->minPlatformVersion)
        result = IDS_ENTERROOM_VERSION_ERR;
    else if (!group)
        result = IDS_ENTERROOM_GROUPID_ERR;
    else if (!manager && !zone->password.isEmpty() && (!hasPassword || *password != zone->password))
        result = GATE_ERROR_ENTER_NEED_PASS_WORD;
    else if (!manager && group->groupId != zone->zoneId && !group->password.isEmpty()
        && (!hasPassword || *password != group->password))
        result = GATE_ERROR_ENTER_NEED_PASS_WORD;
    else if (group->userLimitOn && group->userLimit != 0 && uint32_t(group->users.size()) >= group->userLimit && !manager)
        result = GATE_ERROR_GROUP_FULL;

    // A refused user stays in the room he was in, because the old room is left only after this
    // point.
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { enterZoneRefusal(zoneId, result) }, loginGuard());
        return true;
    }

    // This must come before the room is filled, since it replaces the whole room. Entering the
    // same zone again therefore also starts from an empty room.
    leaveRoomLocked();
    Room &room = m_session.room;
    room.zoneId = zoneId;
    room.groupId = group->groupId;
    for (const SimGroup &g : zone->groups) {
        // The bare index creates the entry, so a group without users is still a key of groupUsers.
        room.groupUsers[g.groupId];
        for (uint64_t userId : g.users) {
            // The own user is skipped and added below to the group he chose, even if the zone
            // lists him in another one. Ids without a user in the world are dropped.
            if (userId != myId && m_world.user(userId))
                room.addMember(userId, g.groupId);
        }
    }
    room.addMember(myId, group->groupId);
    // Removing the id first keeps each zone in the list once; entering it again moves it to the
    // front.
    m_session.recent.removeAll(zoneId);
    m_session.recent.prepend(zoneId);
    while (m_session.recent.size() > kRecentLimit)
        m_session.recent.removeLast();

    // The zone entry, the group entry, the zone's groups, then the group's users.
    QList<SimNotice> notices { enterZoneNotice(zoneId, serverId, group->groupId, myId),
        enterGroupNotice(zoneId, myId, group->groupId), zoneEnteredNotice(zoneId, group->groupId),
        groupUsersNotice(zoneId, group->groupId, uint32_t(room.groupUsers.value(group->groupId).size())) };
    notices << micModeNoticesLocked();
    notices.append(groupQueueNoticesLocked(*group));
    notices.append(stageNotices(*group));
    // It takes the current epoch for its ticks and starts none without a zone, so it has to follow
    // both the leave and the filling of the room.
    startLiveRoomLocked();
    const Guard guard = roomGuard();
    const QString name = zone->name;
    lock.unlock();
    engineLog(QStringLiteral("entered zone %1 (%2)").arg(zoneId).arg(name));
    answer(Owner::ClientApp, notices, guard);
    return true;
}

// The caller holds m_mutex. Outside a room nothing happens and the epoch keeps its value.
void SimEngine::leaveRoomLocked()
{
    Room &room = m_session.room;
    if (room.zoneId == 0)
        return;
    room = Room();
    // Pending room answers and the live room of the zone end here.
    ++m_roomEpoch;
}

bool SimEngine::exitZone(uint32_t zoneId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Outside a room the stored zone id is 0, so without the first test a request to leave zone 0
    // would match and report success.
    if (zoneId == 0 || m_session.room.zoneId != zoneId)
        return false;
    leaveRoomLocked();
    return true;
}

// With its server forgotten, the zone is refused by enterZone until a server is stored again, as
// findZone does. A room the user is in stays as it is.
void SimEngine::dropZone(uint32_t zoneId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.knownServers.remove(zoneId);
    m_session.saved.removeAll(zoneId);
    m_session.recent.removeAll(zoneId);
}

} // namespace zelsim
