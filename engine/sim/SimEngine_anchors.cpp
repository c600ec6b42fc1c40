// Anchors of the hall: the list of anchor ids the message server sends, the rooms of named anchors and the
// user numbers of those rooms.
#include "engine/sim/SimEngine.h"

#include "engine/include/NoticeCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zelsim {

namespace {

// AnchorRoomInfo, one record of notice 1040.
constexpr int kRoomSize = 284;
constexpr int kRoomAnchorId = 0; // uint64
constexpr int kRoomNick = 8; // UTF-16, 64 units
constexpr int kRoomUserNum = 136; // uint32
constexpr int kRoomZoneId = 140; // uint32
constexpr int kRoomGroupId = 144; // uint64
constexpr int kRoomGroupName = 152; // UTF-16, 64 units
constexpr int kRoomModel = 280; // uint32
constexpr int kTextUnits = 64;
// AnchorUserNum, one item of notice 1041.
constexpr int kNumSize = 12;

// The ids of a request text; anything that is not a decimal id is skipped.
QList<uint64_t> parseIds(const QString &text)
{
    QList<uint64_t> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = part.trimmed().toULongLong(&ok);
        if (ok && id != 0)
            ids.append(id);
    }
    return ids;
}

} // namespace

const SimAnchor *SimEngine::anchorLocked(uint64_t userId) const
{
    for (const SimAnchor &anchor : m_world.anchors) {
        if (anchor.userId == userId)
            return &anchor;
    }
    return nullptr;
}

uint32_t SimEngine::anchorUserNumLocked(const SimAnchor &anchor) const
{
    // Those in the anchor's group now when the user is in that zone, else the group as the world has it.
    const Room &room = m_session.room;
    if (room.zoneId == anchor.zoneId && room.groupUsers.contains(anchor.groupId))
        return uint32_t(room.groupUsers.value(anchor.groupId).size());
    const SimZone *zone = m_world.zone(anchor.zoneId);
    const SimGroup *group = zone ? zone->group(anchor.groupId) : nullptr;
    return group ? uint32_t(group->users.size()) : 0;
}

SimNotice SimEngine::anchorIdsNoticeLocked() const
{
    SimNotice notice(C_ANCHOR_IDS_NOTIFY, 0);
    ByteWriter data = notice.data();
    int offset = 0;
    for (const SimAnchor &anchor : m_world.anchors) {
        if (offset + 8 > kNoticeDataMax)
            break;
        data.u64(offset, anchor.userId);
        offset += 8;
    }
    return notice;
}

bool SimEngine::reqAnchorRoomInfo(const QString &ids)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    SimNotice notice(C_ANCHOR_ROOM_LIST_MSG, 0);
    ByteWriter data = notice.data();
    int offset = 0;
    for (uint64_t id : parseIds(ids)) {
        const SimAnchor *anchor = anchorLocked(id);
        const SimUser *user = m_world.user(id);
        const SimZone *zone = anchor ? m_world.zone(anchor->zoneId) : nullptr;
        const SimGroup *group = zone ? zone->group(anchor->groupId) : nullptr;
        if (!group || offset + kRoomSize > kNoticeDataMax)
            continue;
        data.u64(offset + kRoomAnchorId, id);
        data.text16(offset + kRoomNick, user ? user->nickname : QString(), kTextUnits);
        data.u32(offset + kRoomUserNum, anchorUserNumLocked(*anchor));
        data.u32(offset + kRoomZoneId, zone->zoneId);
        data.u64(offset + kRoomGroupId, group->groupId);
        data.text16(offset + kRoomGroupName, group->name, kTextUnits);
        data.u32(offset + kRoomModel, anchor->model);
        offset += kRoomSize;
    }
    data.reach(offset);
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

bool SimEngine::reqAnchorUserNum(const QString &ids)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    SimNotice notice(C_ANCHOR_USERNUM_MSG, 0);
    ByteWriter data = notice.data();
    int offset = 0;
    for (uint64_t id : parseIds(ids)) {
        const SimAnchor *anchor = anchorLocked(id);
        if (!anchor || offset + kNumSize > kNoticeDataMax)
            continue;
        data.u64(offset, id);
        data.u32(offset + 8, anchorUserNumLocked(*anchor));
        offset += kNumSize;
    }
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

QByteArray SimEngine::zoneInfoJson()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray zones;
    for (const SimZone &zone : m_world.zones) {
        QJsonObject item;
        item.insert(QStringLiteral("zoneid"), double(zone.zoneId));
        item.insert(QStringLiteral("zonename"), zone.name);
        item.insert(QStringLiteral("members"), double(membersLocked(zone)));
        zones.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("zones"), zones);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace zelsim
