/*
 * Holds the mic state as a raw mode record, two id lists, two flag bits and a set of timer ids in
 * which 0 means no timer. Requests go to the engine and leave lists and flags alone; those change
 * when the notice inputs are called, and an input that answers a request also ends its guard. The
 * six guards and the countdown share timerEvent, which tells them apart by id. The own user id has
 * to be set before notices arrive, because the own-user checks compare against it.
 */
#include "room/MicQueueManager.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "room/IMicQueueCallBack.h"

#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>
#include <cstring>

MicQueueManager::MicQueueManager(QObject *parent)
    : QObject(parent)
{
    std::memset(&m_modeInfo, 0, sizeof m_modeInfo);
}

MicQueueManager::~MicQueueManager() = default;

void MicQueueManager::reset()
{
    // The timed speaker's id stays: a stop notice for that user still ends the countdown cleanly. The request
    // guards run out on their own.
    std::memset(&m_modeInfo, 0, sizeof m_modeInfo);
    m_waitingQueue.clear();
    m_onMicList.clear();
    // The own user id and the callback survive as well, and no change is reported from here.
    m_flags &= ~(kHoldsMic | kOnMicFlag);
    m_countdownBase = 0;
    stopCountdown();
}

int MicQueueManager::size() const
{
    return m_onMicList.size() + m_waitingQueue.size();
}

uint64_t MicQueueManager::at(uint index) const
{
    const uint onMic = uint(m_onMicList.size());
    if (index < onMic)
        return m_onMicList.at(int(index));
    // With two users on the mic and three waiting, index 3 reads waiting position 1, and index 5
    // reads position 3, which is past the end and gives 0.
    return queueAt(index - onMic);
}

int MicQueueManager::status(uint64_t uid) const
{
    if (m_onMicList.contains(uid))
        return 1;
    return m_waitingQueue.contains(uid) ? 0 : -1;
}

int MicQueueManager::indexInQueue(uint64_t uid) const
{
    return m_waitingQueue.indexOf(uid);
}

bool MicQueueManager::contains(uint64_t uid, bool waitingOnly) const
{
    if (m_waitingQueue.contains(uid))
        return true;
    return !waitingOnly && m_onMicList.contains(uid);
}

void MicQueueManager::on_mic()
{
    // The guard is tested last and started only after every check passes, so a refused request
    // does not block the next one.
    if (holdsMic() || waiting() || isMicForbidden() || m_onMicGuard != 0)
        return;
    startGuard(m_onMicGuard);
    if (ZelAudioClientApp *engine = clientApp())
        engine->joinMicQueue();
}

void MicQueueManager::off_mic()
{
    // No state is checked here, only the guard. It is released by the next setQueue or by its
    // timeout, even when there was no engine to ask.
    if (!startGuard(m_offMicGuard))
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->leaveMic();
}

void MicQueueManager::on_chipin()
{
    if (!startGuard(m_chipInGuard))
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->chipIn();
}

void MicQueueManager::on_unchipin()
{
    if (!startGuard(m_chipOutGuard))
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->chipOut();
}

void MicQueueManager::on_forbid(uint32_t zoneId, uint64_t groupId)
{
    if (!startGuard(m_forbidGuard))
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->forbidMic(zoneId, groupId, m_myUserId);
}

void MicQueueManager::on_unforbid(uint32_t zoneId, uint64_t groupId)
{
    if (!startGuard(m_unforbidGuard))
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->unforbidMic(zoneId, groupId, m_myUserId);
}

void MicQueueManager::setMyUserId(uint64_t uid)
{
    m_myUserId = uid;
}

void MicQueueManager::setModeInfo(const MicModeInfo *info)
{
    if (info) {
        std::memcpy(&m_modeInfo, info, sizeof m_modeInfo);
        // The cap is applied while the value is still unsigned; a huge mic time cast to int first
        // could turn negative.
        m_countdownBase = int(std::min<uint32_t>(micTime(), kMaxCountdownSeconds));
    }
    endGuard(m_forbidGuard);
    endGuard(m_unforbidGuard);
    notifyState();
}

