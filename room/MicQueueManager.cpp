#include "room/MicQueueManager.h"

#include "engine/include/NoticeReader.h"
#include "framework/AppClock.h"
#include "room/IMicQueueCallBack.h"

#include <QTimerEvent>

#include <cstring>

MicQueueManager::MicQueueManager(QObject *parent)
    : QObject(parent)
{
    std::memset(&m_modeInfo, 0, sizeof m_modeInfo);
}

MicQueueManager::~MicQueueManager() = default;

void MicQueueManager::reset()
{
    // The timed speaker's id stays: a stop notice for that user still ends the countdown cleanly.
    std::memset(&m_modeInfo, 0, sizeof m_modeInfo);
    m_waitingQueue.clear();
    m_onMicList.clear();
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

void MicQueueManager::setMyUserId(uint64_t uid)
{
    m_myUserId = uid;
}

void MicQueueManager::setQueue(const uint64_t *ids, uint count)
{
    m_waitingQueue.clear();
    if (!ids) {
        if (m_callback)
            m_callback->onQueueChanged();
        return;
    }
    m_waitingQueue.reserve(int(count));
    for (uint i = 0; i < count; ++i)
        m_waitingQueue.append(ids[i]);
    if (m_callback)
        m_callback->onQueueChanged();
}

void MicQueueManager::onStartSpeak(uint64_t uid, uint32_t timed, int seconds)
{
    if (timed != 0) {
        m_timedSpeakerId = uid;
        // A second timed speaker while the countdown runs takes over the running countdown.
        if (m_countdownTimer == 0) {
            m_countdownBase = seconds;
            m_countdownStart = AppClock::tickCount();
            m_countdownTimer = startTimer(AppClock::interval(kCountdownTickMs));
        }
        return;
    }
    if (!m_onMicList.contains(uid))
        m_onMicList.append(uid);
}

void MicQueueManager::onStopSpeak(uint64_t uid)
{
    if (uid == m_timedSpeakerId) {
        m_timedSpeakerId = 0;
        stopCountdown();
        m_countdownBase = int(micTime());
    }
    m_onMicList.removeAll(uid);
    if (uid == m_myUserId && holdsMic())
        m_flags &= ~kHoldsMic;
}

void MicQueueManager::onChipIn()
{
    m_flags |= kHoldsMic;
    if (m_callback)
        m_callback->onMicStateChanged();
}

void MicQueueManager::addMicTime()
{
    const uint32_t seconds = micTime();
    if (seconds != 0)
        m_countdownBase += int(seconds);
}

uint64_t MicQueueManager::queueAt(uint index) const
{
    return index < uint(m_waitingQueue.size()) ? m_waitingQueue.at(int(index)) : 0;
}

bool MicQueueManager::isOnMicOrQueued() const
{
    return holdsMic() || contains(m_myUserId, true);
}

void MicQueueManager::timerEvent(QTimerEvent *event)
{
    // An id that is not the running countdown belongs to nothing any more.
    if (event->timerId() != m_countdownTimer)
        killTimer(event->timerId());
}

uint32_t MicQueueManager::micTime() const
{
    return NoticeReader(&m_modeInfo, int(sizeof m_modeInfo)).value<uint32_t>(MicModeInfo::kMicTimeOffset);
}

void MicQueueManager::stopCountdown()
{
    if (m_countdownTimer != 0) {
        killTimer(m_countdownTimer);
        m_countdownTimer = 0;
    }
}
