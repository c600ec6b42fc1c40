// The simulated engine's group notices (asking for one, saving one with the right to) and what the room hears
// of an accepted gift.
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
    SimZone *zone = m_world.zoneToChange(room.zoneId);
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

QList<SimNotice> SimEngine::acceptGift(uint64_t receiverId, uint64_t giftId, uint64_t count, uint64_t waitSeconds)
{
    Room &room = m_session.room;
    const uint64_t total = room.giftsReceived.value(receiverId, 0) + count;
    room.giftsReceived.insert(receiverId, total);
    if (waitSeconds != 0) {
        // Once the wait is over one flower comes back; a room left meanwhile hears nothing.
        const Guard guard = roomGuard();
        const int delayMs = int(qMin<uint64_t>(waitSeconds, 3600) * 1000);
        m_worker.post(
            Owner::ClientApp, delayMs,
            [this, giftId, guard]() {
                std::unique_lock<std::mutex> lock(m_mutex);
                uint64_t held = m_session.giftsLeft.value(giftId, 0);
                for (const SimGift &gift : m_world.gifts) {
                    if (gift.giftId == giftId && held < gift.count)
                        m_session.giftsLeft.insert(giftId, ++held);
                }
                SimNotice update = giftUpdateNotice(giftId, held, 0);
                lock.unlock();
                if (!guard || guard(update))
                    deliver(Owner::ClientApp, update);
            },
            true);
    }
    return { recvGiftNotice(m_session.userId, receiverId, giftId, count, total) };
}

} // namespace zelsim
