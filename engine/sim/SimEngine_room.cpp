// The room: the current zone's records, moving between groups, rights and punishments, the word filter.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include <cstring>
#include <memory>

namespace zelsim {

namespace {

// Kinds of a punishment, as the user-right notice reports them.
enum PunishKind {
    // punishUser checks its kind against the first and last value here, so the values must stay
    // contiguous, with KickFromGroup lowest and BlackListAddress highest. A kind added past the
    // end is refused until that check is widened.
    KickFromGroup = 1,
    BlackListUser = 2,
    KickFromZone = 3,
    BarSpeech = 4,
    AllowSpeech = 5,
    BarText = 6,
    AllowText = 7,
    BlackListAddress = 8,
};

// Separate bits of a user's entry in room.rights: lifting the speech bar leaves a text bar in
// place, and the other way round.
constexpr uint32_t kSpeechBarred = UserRoomInfo::kRightSpeechBarred;
constexpr uint32_t kTextBarred = UserRoomInfo::kRightTextBarred;
// A timed turn ends at most a day after it began, so its end stays within a timer's milliseconds.
constexpr uint32_t kLongestMicTime = 86400;

} // namespace

// The caller holds m_mutex. A result of 0 means the user is in no group of the room, and callers
// such as removeUserLocked and punishUser rely on that to tell an absent user.
uint64_t SimEngine::groupOfLocked(uint64_t userId) const
{
    return m_session.room.memberGroup.value(userId, 0);
}

// Returns false, with the record untouched, for a null record or when no zone is current.
bool SimEngine::curRoomInfo(CurRoomInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    if (!record || !zone)
        return false;
    // Cleared first because only some of the fields are written below; whatever is not written
    // reads as zero instead of the caller's old bytes.
    std::memset(record, 0, sizeof(CurRoomInfo));
    ByteWriter w(record, int(sizeof(CurRoomInfo)));
    w.u32(CurRoomInfo::kZoneIdOffset, zone->zoneId);
    w.text16Field(CurRoomInfo::kNameOffset, zone->name, CurRoomInfo::kNameUnits);
    w.text16Field(CurRoomInfo::kEntryTextOffset, zone->entryText, CurRoomInfo::kEntryTextUnits);
    w.u64(CurRoomInfo::kGroupIdOffset, room.groupId);
    w.u32(CurRoomInfo::kGroupCountOffset, uint32_t(zone->groups.size()));
    return true;
}

// Looks the group up across the whole world, so it also answers for groups outside the current
// room. The zone's group pointer is used without a test, which rests on zoneOfGroup returning only
// a zone that holds that group.
bool SimEngine::groupInfo(uint64_t groupId, GroupRecord *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimZone *zone = m_world.zoneOfGroup(groupId);
    if (!record || !zone)
        return false;
    fillGroup(record, *zone, *zone->group(groupId));
    return true;
}

// Writes at most count records and does not report how many. With room for 10 and a zone of 3
// groups, the first 3 are filled and the other 7 keep what they held.
bool SimEngine::groupList(uint32_t count, GroupRecord *records)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimZone *zone = m_world.zone(m_session.room.zoneId);
    if (!records || !zone || count == 0)
        return false;
    const uint32_t filled = qMin(count, uint32_t(zone->groups.size()));
    for (uint32_t i = 0; i < filled; ++i)
        fillGroup(records + i, *zone, zone->groups.at(int(i)));
    return true;
}

// Counts the user's own group, the same list groupUserList reads. The lock is released between the
// two calls, so the number may have changed by then, and groupUserList limits itself to the
// caller's count.
uint32_t SimEngine::groupUserCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    return room.zoneId ? uint32_t(room.groupUsers.value(room.groupId).size()) : 0;
}

bool SimEngine::groupUserInfo(uint64_t userId, UserRoomInfo *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    if (!record || room.zoneId == 0 || groupOfLocked(userId) != room.groupId)
        return false;
    fillRoomUser(record, userId, room.groupId);
    return true;
}

