// Chat in the user's group, room broadcasts, identity changes, mic-mode changes, new groups, and the world's
// chat script that plays in a group after each entry.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/sim/SimNotices.h"

#include "platform/files/StorePicture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace zelsim {

namespace {

constexpr uint32_t kTextBarred = UserRoomInfo::kRightTextBarred;
constexpr uint32_t kScriptColour = 0x00545342; // the first palette colour as 0x00BBGGRR

uint32_t tickNow()
{
    // The cast keeps the lower 32 bits of the milliseconds, so the value wraps after about 49.7
    // days. It can stamp a message but does not give a date.
    return uint32_t(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// False means that the message does not fit the session or the room. True does not promise
// delivery, since a barred user's message also ends with true.
bool SimEngine::sendChat(uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    if (!record || m_session.state != Session::SignedIn || room.zoneId == 0 || zoneId != room.zoneId)
        return false;
    // The user's own group id means group chat; any other target is taken as the id of a user.
    if (target != room.groupId) {
        // A private message goes to a user of the room only, and to nobody else.
        const SimUser *peer = m_world.user(target);
        if (!peer || target == m_session.userId || groupOfLocked(target) == 0)
            return false;
        // A peer without prepared replies stays silent. The reply is due one script pace later and
        // carries the room epoch, so it is dropped if the user has changed rooms by then.
        if (!peer->privateReplies.isEmpty()) {
            const uint64_t epoch = m_roomEpoch.load();
            m_worker.post(
                Owner::ClientApp, m_world.chatScriptPaceMs, [this, epoch, target] { privateReply(epoch, target); },
                true);
        }
        return true;
    }
    // A user barred from typing sends nothing, and nobody hears of it.
    const SimZone *zone = m_world.zone(room.zoneId);
    // Either source is enough to bar the user: the rights kept for the room or the zone's own
    // list.
    if ((room.rights.value(m_session.userId) & kTextBarred) || (zone && zone->textBarred.contains(m_session.userId)))
        return true;
    // The sender's message comes back to the client as a notice, stamped with the zone, the group
    // and the current time.
    const SimNotice notice = chatRecordNotice(*record, room.zoneId, room.groupId, tickNow());
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { notice }, guard);
    return true;
}

// Reads the sender id at byte 4, the number of text units at byte 16 and the text after the
// header, two bytes a unit. Both outputs are written only after all checks have passed, so on
// false they are unchanged.
bool SimEngine::decodeRoomBroadcast(const QByteArray &raw, UserRoomInfo *sender, std::u16string *text)
{
    if (!sender || !text || raw.size() < kBroadcastHeader || std::memcmp(raw.constData(), kBroadcastMagic, 4) != 0)
        return false;
    const NoticeReader reader(raw.constData(), raw.size());
    const uint32_t units = reader.value<uint32_t>(16);
    // The upper bound is tested first, so that the cast and the doubling work on a small number.
    // The size must then fit exactly: 5 units need the header plus 10 bytes, no more and no less.
    if (units > uint32_t(kBroadcastMaxUnits) || raw.size() != kBroadcastHeader + 2 * int(units))
        return false;
    const uint64_t senderId = reader.value<uint64_t>(4);
    std::u16string decoded;
    decoded.reserve(units);
    for (uint32_t i = 0; i < units; ++i)
        decoded.push_back(char16_t(reader.value<uint16_t>(kBroadcastHeader + 2 * int(i))));
    std::lock_guard<std::mutex> lock(m_mutex);
    // A sender who is no longer in the room is still filled in, with group 0.
    fillRoomUser(sender, senderId, groupOfLocked(senderId));
    *text = decoded;
    return true;
}

// True covers a refusal as well, which arrives as a broadcast answer; false means there is no
// signed-in user in a room.
bool SimEngine::sendBoardMessage(const QString &text, uint64_t target, int32_t count, const QByteArray &identities)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    if (m_session.state != Session::SignedIn || room.zoneId == 0)
        return false;
    const uint64_t myId = m_session.userId;
    const uint32_t myIdentity = identityIn(room.zoneId, myId);
    // Only managers above a group manager may broadcast.
    if (myIdentity <= 4) {
        lock.unlock();
        answer(Owner::ClientApp, { broadcastAnswer(GATE_NO_PERMISSIONS) }, roomGuard());
        return true;
    }
    QList<SimNotice> notices { broadcastAnswer(0) };
    // Target 0 is the own room, a group id that group; the listed identities (none listed: everybody) receive
    // it. The sender hears it back when he is among them.
    const bool reached = (target == 0 || target == room.zoneId || target == room.groupId)
        && (count <= 0 || identities.contains(char(uint8_t(myIdentity))));
    // Only the sign of count matters, and the list holds one byte for each identity. A sender of
    // identity 5 hears a broadcast to 3 and 5, but for one to 3 and 4 gets just the success
    // answer.
    if (reached)
        notices.append(roomBroadcastNotice(myId, room.zoneId, text));
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

// False means that the zone or the session does not fit and nothing is sent. Every other outcome
// returns true and is told by an answer.
bool SimEngine::setUserIdentity(
    uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    SimZone *zone = m_world.zoneToChange(room.zoneId);
    if (!zone || zoneId != room.zoneId || m_session.state != Session::SignedIn)
        return false;
    const uint64_t myId = m_session.userId;
    const uint32_t myIdentity = identityIn(room.zoneId, myId);
    const uint32_t old = identityIn(room.zoneId, targetId);
    int32_t result = 0;
    // The first failing test picks the code. By rank, an operator of identity 6 may turn a 5 into
    // a 4, but may neither touch another 6 nor grant 6. By number, a limit of 2 refuses as soon as
    // two users hold the identity.
    if (groupOfLocked(targetId) == 0)
        result = GATE_USER_NOT_IN_GROUP;
    else if (operatorId != myId || targetId == myId || myIdentity <= 4 || old >= myIdentity || identity >= myIdentity)
        // Only a manager changes identities, and only below his own.
        result = GATE_NO_PERMISSIONS;
    else if (zone->identityLimits.contains(identity)
        && uint32_t(std::count(zone->identities.cbegin(), zone->identities.cend(), identity))
            >= zone->identityLimits.value(identity))
        result = TOOMUCH_MEMBER;
    if (result != 0) {
        lock.unlock();
        answer(Owner::ClientApp, { alterIdentityAnswer(result) }, roomGuard());
        return true;
    }
    // Identity 0 is kept as a missing entry, so the users without one do not fill the table.
    if (identity == 0)
        zone->identities.remove(targetId);
    else
        zone->identities.insert(targetId, identity);
    // The old identity was read before the table changed, so the notice can carry both values.
    IdentityChangeFields change;
    change.zoneId = room.zoneId;
    change.groupId = scope;
    change.userId = targetId;
    change.oldIdentity = uint16_t(old);
    change.newIdentity = uint16_t(identity);
    change.operatorId = myId;
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { alterIdentityAnswer(0), identityChangedNotice(change) }, guard);
    return true;
}

// A mode outside 1 to 3, a foreign zone or another operator gives false without any notice. A lack
// of rights gives true and a refusal notice.
bool SimEngine::setMicMode(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t newMode)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimGroup *group = m_world.group(m_session.room.zoneId, groupId);
    if (!group || zoneId != m_session.room.zoneId || operatorId != m_session.userId || newMode < 1 || newMode > 3)
        return false;
    // The mode is a room manager's, or a group manager's in his own group.
    if (const int32_t refused = rightResultLocked(Right::Group, operatorId, groupId, 0)) {
        lock.unlock();
        answer(Owner::ClientApp, { micModeRefusal(refused) }, roomGuard());
        return true;
    }
    group->micMode = uint8_t(newMode);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { micModeNotice() }, guard);
    return true;
}

