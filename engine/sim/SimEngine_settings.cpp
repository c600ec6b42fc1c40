// Room and group settings: a room's information, the web sign-in of the management pages, a group's properties
// and chat rules, and new rooms. Every change is checked against the operator's rights here.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include <QUrl>
#include <QtEndian>

namespace zelsim {

namespace {

// Group properties a settings page changes.
constexpr uint32_t kSetFlag = 3;
constexpr uint32_t kClearFlag = 4;
constexpr uint32_t kMicTime = 6;
constexpr uint32_t kUserLimit = 7;
constexpr uint32_t kPassword = 8;
constexpr uint32_t kChatRules = 11;
constexpr uint32_t kName = 12;
// A flag bit of the group record that properties 3 and 4 may switch.
constexpr uint32_t kMembersOnlyFlag = 4;
constexpr uint32_t kPasswordFlag = 16;
constexpr uint32_t kUserLimitFlag = 32;
// Bits of setZoneInfo's mask.
constexpr uint32_t kZoneName = 1;
constexpr uint32_t kZoneCard = 2;
constexpr uint32_t kZoneMode = 4;
constexpr uint32_t kZoneWelcome = 8;
// The identity of a room's owner.
constexpr uint32_t kOwnerIdentity = 16;

// A UTF-16 value of a property: at most its length in units, up to a NUL.
QString propertyText(const QByteArray &value)
{
    const int units = value.size() / 2;
    QString text;
    for (int i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(value.constData() + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

bool SimEngine::setZoneInfo(uint32_t zoneId, uint32_t mask, const QString &name, const QString &cardFormat,
    uint32_t roomMode, const QString &welcome)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    SimZone *zone = m_world.zoneToChange(zoneId);
    // The room's information is its managers' (above a group manager), whether or not they are in it.
    int32_t result = rightResultLocked(Right::Zone, zoneId, m_session.userId, 0, 0);
    if (result == 0 && (mask & kZoneName) && name.trimmed().isEmpty())
        result = GATE_OPERATE_ERROR;
    if (result == 0 && zone) {
        if (mask & kZoneName)
            zone->name = name.left(ChannelInfo::kNameUnits - 1);
        if (mask & kZoneCard)
            zone->cardFormat = cardFormat.left(ChannelInfo::kCardFormatUnits - 1);
        if (mask & kZoneMode)
            zone->mode = roomMode;
        if (mask & kZoneWelcome)
            zone->welcome = welcome.left(ChannelInfo::kWelcomeUnits - 1);
    }
    lock.unlock();
    answer(Owner::ClientApp, { alterRoomInfoAnswer(result, zoneId) }, loginGuard());
    return true;
}

bool SimEngine::reqWebAutoLogin(int32_t kind, const QString &address)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Kinds: 0 the feedback page, 3 a room's management page, 4 its black list.
    if (m_session.state != Session::SignedIn || (kind != 0 && kind != 3 && kind != 4))
        return false;
    const QUrl asked(address);
    int32_t result = 0;
    QString signedIn;
    if (!asked.isValid() || (asked.scheme() != QLatin1String("https") && asked.scheme() != QLatin1String("http"))) {
        result = GATE_OPERATE_ERROR;
    } else {
        // The page the user was after, behind a one-time sign-in address of the platform (always https).
        QUrl target = asked;
        target.setScheme(QStringLiteral("https"));
        signedIn = QStringLiteral("https://%1/plat/autologin?ticket=%2&to=%3")
                       .arg(asked.authority(), QString::number(m_session.cookieVersion * 1000 + uint64_t(kind)),
                           QString::fromLatin1(QUrl::toPercentEncoding(target.toString())));
    }
    lock.unlock();
    answer(Owner::ClientApp, { webAutoLoginAnswer(result, uint32_t(kind), signedIn) }, loginGuard());
    return true;
}

bool SimEngine::setGroupProperty(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId, const QByteArray &value)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimGroup *group = m_world.group(m_session.room.zoneId, groupId);
    if (!group || zoneId != m_session.room.zoneId || operatorId != m_session.userId)
        return false;
    const uint32_t number = value.size() >= 4 ? qFromLittleEndian<quint32>(value.constData()) : 0;
    bool known = true;
    switch (propertyId) {
    case kSetFlag:
    case kClearFlag:
        known = number == kMembersOnlyFlag || number == kPasswordFlag || number == kUserLimitFlag;
        break;
    case kMicTime:
    case kUserLimit:
        known = value.size() >= 4;
        break;
    case kPassword:
        known = !propertyText(value).isEmpty();
        break;
    case kName:
        // A group needs a name: blanks alone are none.
        known = !propertyText(value).trimmed().isEmpty();
        break;
    default:
        known = false;
    }
    // A property the engine does not know, or one without its value, is not taken at all.
    if (!known)
        return false;
    if (const int32_t refused = rightResultLocked(Right::Group, operatorId, groupId, 0)) {
        lock.unlock();
        answer(Owner::ClientApp, { operateRefusal(refused, zoneId, groupId, 0) }, roomGuard());
        return true;
    }
    const bool on = propertyId == kSetFlag;
    switch (propertyId) {
    case kSetFlag:
    case kClearFlag:
        if (number == kMembersOnlyFlag)
            group->membersOnly = on;
        else if (number == kUserLimitFlag)
            group->userLimitOn = on;
        else if (!on)
            group->password.clear(); // a password is set by property 8, which switches it on
        break;
    case kMicTime:
        group->micTime = number;
        break;
    case kUserLimit:
        group->userLimit = number;
        break;
    case kPassword:
        group->password = propertyText(value);
        break;
    case kName:
        group->name = propertyText(value).left(GroupRecord::kNameUnits - 1);
        break;
    }
    // The room hears of the change; a text's item carries no value (a password's text never leaves the engine).
    const bool text = propertyId == kPassword || propertyId == kName;
    const SimNotice changed = groupModifyNotice(groupId, { { propertyId, text ? 0 : number } });
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { changed }, guard);
    return true;
}

bool SimEngine::setGroupSettings(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const std::array<uint32_t, 11> &rules)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimGroup *group = m_world.group(m_session.room.zoneId, groupId);
    if (!group || zoneId != m_session.room.zoneId)
        return false;
    if (const int32_t refused = rightResultLocked(Right::Group, operatorId, groupId, 0)) {
        lock.unlock();
        answer(Owner::ClientApp, { operateRefusal(refused, zoneId, groupId, 0) }, roomGuard());
        return true;
    }
    group->chatRules = rules;
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { groupModifyNotice(groupId, { { kChatRules, 0 } }) }, guard);
    return true;
}