// Gives the members of the own group, either copied from the records writeGroupListAhead prepared
// or written one by one here. Both ways fill the smaller of count and the number of members.
bool SimEngine::groupUserList(uint32_t count, UserRoomInfo *records)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    if (!records || room.zoneId == 0 || count == 0)
        return false;
    const QList<uint64_t> users = room.groupUsers.value(room.groupId);
    const uint32_t filled = qMin(count, uint32_t(users.size()));
    // The prepared block is used only while everything it was written from is unchanged; otherwise
    // the records are written afresh under the lock.
    if (m_listAhead && groupListAheadHolds() && m_listAhead->count == size_t(users.size())) {
        std::memcpy(records, m_listAhead->records(), filled * sizeof(UserRoomInfo));
        ++m_listsTakenAhead;
    } else {
        for (uint32_t i = 0; i < filled; ++i)
            fillRoomUser(records + i, users.at(int(i)), room.groupId);
    }
    // Its memory is given back on the worker thread, not the caller's.
    if (m_listAhead) {
        // The prepared list is given up after one call, whether it was used or found stale. Later
        // calls write their own records until writeGroupListAhead runs again. A shared pointer is
        // used because a lambda holding a unique one could not be copied.
        std::shared_ptr<GroupListAhead> used(std::move(m_listAhead));
        m_worker.post(
            Owner::ClientApp, 0, [used]() mutable { used.reset(); }, true);
    }
    return true;
}

// Works in three steps so that a large group does not hold the mutex while its records are
// written: copy the state under the lock, write from the copies without it, then lock again and
// keep the result only if nothing changed meanwhile.
void SimEngine::writeGroupListAhead()
{
    auto ahead = std::make_unique<GroupListAhead>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Dropped before the early returns, so a group that is too small or a failed allocation
        // leaves no old list behind, and groupUserList falls back to writing the records itself.
        m_listAhead.reset();
        const Room &room = m_session.room;
        if (room.zoneId == 0 || room.groupUsers.value(room.groupId).size() < kListAheadUsers)
            return;
        // Copies that share the engine's data until the engine changes it.
        ahead->world = m_world;
        ahead->room = room;
    }
    // Written without the lock, from the copies alone.
    const Room &room = ahead->room;
    const QList<uint64_t> users = room.groupUsers.value(room.groupId);
    ahead->block = MappedBlock(size_t(users.size()) * sizeof(UserRoomInfo));
    if (ahead->block.isNull())
        return;
    ahead->count = size_t(users.size());
    UserRoomInfo *records = ahead->records();
    for (int i = 0; i < users.size(); ++i)
        fillRoomUser(records + i, ahead->world, room, users.at(i), room.groupId);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored before it is checked, because groupListAheadHolds reads m_listAhead. The lock covers
    // both steps, so no caller sees a list that fails the check.
    m_listAhead = std::move(ahead);
    if (!groupListAheadHolds())
        m_listAhead.reset();
}

// Needs m_mutex held and m_listAhead set. It compares whether containers still share their data,
// not their contents, so it costs the same for any number of users. A change that is later undone
// still counts as a change, which costs only a rewrite.
bool SimEngine::groupListAheadHolds() const
{
    // Whatever a record is written from: the room's members and rights, the world's users and zones (with their
    // identities, barred users, groups and live permissions). A change detaches the engine's container from the
    // copy.
    const GroupListAhead &ahead = *m_listAhead;
    const Room &room = m_session.room;
    return ahead.room.zoneId == room.zoneId && ahead.room.groupId == room.groupId
        && ahead.room.groupUsers.isSharedWith(room.groupUsers) && ahead.room.rights.isSharedWith(room.rights)
        && ahead.world.users.isSharedWith(m_world.users) && ahead.world.userAt.isSharedWith(m_world.userAt)
        && ahead.world.zones.isSharedWith(m_world.zones) && ahead.world.zoneAt.isSharedWith(m_world.zoneAt);
}

