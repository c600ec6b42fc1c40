// Anchors of the hall: the list of anchor ids the message server sends, the rooms of named anchors and the
// user numbers of those rooms.
#include "engine/sim/SimEngine.h"

#include "engine/sim/SimNotices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace zelsim {

namespace {

// The ids of a request text; anything that is not a decimal id is skipped.
QList<uint64_t> parseIds(const QString &text)
{
    // Order and duplicates are kept: "12, x,0,12" gives 12 and 12. A number too large for 64 bits
    // fails the conversion and is skipped too.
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

// The pointer leads into the world's list, so it may be used only while the caller holds m_mutex.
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
    // Both tests are needed: a group missing from the room's lists would count as empty here,
    // while the world may still have users for it.
    if (room.zoneId == anchor.zoneId && room.groupUsers.contains(anchor.groupId))
        return uint32_t(room.groupUsers.value(anchor.groupId).size());
    // An unknown zone or group gives 0.
    const SimZone *zone = m_world.zone(anchor.zoneId);
    const SimGroup *group = zone ? zone->group(anchor.groupId) : nullptr;
    return group ? uint32_t(group->users.size()) : 0;
}

SimNotice SimEngine::anchorIdsNoticeLocked() const
{
    QList<uint64_t> ids;
    for (const SimAnchor &anchor : m_world.anchors)
        ids.append(anchor.userId);
    return anchorIdsNotice(ids);
}

// True means that an answer follows, even an empty one when no id could be resolved.
bool SimEngine::reqAnchorRoomInfo(const QString &ids)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    QList<AnchorRoomInfo> rooms;
    for (uint64_t id : parseIds(ids)) {
        const SimAnchor *anchor = anchorLocked(id);
        const SimUser *user = m_world.user(id);
        const SimZone *zone = anchor ? m_world.zone(anchor->zoneId) : nullptr;
        // Each lookup passes a null on, so the single test of the group below covers a missing
        // anchor, zone and group. Such an id is left out of the answer, which can therefore be
        // shorter than the request.
        const SimGroup *group = zone ? zone->group(anchor->groupId) : nullptr;
        if (!group)
            continue;
        AnchorRoomInfo room;
        room.anchorId = id;
        // An anchor without a user entry is still listed, with an empty nickname.
        room.nick = user ? user->nickname : QString();
        room.userNum = anchorUserNumLocked(*anchor);
        room.zoneId = zone->zoneId;
        room.groupId = group->groupId;
        room.groupName = group->name;
        room.model = anchor->model;
        rooms.append(room);
    }
    lock.unlock();
    answer(Owner::ClientApp, { anchorRoomListNotice(rooms) }, loginGuard());
    return true;
}

// Differs from reqAnchorRoomInfo in what it leaves out: only ids that are no anchor are dropped.
// An anchor whose group cannot be found stays in the answer with the number 0.
bool SimEngine::reqAnchorUserNum(const QString &ids)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    QList<QPair<uint64_t, uint32_t>> numbers;
    for (uint64_t id : parseIds(ids)) {
        if (const SimAnchor *anchor = anchorLocked(id))
            numbers.append(qMakePair(id, anchorUserNumLocked(*anchor)));
    }
    lock.unlock();
    answer(Owner::ClientApp, { anchorUserNumNotice(numbers) }, loginGuard());
    return true;
}

// Asks for no sign-in. Without zones the text is {"zones":[]}.
QByteArray SimEngine::zoneInfoJson()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray zones;
    for (const SimZone &zone : std::as_const(m_world.zones)) {
        QJsonObject item;
        // JSON numbers are doubles in Qt, and a double holds a 32-bit id exactly.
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