// A refused request returns true and is answered with the refusal code and zeros for the ids.
bool SimEngine::createGroup(const QString &name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId,
    int32_t groupType, const QString &password)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SimZone *zone = m_world.zoneToChange(m_session.room.zoneId);
    if (!zone || zoneId != zone->zoneId || m_session.state != Session::SignedIn)
        return false;
    const uint64_t myId = m_session.userId;
    // New groups are the room managers' (above a group manager).
    int32_t refusal = rightResultLocked(Right::Zone, myId, 0, 0);
    if (refusal == 0 && name.trimmed().isEmpty())
        refusal = GATE_OPERATE_ERROR;
    if (refusal != 0) {
        const SimNotice refused = createGroupNotice(refusal, 0, QString(), 0, 0);
        lock.unlock();
        answer(Owner::ClientApp, { refused }, roomGuard());
        return true;
    }
    // A new sub-group of the first group (a brother of the second when one is given), numbered after the
    // zone's groups.
    uint64_t groupId = uint64_t(zone->zoneId) * 1000;
    // The new id is one above the highest in the zone, but never below the zone id times 1000 plus
    // 1. Zone 7 without groups gives 7001; with a group 7005 it gives 7006.
    for (const SimGroup &existing : zone->groups)
        groupId = qMax(groupId, existing.groupId);
    ++groupId;
    SimGroup group;
    group.groupId = groupId;
    // A second group puts the new one directly under the zone, whatever the first group is.
    // Without it the first group becomes the parent, and with neither the zone does.
    group.parentId = secondGroupId != 0 ? zone->zoneId : (firstGroupId != 0 ? firstGroupId : zone->zoneId);
    group.name = name;
    group.password = password;
    // A negative type leaves the group's default mode.
    if (groupType >= 0)
        group.appMode = uint32_t(groupType);
    // Listed after the last group under the same parent (0 when it has none yet).
    uint64_t after = 0;
    for (const SimGroup &existing : zone->groups) {
        if (existing.parentId == group.parentId && existing.groupId != zone->zoneId)
            after = existing.groupId;
    }
    // Appended only after the search above; otherwise the new group would be found as its own
    // predecessor.
    zone->groups.append(group);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { createGroupNotice(0, groupId, name, myId, after) }, guard);
    return true;
}