// Returns true in every case; the outcome reaches the client through the answer. All checks come
// before the first change, so a refused move leaves the room as it was.
bool SimEngine::enterGroup(uint64_t groupId, const QByteArray &password, bool passwordGiven)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(groupId) : nullptr;
    const uint64_t myId = m_session.userId;
    // An identity above 4 passes the password and the user limit below, but not the checks on the
    // zone, the group or being there already.
    const bool manager = zone && zone->identityOf(myId) > 4;

    // The first failing check decides the code. The zone comes first because without one the group
    // is null too and would be reported as a wrong group. A limit of 0 means none even when
    // switched on; with a limit of 50, a group of 50 refuses the next user.
    int32_t result = 0;
    if (!zone || m_session.state != Session::SignedIn)
        result = GATE_OPERATE_ERROR;
    else if (!group)
        result = GATE_DST_GROUP_ERROR;
    else if (groupId == room.groupId)
        result = GATE_DST_IS_SRC;
    else if (!manager && !group->password.isEmpty() && (!passwordGiven || password != group->password.toUtf8()))
        result = GATE_ERROR_ENTER_NEED_PASS_WORD;
    else if (!manager && group->userLimitOn && group->userLimit != 0
        && uint32_t(room.groupUsers.value(groupId).size()) >= group->userLimit)
        result = GATE_ERROR_GROUP_FULL;

    const SimNotice changed = changeGroupAnswer(result, myId);
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { changed }, loginGuard());
        return true;
    }

    // Leaving the old group takes the user off its microphone and out of its queue.
    QList<SimNotice> notices { changed };
    // Kept before room.groupId is overwritten, as the stop notices and the change notice must name
    // the group being left.
    const uint64_t oldGroup = room.groupId;
    if (room.speaker == myId) {
        room.speaker = 0;
        notices.append(stopSpeakNotice(room.zoneId, myId, oldGroup));
        notices.append(voiceNotice(false, room.zoneId, oldGroup, myId));
    }
    room.addMember(myId, groupId);
    room.groupId = groupId;
    // Queue, speaker and ticks describe the current group only, so nothing of them may carry over
    // to the new one.
    room.micQueue.clear();
    room.speaker = 0;
    room.speakTicks = 0;
    // A new group has its own live room; what was pending for the old one is dropped, and its anchor goes on
    // stage again for the user who comes in, as at a first entry.
    room.liveAnchor = 0;
    room.videoPaused = false;
    // Raised before roomGuard is taken below, so the guard belongs to the new group. Timers from
    // nextSpeakerLocked carry the epoch they were started in, so a turn timed in the old group
    // brings an older number to micTimeOver.
    ++m_roomEpoch;

    notices << changeGroupNotice(room.zoneId, oldGroup, myId, groupId) << enterGroupNotice(room.zoneId, myId, groupId)
            << groupUsersNotice(room.zoneId, groupId, uint32_t(room.groupUsers.value(groupId).size()));
    notices << micModeNoticesLocked();
    notices.append(groupQueueNoticesLocked(*group));
    notices.append(stageNotices(*group));
    startLiveRoomLocked();
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

// Any other mode gives an empty list, so the caller can append the result without a test.
QList<SimNotice> SimEngine::stageNotices(const SimGroup &group)
{
    // The cookie itself is in the user's record; the notice only says it is there.
    constexpr uint32_t kStageAppMode = 6;
    if (group.appMode != kStageAppMode)
        return {};
    return { SimNotice(C_COOKIE_NOTIFY, 0) };
}

