// The live room: simulated users enter and leave the user's group, queue for the microphone, speak in turn
// and chat, one event per pace of the world; a pace of 0 keeps the room still.
#include "engine/sim/SimEngine.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/sim/SimNotices.h"

#include <QDateTime>

#include <utility>

namespace zelsim {

namespace {

constexpr int kSpeakTicks = 3; // how many paces a speaker keeps the microphone
constexpr int kMaxGroupUsers = 40; // the live room fills a group no further
constexpr uint32_t kChatColour = 0x00545342; // the first palette colour as 0x00BBGGRR
constexpr uint32_t kTextBarred = UserRoomInfo::kRightTextBarred;
constexpr uint32_t kLiveAppMode = 2;

} // namespace

void SimEngine::startLiveRoomLocked()
{
    // A new room or group may have video of its own, and the world may have a chat script to play in it.
    startVideoLocked();
    startChatScriptLocked();
    const int pace = m_world.livePaceMs;
    if (pace <= 0 || m_session.room.zoneId == 0)
        return;
    const uint64_t epoch = m_roomEpoch.load();
    m_worker.post(
        Owner::ClientApp, pace, [this, epoch] { liveTick(epoch); }, true);
}

void SimEngine::liveTick(uint64_t epoch)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_roomEpoch.load() != epoch || m_session.room.zoneId == 0)
        return;
    const QList<SimNotice> notices = liveStepLocked();
    const int pace = m_world.livePaceMs;
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    if (pace > 0)
        m_worker.post(
            Owner::ClientApp, pace, [this, epoch] { liveTick(epoch); }, true);
}

QList<SimNotice> SimEngine::liveStepLocked()
{
    Room &room = m_session.room;
    const uint64_t myId = m_session.userId;
    QList<SimNotice> notices;

    // A simulated speaker gives the microphone to the next in the queue after a few paces; the own user
    // keeps it until his mic time is over or he leaves it.
    if (room.speaker != 0 && room.speaker != myId && ++room.speakTicks >= kSpeakTicks)
        return endTurnLocked();
    notices = anchorStepLocked();
    if (!notices.isEmpty())
        return notices;

    QList<uint64_t> others = room.groupUsers.value(room.groupId);
    others.removeAll(myId);
    QList<uint64_t> outside;
    for (const SimUser &user : std::as_const(m_world.users)) {
        if (user.userId != myId && groupOfLocked(user.userId) == 0
            && !m_session.blackList.contains(qMakePair(room.zoneId, user.userId)))
            outside.append(user.userId);
    }

    switch (m_random() % 4) {
    case 0: // someone enters
        if (!outside.isEmpty() && room.groupUsers.value(room.groupId).size() < kMaxGroupUsers) {
            const uint64_t userId = outside.at(int(m_random() % uint32_t(outside.size())));
            room.addMember(userId, room.groupId);
            notices.append(userEnterNotice(userId));
        }
        break;
    case 1: // someone who is neither speaking nor live leaves
        others.removeAll(room.speaker);
        others.removeAll(room.liveAnchor);
        if (others.size() > 1)
            notices.append(removeUserLocked(others.at(int(m_random() % uint32_t(others.size())))));
        break;
    case 2: // someone chats
        if (!others.isEmpty() && !m_world.chatLines.isEmpty()) {
            const uint64_t userId = others.at(int(m_random() % uint32_t(others.size())));
            if (!(room.rights.value(userId) & kTextBarred))
                notices.append(
                    chatNotice(userId, m_world.chatLines.at(int(m_random() % uint32_t(m_world.chatLines.size())))));
        }
        break;
    default: // someone queues for the microphone
        for (uint64_t userId : room.micQueue)
            others.removeAll(userId);
        if (!others.isEmpty()) {
            room.micQueue.append(others.at(int(m_random() % uint32_t(others.size()))));
            notices.append(micQueueNotice());
            notices.append(nextSpeakerLocked());
        }
        break;
    }
    return notices;
}

QList<SimNotice> SimEngine::anchorStepLocked()
{
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(room.groupId) : nullptr;
    QList<SimNotice> notices;
    if (!group || group->appMode != kLiveAppMode)
        return notices;
    const auto anchorHere = [&](uint64_t userId) -> const SimAnchor * {
        const SimAnchor *anchor = anchorLocked(userId);
        return anchor && anchor->zoneId == room.zoneId && anchor->groupId == room.groupId ? anchor : nullptr;
    };
    if (room.liveAnchor == 0) {
        for (const SimAnchor &anchor : m_world.anchors) {
            if (anchor.zoneId != room.zoneId || anchor.groupId != room.groupId
                || !room.groupUsers.value(room.groupId).contains(anchor.userId))
                continue;
            // The anchor stands first in the waiting queue while live.
            room.micQueue.removeAll(anchor.userId);
            room.micQueue.prepend(anchor.userId);
            room.liveAnchor = anchor.userId;
            room.videoPaused = false;
            notices << micQueueNotice() << liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, anchor.userId)
                    << SimNotice(C_VIDEO_DATA_START, 0) << anchorOrderStatusNotice(anchor.userId, 0, anchor.followers);
            return notices;
        }
        return notices;
    }
    if (!anchorHere(room.liveAnchor))
        return notices;
    const uint64_t anchor = room.liveAnchor;
    switch (m_random() % 8) {
    case 0: { // someone gives the anchor flowers
        const SimUser *user = m_world.user(anchor);
        room.giftsReceived[anchor] += 1 + m_random() % 5;
        const uint64_t flowers = (user ? user->flowers : 0) + room.giftsReceived.value(anchor);
        notices << zoneInfoNotice(anchor, user ? user->experience : 0, flowers, ZoneInfoNotice::kFlagFlowersChanged);
        break;
    }
    case 1: // the video data stops now and then, and starts again at the next such step
        room.videoPaused = !room.videoPaused;
        notices << SimNotice(room.videoPaused ? C_VIDEO_DATA_STOP : C_VIDEO_DATA_START, 0);
        break;
    default:
        break;
    }
    return notices;
}

SimNotice SimEngine::chatNotice(uint64_t userId, const QString &text) const
{
    // One chat message record: the sender, the font, the body and the room it was said in.
    const SimUser *user = m_world.user(userId);
    ChatFields chat;
    chat.senderName = user ? user->nickname : QString();
    chat.senderId = userId;
    chat.colour = kChatColour;
    chat.time = uint32_t(QDateTime::currentMSecsSinceEpoch());
    chat.text = text;
    chat.zoneId = m_session.room.zoneId;
    chat.groupId = m_session.room.groupId;
    return zelsim::chatNotice(chat);
}

} // namespace zelsim