// The caller holds m_mutex. The receiver is the signed-in user, and a sender unknown to the world
// gets an empty name.
SimNotice SimEngine::privateNoticeLocked(uint64_t fromId, const QString &text) const
{
    const SimUser *user = m_world.user(fromId);
    ChatFields chat;
    chat.senderName = user ? user->nickname : QString();
    chat.senderId = fromId;
    chat.receiverId = m_session.userId;
    chat.colour = kScriptColour;
    chat.time = tickNow();
    chat.text = text;
    chat.zoneId = m_session.room.zoneId;
    chat.groupId = groupOfLocked(fromId);
    return zelsim::chatNotice(chat);
}

void SimEngine::privateReply(uint64_t epoch, uint64_t fromId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const SimUser *user = m_world.user(fromId);
    // The user left, or the user left the room, before the answer was due.
    if (m_roomEpoch.load() != epoch || !user || user->privateReplies.isEmpty() || groupOfLocked(fromId) == 0)
        return;
    // Each sender has a turn of his own, starting at 0: three replies come as 0, 1, 2 and then 0
    // again. The remainder is also taken on reading, so a turn kept from a longer list stays in
    // range.
    int &turn = m_replyTurn[fromId];
    const QString text = user->privateReplies.at(turn % user->privateReplies.size());
    turn = (turn + 1) % user->privateReplies.size();
    const SimNotice notice = privateNoticeLocked(fromId, text);
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { notice }, guard);
}

// The notice goes out only once the picture lies in the client's folder; on false there is no
// notice.
bool SimEngine::reqUserImage(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const SimUser *user = m_world.user(userId);
    if (m_session.state != Session::SignedIn || !user)
        return false;
    const QString extension
        = user->pictureExtension.isEmpty() ? QStringLiteral("png") : QString::fromLatin1(user->pictureExtension);
    // The guard and the extension are taken under the lock, so the file work below runs without
    // holding up the engine.
    const Guard guard = loginGuard();
    lock.unlock();
    // The world's own data names the file, but only a plain extension is joined to a path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // An extension such as "../x" does not match, so the name cannot lead out of the picture
    // folder.
    if (!plain.match(extension).hasMatch())
        return false;
    const QString name = QString::number(userId) + QLatin1Char('.') + extension;
    const QString source = applicationDirectory() + QStringLiteral("/data/userimg/") + name;
    // The copy replaces the picture kept before only once it is whole, so a failed copy leaves the old one.
    if (!QFileInfo::exists(source) || !StorePicture::copy(source, pictureFolder() + QStringLiteral("/user/") + name))
        return false;
    answer(Owner::ClientApp, { userImageReadyNotice(userId) }, guard);
    return true;
}