// The caller holds m_mutex and sends the returned notices after releasing it. A user in no group
// changes nothing and gives an empty list. A user in another group of the room is removed without
// notices.
QList<SimNotice> SimEngine::removeUserLocked(uint64_t userId)
{
    Room &room = m_session.room;
    QList<SimNotice> notices;
    // Read before removeMember, after which the lookup would no longer give the group.
    const uint64_t groupId = groupOfLocked(userId);
    if (groupId == 0)
        return notices;
    room.removeMember(userId);
    room.rights.remove(userId);
    if (groupId != room.groupId)
        return notices;
    if (room.speaker == userId) {
        notices.append(stopSpeakNotice(room.zoneId, userId, groupId));
        notices.append(voiceNotice(false, room.zoneId, groupId, userId));
        room.speaker = 0;
        room.speakTicks = 0;
    }
    const bool queued = room.micQueue.removeAll(userId) > 0;
    notices.append(userLeaveNotice(room.zoneId, groupId, userId));
    if (queued)
        notices.append(micQueueNotice());
    // Called whether or not the speaker left, since it does nothing while someone holds the
    // microphone. If A speaks with B and C waiting and A leaves, the speaker is cleared above and
    // B's turn starts here.
    notices.append(nextSpeakerLocked());
    return notices;
}

// Starts a turn only when the microphone is free and somebody waits. The new speaker is read from
// the head of the queue but not taken out, so he stays first in it during his turn.
QList<SimNotice> SimEngine::nextSpeakerLocked()
{
    Room &room = m_session.room;
    QList<SimNotice> notices;
    if (room.speaker != 0 || room.micQueue.isEmpty())
        return notices;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(room.groupId) : nullptr;
    room.speaker = room.micQueue.first();
    room.speakTicks = 0;
    const uint64_t turn = ++room.turn;
    // Zero means a turn without a time limit, which is also the result when the group is not
    // found. A setting of 100000 seconds is cut to 86400, or 86,400,000 milliseconds, which fits
    // the int passed to the timer.
    const uint32_t micTime = group ? qMin(group->micTime, kLongestMicTime) : 0;
    notices.append(startSpeakNotice(room.zoneId, room.speaker, room.groupId, 1, int32_t(micTime)));
    notices.append(voiceNotice(true, room.zoneId, room.groupId, room.speaker));
    if (micTime > 0) {
        // The timer cannot be called back once posted, so it takes the epoch and turn number of
        // its start along, and micTimeOver can tell this turn from a later one.
        const uint64_t epoch = m_roomEpoch.load();
        m_worker.post(
            Owner::ClientApp, int(micTime) * 1000, [this, epoch, turn] { micTimeOver(epoch, turn); }, true);
    }
    return notices;
}

SimNotice SimEngine::micQueueNotice() const
{
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return zelsim::micQueueNotice(m_session.room.micQueue);
}