bool SimEngine::createZone(const QString &name, uint32_t offeredZoneId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    const uint64_t myId = m_session.userId;
    int32_t result = 0;
    if (zoneListLocked(ZoneList::Own).size() >= kOwnZoneLimit)
        result = GATE_NO_PERMISSIONS;
    else if (offeredZoneId == 0 || m_world.zone(offeredZoneId) || name.trimmed().isEmpty())
        result = GATE_OPERATE_ERROR;
    if (result == 0) {
        SimZone zone;
        zone.zoneId = offeredZoneId;
        zone.serverId = 1;
        zone.realServerId = 1;
        zone.name = name.left(ChannelInfo::kNameUnits - 1);
        zone.ownerId = myId;
        zone.isPublic = false;
        zone.identities.insert(myId, kOwnerIdentity);
        SimGroup main;
        main.groupId = offeredZoneId;
        main.name = zone.name;
        main.isDefault = true;
        zone.groups.append(main);
        m_world.zones.append(zone);
        m_world.zoneAt.insert(offeredZoneId, m_world.zones.size() - 1);
        m_session.knownServers.insert(offeredZoneId, zone.realServerId);
    }
    lock.unlock();
    answer(Owner::ClientApp, { createZoneAnswer(result, offeredZoneId) }, loginGuard());
    return true;
}

} // namespace zelsim
