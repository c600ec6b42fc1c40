// The simulated engine's group notices: asking for one, and saving one with the right to.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

namespace zelsim {

namespace {

// Group managers and above edit a group's notice.
constexpr uint32_t kNoticeEditorIdentity = 4;

SimGroup *findGroup(SimZone *zone, uint64_t groupId)
{
    if (!zone)
        return nullptr;
    for (SimGroup &group : zone->groups) {
        if (group.groupId == groupId)
            return &group;
    }
    return nullptr;
}

} // namespace

bool SimEngine::noticeInfo(uint32_t zoneId, uint64_t groupId, uint32_t flag)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const SimZone *zone = m_world.zone(m_session.room.zoneId);
    const SimGroup *group = zone ? zone->group(groupId) : nullptr;
    if (m_session.state != Session::SignedIn || zoneId == 0 || zoneId != m_session.room.zoneId || !group)
        return false;
    // A saved notice replaces the world's in the group itself, so the last one saved is what is read.
    const SimNotice notice = noticeInfoNotice(flag, zoneId, groupId, group->notice);
    lock.unlock();
    answer(Owner::ClientApp, { notice }, roomGuard());
    return true;
}

bool SimEngine::saveNotice(uint32_t zoneId, uint64_t groupId, const QString &text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    SimZone *zone = m_world.zone(room.zoneId);
    SimGroup *group = findGroup(zone, groupId);
    if (m_session.state != Session::SignedIn || zoneId == 0 || zoneId != room.zoneId || !group)
        return false;
    if (zone->identityOf(m_session.userId) < kNoticeEditorIdentity) {
        lock.unlock();
        answer(Owner::ClientApp, { saveNoticeAnswer(GATE_NO_PERMISSIONS) }, roomGuard());
        return true;
    }
    group->notice = text;
    lock.unlock();
    answer(Owner::ClientApp, { saveNoticeAnswer(0), noticeChangeNotice(zoneId, groupId, 1) }, roomGuard());
    return true;
}

} // namespace zelsim