bool SimEngine::punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
    uint32_t seconds, const QByteArray &reason)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const uint64_t myId = m_session.userId;
    // Taken before anything changes: it is 0 for a user outside the room, and the kick out of a
    // group still needs it after the user has been removed.
    const uint64_t targetGroup = groupOfLocked(targetId);

    int32_t result = 0;
    if (!zone || zoneId != room.zoneId || m_session.state != Session::SignedIn)
        result = GATE_OPERATE_ERROR;
    else if (kind < KickFromGroup || kind > BlackListAddress)
        result = GATE_OPERATE_ERROR;
    else if (targetGroup == 0 || targetId == myId)
        result = GATE_USER_NOT_IN_GROUP;
    else
        // Bars and a kick out of the group are a group manager's in his own group; the black list and a kick
        // out of the zone are the room managers'. Either way only someone of lower rank.
        result = rightResultLocked(
            kind == KickFromZone || kind == BlackListUser || kind == BlackListAddress ? Right::Zone : Right::Group,
            operatorId, targetGroup, targetId);

    // A refusal repeats the caller's own zone and group ids, while the notice of a success carries
    // the group the target is really in.
    if (result != 0) {
        const SimNotice refused = operateRefusal(result, zoneId, groupId, targetId);
        lock.unlock();
        answer(Owner::ClientApp, { refused }, roomGuard());
        return true;
    }

    const SimUser *target = m_world.user(targetId);
    UserRightFields right;
    right.zoneId = room.zoneId;
    right.groupId = targetGroup;
    right.operatorId = myId;
    right.targetId = targetId;
    right.targetName = target ? target->nickname : QString();
    right.kind = uint8_t(kind);
    right.seconds = seconds;
    right.reason = reason;
    // First in the list, so the room hears of the punishment before the leave or change of group
    // it causes.
    QList<SimNotice> notices { userRightNotice(right) };
    switch (kind) {
    case BarSpeech:
        // A user without an entry starts from zero, so only this bit becomes set. Writing to
        // room.rights also detaches it from the prepared list's copy, which makes that list stale.
        room.rights[targetId] |= kSpeechBarred;
        break;
    case AllowSpeech:
        room.rights[targetId] &= ~kSpeechBarred;
        break;
    case BarText:
        room.rights[targetId] |= kTextBarred;
        break;
    case AllowText:
        room.rights[targetId] &= ~kTextBarred;
        break;
    case BlackListUser:
    case BlackListAddress:
        m_session.blackList.insert(qMakePair(room.zoneId, targetId));
        notices.append(removeUserLocked(targetId));
        break;
    case KickFromZone:
        notices.append(removeUserLocked(targetId));
        break;
    case KickFromGroup:
    default: {
        // Out of the group into the zone's default group; out of the zone when that is where the user is.
        const SimGroup *fallback = zone->defaultGroup();
        // With default group 10, a user in group 20 moves to 10, and a user already in 10 leaves
        // the zone.
        if (!fallback || fallback->groupId == targetGroup) {
            notices.append(removeUserLocked(targetId));
        } else {
            // Removal comes first to end the user's turn, queue place and rights in the old group;
            // addMember then puts him into the default group.
            notices.append(removeUserLocked(targetId));
            room.addMember(targetId, fallback->groupId);
            notices.append(changeGroupNotice(room.zoneId, targetGroup, targetId, fallback->groupId));
        }
        break;
    }
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::isIgnored(uint64_t userId, bool text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (text ? m_session.ignoredText : m_session.ignoredSpeak).contains(userId);
}

void SimEngine::setIgnored(uint64_t userId, bool text, bool ignored)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSet<uint64_t> &set = text ? m_session.ignoredText : m_session.ignoredSpeak;
    if (ignored)
        set.insert(userId);
    else
        set.remove(userId);
}

// Works in the caller's buffer. Each unit of a found word becomes one star, so the text keeps its
// length and needs no more room.
void SimEngine::filterText(char16_t *text, int units)
{
    if (!text || units <= 0)
        return;
    // The text ends at its zero, or at the buffer's last unit, which then becomes the zero.
    int length = 0;
    // Stops one short of the buffer to leave a place for the zero: with 5 units and no zero among
    // them, length is 4 and text[4] is overwritten.
    while (length < units - 1 && text[length] != 0)
        ++length;
    text[length] = 0;
    QStringList words;
    {
        // Only the copy of the word list needs the lock; the search runs without it.
        std::lock_guard<std::mutex> lock(m_mutex);
        words = m_world.filteredWords;
    }
    QString content = QString::fromUtf16(text, length);
    bool changed = false;
    for (const QString &word : words) {
        int from = 0;
        // Case is ignored, and the search resumes behind the stars just written, so matches do not
        // overlap: the word "aa" turns "aaa" into "**a".
        while ((from = content.indexOf(word, from, Qt::CaseInsensitive)) >= 0) {
            for (int i = 0; i < word.size(); ++i)
                content[from + i] = QLatin1Char('*');
            from += word.size();
            changed = true;
        }
    }
    if (changed)
        std::memcpy(text, content.utf16(), size_t(length) * sizeof(char16_t));
}

} // namespace zelsim
