// The engine records the simulated engine fills, field by field at their byte offsets.
#include "engine/sim/SimEngine.h"

#include <cstring>

namespace zelsim {

// Null while nobody is signed in, and also when the world holds no user of the session's id, so a
// caller tests the pointer before using it. It takes no lock itself.
const SimUser *SimEngine::me() const
{
    return m_session.state == Session::SignedIn ? m_world.user(m_session.userId) : nullptr;
}

// A zone the world does not know gives 0, the same value releaseMemberZone() takes for somebody
// who is no member, so a caller need not look the zone up first.
uint32_t SimEngine::identityIn(uint32_t zoneId, uint64_t userId) const
{
    const SimZone *zone = m_world.zone(zoneId);
    return zone ? zone->identityOf(userId) : 0;
}

void SimEngine::fillUser(UserRecord *record, const SimUser &user) const
{
    // Fields skipped below, such as the cookie and gate addresses in another user's record, then
    // read as zero instead of whatever the caller's memory held before.
    std::memset(record, 0, sizeof(UserRecord));
    using R = UserRecord;
    ByteWriter w(record, int(sizeof(UserRecord)));
    w.u64(R::kUserIdOffset, user.userId);
    w.text16Field(R::kAccountOffset, user.account, R::kAccountUnits);
    w.text16Field(R::kNicknameOffset, user.nickname, R::kNicknameUnits);
    w.text16Field(R::kSignatureOffset, user.signature, R::kSignatureUnits);
    w.text8(R::kBirthDateOffset, user.birthDate, R::kBirthDateBytes);
    w.u32(R::kAgeOffset, user.age);
    w.u32(R::kSexOffset, user.sex);
    w.u32(R::kExperienceOffset, user.experience);
    w.text16Field(R::kLocationOffset, user.location, R::kLocationUnits);
    w.u64(R::kPopularityOffset, user.popularity);
    w.u64(R::kCharmOffset, user.charm);
    w.text8(R::kPictureExtOffset, user.pictureExtension, R::kPictureExtBytes);
    w.u32(R::kPictureIdOffset, user.pictureId);
    // The id alone is not enough: the session must be signed in as well, or its cookie would be
    // written for a session that no longer stands.
    if (user.userId == m_session.userId && m_session.state == Session::SignedIn) {
        // Only the own record carries the session's cookie and the gate addresses.
        w.u64(R::kCookieVersionOffset, m_session.cookieVersion);
        w.u32(R::kCookieLengthOffset, uint32_t(m_session.cookie.size()));
        w.bytes(R::kCookieOffset, m_session.cookie.constData(), qMin(m_session.cookie.size(), R::kCookieMax));
        w.text8(R::kGateHost1Offset, m_world.gateHosts[0], R::kGateHostBytes);
        w.text8(R::kGateHost2Offset, m_world.gateHosts[1], R::kGateHostBytes);
        w.u16(R::kGatePort1Offset, m_world.gatePorts[0]);
        w.u16(R::kGatePort2Offset, m_world.gatePorts[1]);
    }
}

// Reads the session and takes no lock, so fillZone() can call it while its own caller holds the
// mutex. With 50 listed and 3 present it gives 50; with 2 listed and groups of 2 and 3 users
// present it gives 5.
uint32_t SimEngine::membersLocked(const SimZone &zone) const
{
    // The zone's listed number, or those present in it now when that is more.
    uint32_t present = 0;
    // Who is present is known just for the room the session is in. For another zone the count
    // stays 0 and the listed number stands.
    if (m_session.room.zoneId == zone.zoneId) {
        for (const auto &users : m_session.room.groupUsers)
            present += uint32_t(users.size());
    }
    return qMax(zone.members, present);
}

void SimEngine::fillZone(ChannelInfo *record, const SimZone &zone) const
{
    std::memset(record, 0, sizeof(ChannelInfo));
    using R = ChannelInfo;
    ByteWriter w(record, int(sizeof(ChannelInfo)));
    w.u32(R::kZoneIdOffset, zone.zoneId);
    w.text16Field(R::kNameOffset, zone.name, R::kNameUnits);
    // 0 when the session knows no server for this zone.
    w.u32(R::kServerIdOffset, m_session.knownServers.value(zone.zoneId, 0));
    w.u32(R::kModeOffset, zone.mode);
    // The role is the signed-in user's own in this zone; without a sign-in there is nobody to look
    // up, so it is 0.
    w.u32(R::kRoleOffset, m_session.state == Session::SignedIn ? zone.identityOf(m_session.userId) : 0);
    w.text16Field(R::kDescriptionOffset, zone.description, R::kDescriptionUnits);
    w.text16Field(R::kPictureExtOffset, zone.pictureExtension, R::kPictureExtUnits);
    w.text16Field(R::kCardFormatOffset, zone.cardFormat, R::kCardFormatUnits);
    w.text16Field(R::kWelcomeOffset, zone.welcome, R::kWelcomeUnits);
    w.u32(R::kMembersOffset, membersLocked(zone));
    w.u64(R::kExperienceOffset, zone.experience);
}

void SimEngine::fillGroup(GroupRecord *record, const SimZone &zone, const SimGroup &group) const
{
    std::memset(record, 0, sizeof(GroupRecord));
    using R = GroupRecord;
    ByteWriter w(record, int(sizeof(GroupRecord)));
    w.u32(R::kZoneIdOffset, zone.zoneId);
    w.u64(R::kGroupIdOffset, group.groupId);
    w.u64(R::kParentIdOffset, group.parentId);
    w.text16Field(R::kNameOffset, group.name, R::kNameUnits);
    w.u32(R::kAppModeOffset, group.appMode);
    // The bits are gathered first and written as one word, since the record holds them in a single
    // field.
    uint32_t flags = 0;
    if (group.membersOnly)
        flags |= R::kFlagMembersOnly;
    // Compared by address, so the caller must pass the zone's own group object. A copy with the
    // same id would not get the flag.
    if (zone.defaultGroup() == &group)
        flags |= R::kFlagDefaultGroup;
    // The record tells that a password is set, not what it is.
    if (!group.password.isEmpty())
        flags |= R::kFlagPassword;
    if (group.userLimitOn)
        flags |= R::kFlagUserLimit;
    w.u32(R::kFlagsOffset, flags);
    w.u32(R::kMicTimeOffset, group.micTime);
    w.u32(R::kUserLimitOffset, group.userLimit);
    // The rules lie one after another as 32-bit words: rule 0 at the offset itself, rule 2 eight
    // bytes after it.
    for (size_t i = 0; i < group.chatRules.size(); ++i)
        w.u32(R::kChatRulesOffset + 4 * int(i), group.chatRules[i]);
}

// Takes the world and the room from the engine; the overload below does the work.
void SimEngine::fillRoomUser(UserRoomInfo *record, uint64_t userId, uint64_t groupId) const
{
    fillRoomUser(record, m_world, m_session.room, userId, groupId);
}

// Works from the world and room it is given and touches no session, so it can describe a room
// other than the engine's current one.
void SimEngine::fillRoomUser(
    UserRoomInfo *record, const SimWorld &world, const Room &room, uint64_t userId, uint64_t groupId)
{
    // Cleared before the user is looked up, so an unknown user leaves a record of zeros, with user
    // id 0, rather than old contents.
    std::memset(record, 0, sizeof(UserRoomInfo));
    const SimUser *user = world.user(userId);
    if (!user)
        return;
    using R = UserRoomInfo;
    ByteWriter w(record, int(sizeof(UserRoomInfo)));
    w.u32(R::kZoneIdOffset, room.zoneId);
    w.u64(R::kGroupIdOffset, groupId);
    w.text16Field(R::kSignatureOffset, user->signature, R::kSignatureUnits);
    w.u64(R::kUserIdOffset, userId);
    w.text16Field(R::kNicknameOffset, user->nickname, R::kNicknameUnits);
    const SimZone *zone = world.zone(room.zoneId);
    w.u32(R::kIdentityOffset, zone ? zone->identityOf(userId) : 0);
    // The text bar is kept with the zone, the other rights with the room. The client sees both in
    // one word, so they are joined bit by bit.
    const uint32_t barred = zone && zone->textBarred.contains(userId) ? UserRoomInfo::kRightTextBarred : 0;
    w.u32(R::kRightsOffset, room.rights.value(userId, 0) | barred);
    // Just 1 is passed on as it is; a stored 0, 2 or anything else becomes 0.
    w.u32(R::kGenderOffset, user->sex == 1 ? 1 : 0);
    w.u32(R::kLevelOffset, user->level);
    w.u64(R::kFlowersOffset, user->flowers);
    const SimGroup *group = zone ? zone->group(groupId) : nullptr;
    // Belongs to the group asked about: a user live in one group gets 0 in the record of another.
    w.u64(R::kLivePermissionOffset, group && group->liveUsers.contains(userId) ? 1 : 0);
    w.u32(R::kPictureIdOffset, user->pictureId);
    w.text16Field(R::kLocationOffset, user->location, R::kLocationUnits);
}

} // namespace zelsim