// The caller holds m_mutex. The first step plays one pace after the entry, and the epoch ties the
// whole run to this stay in the room.
void SimEngine::startChatScriptLocked()
{
    if (m_world.chatScript.isEmpty() || m_session.room.zoneId == 0)
        return;
    const uint64_t epoch = m_roomEpoch.load();
    m_worker.post(
        Owner::ClientApp, m_world.chatScriptPaceMs, [this, epoch] { chatScriptStep(epoch, 0); }, true);
}

// Each call plays one step and posts the next, until no step is left for the user's group or the
// room epoch has changed.
void SimEngine::chatScriptStep(uint64_t epoch, int index)
{
    // A held script looks again a little later, at the same step.
    const QString hold = qEnvironmentVariable(kScriptHoldVariable);
    if (!hold.isEmpty() && QFileInfo::exists(hold)) {
        constexpr int kHoldPollMs = 100;
        m_worker.post(
            Owner::ClientApp, kHoldPollMs, [this, epoch, index] { chatScriptStep(epoch, index); }, true);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    const QList<SimChatScriptStep> &script = m_world.chatScript;
    // The steps of other groups are passed over.
    const auto nextHere = [&script, &room](int from) {
        // A step with group 0 plays in every group. For steps of groups 0, 12 and 0 and a user in
        // group 11, a search from index 1 returns 2.
        while (from < script.size() && script.at(from).groupId != 0 && script.at(from).groupId != room.groupId)
            ++from;
        return from;
    };
    const int at = nextHere(index);
    if (m_roomEpoch.load() != epoch || room.zoneId == 0 || at >= script.size())
        return;
    // A copy, because the step is still read after the mutex is released, when the world's script
    // may be replaced.
    const SimChatScriptStep step = script.at(at);
    const int pace = m_world.chatScriptPaceMs;
    const int next = nextHere(at + 1);
    const bool more = next < script.size();
    if (step.kind == SimChatScriptStep::Leave) {
        // The user is gone for the engine at once; the room hears of it a step later.
        QList<SimNotice> notices;
        // The signed-in user is never removed by the script, and a user outside his group is left
        // alone. The list then stays empty and the script simply goes on.
        if (step.from != m_session.userId && groupOfLocked(step.from) == room.groupId)
            notices = removeUserLocked(step.from);
        const Guard guard = roomGuard();
        lock.unlock();
        if (!notices.isEmpty()) {
            engineLog(QStringLiteral("user %1 left the group; the room is told in %2 ms").arg(step.from).arg(pace));
            answer(Owner::ClientApp, notices, guard, pace);
        }
        if (more)
            m_worker.post(
                Owner::ClientApp, pace, [this, epoch, next] { chatScriptStep(epoch, next); }, true);
        return;
    }
    // Code 0 is only a placeholder; each branch below puts a real notice in its place.
    SimNotice notice(0);
    if (step.kind == SimChatScriptStep::SignOut) {
        notice = resultAnswer(C_RELOGIN_NOTIFY, 0);
    } else if (step.kind == SimChatScriptStep::Broadcast) {
        notice = roomBroadcastNotice(step.from, room.zoneId, step.text);
    } else if (step.kind == SimChatScriptStep::Private) {
        notice = privateNoticeLocked(step.from, step.text);
    } else {
        // Every other kind is a message to the user's group, and a tip differs from plain chat
        // only in its kind field.
        const SimUser *user = m_world.user(step.from);
        ChatFields chat;
        chat.senderName = user ? user->nickname : QString();
        chat.senderId = step.from;
        chat.kind = step.kind == SimChatScriptStep::Tip ? ChatMsgInfoEx::kMsgKindTip : 0;
        chat.colour = kScriptColour;
        chat.time = tickNow();
        chat.text = step.text;
        chat.zoneId = room.zoneId;
        chat.groupId = room.groupId;
        notice = zelsim::chatNotice(chat);
    }
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, { notice }, guard);
    // Posted after the notice is handed over, so the script keeps its order and has one step
    // pending at a time.
    if (more)
        m_worker.post(
            Owner::ClientApp, pace, [this, epoch, next] { chatScriptStep(epoch, next); }, true);
}

} // namespace zelsim