void MicQueueManager::setQueue(const uint64_t *ids, uint count)
{
    m_waitingQueue.clear();
    if (ids && count != 0) {
        m_waitingQueue.reserve(int(count));
        for (uint i = 0; i < count; ++i)
            m_waitingQueue.append(ids[i]);
    }
    // A new queue answers joining and leaving alike, so both guards end whatever the list
    // contains.
    endGuard(m_onMicGuard);
    endGuard(m_offMicGuard);
    notifyState();
    notifyQueue();
}

void MicQueueManager::onStartSpeak(uint64_t uid, uint32_t timed, int seconds)
{
    if (timed != 0) {
        // A timed speaker is only remembered by id and does not enter the on-mic list here.
        m_timedSpeakerId = uid;
        // A second timed speaker while the countdown runs takes over the running countdown.
        if (m_countdownTimer == 0) {
            // Keeps the base within 0 to 86400: -5 becomes 0 and 90000 becomes 86400.
            m_countdownBase = std::clamp(seconds, 0, kMaxCountdownSeconds);
            m_countdownStart = AppClock::tickCount();
            m_countdownTimer = startTimer(AppClock::interval(kCountdownTickMs));
        }
        return;
    }
    if (m_onMicList.contains(uid))
        return;
    m_onMicList.append(uid);
    notifyQueue();
}

void MicQueueManager::onStopSpeak(uint64_t uid)
{
    if (uid == m_timedSpeakerId) {
        m_timedSpeakerId = 0;
        stopCountdown();
        // Refills the base from the mode record, so that a later addMicTime does not build on the
        // finished speaker's time.
        m_countdownBase = int(std::min<uint32_t>(micTime(), kMaxCountdownSeconds));
        if (m_callback)
            m_callback->onMicTimeLeft(0);
    }
    // The timed branch does not return early, because the same user may also be on the on-mic
    // list.
    if (m_onMicList.removeAll(uid) > 0)
        notifyQueue();
    if (uid == m_myUserId && holdsMic()) {
        m_flags &= ~kHoldsMic;
        endGuard(m_chipOutGuard);
        notifyState();
    }
}

void MicQueueManager::onChipIn()
{
    m_flags |= kHoldsMic;
    endGuard(m_chipInGuard);
    notifyState();
}

void MicQueueManager::onUnChipIn()
{
    m_flags &= ~kHoldsMic;
    endGuard(m_chipOutGuard);
    notifyState();
}

void MicQueueManager::addMicTime()
{
    // Added time never pushes the countdown past its cap.
    const int64_t base = int64_t(m_countdownBase) + int64_t(micTime());
    // The sum is taken in 64 bits before the cap: 300 + 120 gives 420, while 86390 + 120 gives
    // 86400.
    m_countdownBase = int(std::min<int64_t>(base, kMaxCountdownSeconds));
}

void MicQueueManager::setMicTime(uint32_t seconds)
{
    // Changes the record only. The countdown base picks the value up when the timed speaker stops
    // or addMicTime runs.
    qToLittleEndian<quint32>(seconds, m_modeInfo.bytes + MicModeInfo::kMicTimeOffset);
}

// Reports no queue change; for the own user the flag call reports a state change.
void MicQueueManager::addOnMic(uint64_t uid)
{
    m_onMicList.append(uid);
    if (uid == m_myUserId)
        setOnMicFlag();
}

void MicQueueManager::removeOnMic(uint64_t uid)
{
    // Takes out every entry of the id, so one call is enough even if the user was added twice.
    m_onMicList.removeAll(uid);
    if (uid == m_myUserId)
        clearOnMicFlag();
}

void MicQueueManager::setOnMicFlag()
{
    m_flags |= kOnMicFlag;
    notifyState();
}

void MicQueueManager::clearOnMicFlag()
{
    m_flags &= ~kOnMicFlag;
    notifyState();
}

void MicQueueManager::notifyState()
{
    if (m_callback)
        m_callback->onMicStateChanged();
}

void MicQueueManager::notifyQueue()
{
    if (m_callback)
        m_callback->onQueueChanged();
}

