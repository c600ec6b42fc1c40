// The engine records the simulated engine fills, field by field at their byte offsets.
#include "engine/sim/SimEngine.h"

#include <cstring>

namespace zelsim {

namespace {

// UserRecord fields.
constexpr int kUserId = 0; // uint64
constexpr int kUserAccount = 8; // UTF-16, 16 units
constexpr int kUserNickname = 40; // UTF-16, 16 units
constexpr int kUserSignature = 72; // UTF-16, 64 units
constexpr int kUserBirthDate = 200; // 8-bit, 80 bytes
constexpr int kUserAge = 280; // uint32
constexpr int kUserSex = 284; // uint32, 1 male
constexpr int kUserExperience = 288; // uint32
constexpr int kUserLocation = 296; // UTF-16, 64 units
constexpr int kUserPopularity = 424; // uint64
constexpr int kUserCharm = 432; // uint64
constexpr int kUserPictureExt = 440; // 8-bit, 8 bytes
constexpr int kUserPictureId = 448; // uint32
constexpr int kUserCookieVer = 456; // uint64
constexpr int kUserCookieLen = 464; // uint32
constexpr int kUserCookie = 468; // 512 bytes
constexpr int kUserGateHost1 = 980; // 8-bit, 16 bytes
constexpr int kUserGateHost2 = 996; // 8-bit, 16 bytes
constexpr int kUserGatePort1 = 1012; // uint16
constexpr int kUserGatePort2 = 1014; // uint16

// ChannelInfo fields.
constexpr int kZoneId = 0; // uint32
constexpr int kZoneName = 4; // UTF-16, 128 units
constexpr int kZoneServerId = 272; // uint32, 0 when the engine knows none
constexpr int kZoneMode = 284; // uint32
constexpr int kZoneRole = 292; // uint32, the user's identity in the zone
constexpr int kZoneDescription = 320; // UTF-16, 256 units
constexpr int kZonePictureExt = 832; // UTF-16, 6 units
constexpr int kZoneCardFormat = 844; // UTF-16, 128 units
constexpr int kZoneWelcome = 1100; // UTF-16, 256 units
constexpr int kZoneMembers = 1612; // uint32
constexpr int kZoneExperience = 1616; // uint64

// GroupRecord fields.
constexpr int kGroupZoneId = 0; // uint32
constexpr int kGroupId = 4; // uint64
constexpr int kGroupParent = 12; // uint64
constexpr int kGroupName = 20; // UTF-16, 64 units
constexpr int kGroupAppMode = 148; // uint32
constexpr int kGroupFlags = 156; // uint32: 4 members only, 8 default group, 16 password, 32 user limit
constexpr int kGroupMicTime = 160; // uint32 seconds
constexpr int kGroupUserLimit = 164; // uint32

// UserRoomInfo fields.
constexpr int kRoomUserZone = 0; // uint32
constexpr int kRoomUserGroup = 4; // uint64
constexpr int kRoomUserSignature = 16; // UTF-16, 32 units
constexpr int kRoomUserId = 80; // uint64
constexpr int kRoomUserNickname = 88; // UTF-16, 32 units
constexpr int kRoomUserIdentity = 408; // uint32
constexpr int kRoomUserRights = 412; // uint32: 2 speech barred, 4 text chat barred
constexpr int kRoomUserGender = 424; // uint32, 0 female
constexpr int kRoomUserLevel = 428; // uint32
constexpr int kRoomUserFlowers = 436; // uint64
constexpr int kRoomUserPicture = 460; // uint32
constexpr int kRoomUserLocation = 464; // UTF-16, 64 units

} // namespace

const SimUser *SimEngine::me() const
{
    return m_session.state == Session::SignedIn ? m_world.user(m_session.userId) : nullptr;
}

uint32_t SimEngine::identityIn(uint32_t zoneId, uint64_t userId) const
{
    const SimZone *zone = m_world.zone(zoneId);
    return zone ? zone->identityOf(userId) : 0;
}

void SimEngine::fillUser(UserRecord *record, const SimUser &user) const
{
    std::memset(record, 0, sizeof(UserRecord));
    ByteWriter w(record, int(sizeof(UserRecord)));
    w.u64(kUserId, user.userId);
    w.text16(kUserAccount, user.account, 16);
    w.text16(kUserNickname, user.nickname, 16);
    w.text16(kUserSignature, user.signature, 64);
    w.text8(kUserBirthDate, user.birthDate, 80);
    w.u32(kUserAge, user.age);
    w.u32(kUserSex, user.sex);
    w.u32(kUserExperience, user.experience);
    w.text16(kUserLocation, user.location, 64);
    w.u64(kUserPopularity, user.popularity);
    w.u64(kUserCharm, user.charm);
    w.text8(kUserPictureExt, user.pictureExtension, 8);
    w.u32(kUserPictureId, user.pictureId);
    if (user.userId == m_session.userId && m_session.state == Session::SignedIn) {
        // Only the own record carries the session's cookie and the gate addresses.
        w.u64(kUserCookieVer, m_session.cookieVersion);
        const int cookieLength = qMin(m_session.cookie.size(), UserRecord::kCookieMax);
        w.u32(kUserCookieLen, uint32_t(cookieLength));
        w.bytes(kUserCookie, m_session.cookie.constData(), cookieLength);
        w.text8(kUserGateHost1, m_world.gateHosts[0], 16);
        w.text8(kUserGateHost2, m_world.gateHosts[1], 16);
        w.u16(kUserGatePort1, m_world.gatePorts[0]);
        w.u16(kUserGatePort2, m_world.gatePorts[1]);
    }
}

uint32_t SimEngine::membersLocked(const SimZone &zone) const
{
    // The zone's listed number, or those present in it now when that is more.
    uint32_t present = 0;
    if (m_session.room.zoneId == zone.zoneId) {
        for (const auto &users : m_session.room.groupUsers)
            present += uint32_t(users.size());
    }
    return qMax(zone.members, present);
}

void SimEngine::fillZone(ChannelInfo *record, const SimZone &zone) const
{
    std::memset(record, 0, sizeof(ChannelInfo));
    ByteWriter w(record, int(sizeof(ChannelInfo)));
    w.u32(kZoneId, zone.zoneId);
    w.text16(kZoneName, zone.name, 128);
    w.u32(kZoneServerId, m_session.knownServers.value(zone.zoneId, 0));
    w.u32(kZoneMode, zone.mode);
    w.u32(kZoneRole, m_session.state == Session::SignedIn ? zone.identityOf(m_session.userId) : 0);
    w.text16(kZoneDescription, zone.description, 256);
    w.text16(kZonePictureExt, zone.pictureExtension, 6);
    w.text16(kZoneCardFormat, zone.cardFormat, 128);
    w.text16(kZoneWelcome, zone.welcome, 256);
    w.u32(kZoneMembers, membersLocked(zone));
    w.u64(kZoneExperience, zone.experience);
}

void SimEngine::fillGroup(GroupRecord *record, const SimZone &zone, const SimGroup &group) const
{
    std::memset(record, 0, sizeof(GroupRecord));
    ByteWriter w(record, int(sizeof(GroupRecord)));
    w.u32(kGroupZoneId, zone.zoneId);
    w.u64(kGroupId, group.groupId);
    w.u64(kGroupParent, group.parentId);
    w.text16(kGroupName, group.name, 64);
    w.u32(kGroupAppMode, group.appMode);
    uint32_t flags = 0;
    if (group.membersOnly)
        flags |= 4;
    if (zone.defaultGroup() == &group)
        flags |= 8;
    if (!group.password.isEmpty())
        flags |= 16;
    if (group.userLimit != 0)
        flags |= 32;
    w.u32(kGroupFlags, flags);
    w.u32(kGroupMicTime, group.micTime);
    w.u32(kGroupUserLimit, group.userLimit);
}

void SimEngine::fillRoomUser(UserRoomInfo *record, uint64_t userId, uint64_t groupId) const
{
    std::memset(record, 0, sizeof(UserRoomInfo));
    const SimUser *user = m_world.user(userId);
    if (!user)
        return;
    const Room &room = m_session.room;
    ByteWriter w(record, int(sizeof(UserRoomInfo)));
    w.u32(kRoomUserZone, room.zoneId);
    w.u64(kRoomUserGroup, groupId);
    w.text16(kRoomUserSignature, user->signature, 32);
    w.u64(kRoomUserId, userId);
    w.text16(kRoomUserNickname, user->nickname, 32);
    w.u32(kRoomUserIdentity, identityIn(room.zoneId, userId));
    w.u32(kRoomUserRights, room.rights.value(userId, 0));
    w.u32(kRoomUserGender, user->sex == 1 ? 1 : 0);
    w.u32(kRoomUserLevel, user->level);
    w.u64(kRoomUserFlowers, user->flowers);
    w.u32(kRoomUserPicture, user->pictureId);
    w.text16(kRoomUserLocation, user->location, 64);
}

} // namespace zelsim