uint MicQueueManager::copyIds(uint64_t *out, uint capacity) const
{
    if (!out)
        return 0;
    uint written = 0;
    for (const QList<uint64_t> *list : { &m_onMicList, &m_waitingQueue }) {
        for (uint64_t id : *list) {
            // With two users on the mic, four waiting and a capacity of 3, both speakers and the
            // first waiting user are written.
            if (written == capacity)
                return written;
            out[written++] = id;
        }
    }
    return written;
}

bool MicQueueManager::isMicForbidden() const
{
    // A zeroed record counts as forbidden, so on_mic sends nothing before a mode record arrives or
    // after reset.
    return m_modeInfo.bytes[MicModeInfo::kMicOpenOffset] != 1;
}

uint8_t MicQueueManager::micMode() const
{
    return m_modeInfo.bytes[MicModeInfo::kModeOffset];
}

uint64_t MicQueueManager::queueAt(uint index) const
{
    return index < uint(m_waitingQueue.size()) ? m_waitingQueue.at(int(index)) : 0;
}

bool MicQueueManager::isOnMicOrQueued() const
{
    return holdsMic() || waiting();
}

bool MicQueueManager::canDo(uint index) const
{
    switch (index) {
    case 0:
        return !holdsMic() && !onMicFlag() && !isMicForbidden();
    case 2:
        return !isMicForbidden();
    case 4:
        return !waiting() && !onMicFlag();
    case 6:
        return !waiting() && !holdsMic() && m_onMicList.isEmpty();
    default:
        // Indexes without a rule, the odd ones among them, are allowed.
        return true;
    }
}

bool MicQueueManager::testState(uint index) const
{
    // Indexes go in pairs, the odd one being the opposite of the even one before it; anything
    // above 7 passes.
    switch (index) {
    case 0:
        return !waiting();
    case 1:
        return waiting();
    case 2:
        return !isMicForbidden();
    case 3:
        return isMicForbidden();
    case 4:
        return !holdsMic();
    case 5:
        return holdsMic();
    case 6:
        return !onMicFlag();
    case 7:
        return onMicFlag();
    default:
        return true;
    }
}

void MicQueueManager::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_countdownTimer) {
        reportCountdown();
        return;
    }
    for (int *guard :
        { &m_onMicGuard, &m_offMicGuard, &m_chipInGuard, &m_chipOutGuard, &m_forbidGuard, &m_unforbidGuard }) {
        if (id != 0 && *guard == id) {
            // Qt timers repeat, so the guard is ended on its first tick; that makes it one-shot
            // and lets the request be sent again.
            endGuard(*guard);
            return;
        }
    }
    // An id that is none of the above belongs to nothing any more.
    killTimer(id);
}

void MicQueueManager::reportCountdown()
{
    if (!m_callback)
        return;
    // Signed 64 bits: a base smaller than the time gone gives a negative count, never a wrapped huge one.
    const uint32_t elapsedMs = AppClock::tickCount() - m_countdownStart;
    // The unsigned difference survives a wrap of the tick counter: start 4294967000 and now 704
    // give 1000 ms, so a base of 60 leaves 59. Part seconds are dropped, so 999 ms still shows 60.
    const int64_t left = int64_t(m_countdownBase) - int64_t(elapsedMs / 1000);
    m_callback->onMicTimeLeft(left > 0 ? int(left) : 0);
}

uint32_t MicQueueManager::micTime() const
{
    return NoticeReader(&m_modeInfo, int(sizeof m_modeInfo)).value<uint32_t>(MicModeInfo::kMicTimeOffset);
}

void MicQueueManager::stopCountdown()
{
    endGuard(m_countdownTimer);
}

bool MicQueueManager::startGuard(int &guard)
{
    if (guard != 0)
        return false;
    // If no timer can be started the id is 0, so the guard stays free and the request still goes
    // out.
    guard = startTimer(AppClock::interval(kRequestGuardMs));
    return true;
}

void MicQueueManager::endGuard(int &guard)
{
    if (guard != 0) {
        killTimer(guard);
        guard = 0;
    }
}
