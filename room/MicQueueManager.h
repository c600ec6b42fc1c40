#pragma once

#include "engine/include/MicModeInfo.h"
#include "room/IMicQueue.h"

#include <QList>
#include <QObject>

#include <cstdint>

class QTimerEvent;

// The client's model of the current group's microphone: the mode record, the waiting queue, the users on
// the mic, the own mic flags and the timed speaker's countdown. The room view feeds it from engine notices
// and asks it which mic controls apply. A member of the room view; GUI thread only.
class MicQueueManager : public QObject, public IMicQueue
{
    Q_OBJECT

public:
    // Ticks of the timed speaker's countdown.
    static constexpr int kCountdownTickMs = 250;

    explicit MicQueueManager(QObject *parent = nullptr);
    ~MicQueueManager() override;

    void reset() override;
    int size() const override;
    uint64_t at(uint index) const override;
    int status(uint64_t uid) const override;
    int indexInQueue(uint64_t uid) const override;
    bool contains(uint64_t uid, bool waitingOnly) const override;
    void setCallback(IMicQueueCallBack *callback) override { m_callback = callback; }

    // The own user id, given when a zone has been entered.
    void setMyUserId(uint64_t uid);
    uint64_t myUserId() const { return m_myUserId; }

    // Notice inputs.
    // The waiting queue as the engine sends it (null or 0 empties it).
    void setQueue(const uint64_t *ids, uint count);
    // A user starts to speak: a timed speaker (timed not 0) gets the countdown, anyone else joins the on-mic
    // list once.
    void onStartSpeak(uint64_t uid, uint32_t timed, int seconds);
    // A user stops speaking: the countdown ends for the timed speaker, the user leaves the on-mic list, and the
    // own user gives the mic back.
    void onStopSpeak(uint64_t uid);
    // The engine granted the own user control of the mic.
    void onChipIn();
    // A manager added time: the mode's mic time is added to the running speaker's countdown base.
    void addMicTime();

    // Queries.
    bool holdsMic() const { return (m_flags & kHoldsMic) != 0; }
    int queueCount() const { return m_waitingQueue.size(); }
    // The user at a position of the waiting queue, 0 past its end.
    uint64_t queueAt(uint index) const;
    bool isOnMic(uint64_t uid) const { return m_onMicList.contains(uid); }
    bool hasOnMic() const { return !m_onMicList.isEmpty(); }
    // Whether the own user holds the mic or waits for it: leaving the room then takes it from the user.
    bool isOnMicOrQueued() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static constexpr uint32_t kHoldsMic = 1;
    static constexpr uint32_t kOnMicFlag = 2;

    // The seconds one timed speaker may speak, from the mode record.
    uint32_t micTime() const;
    void stopCountdown();

    IMicQueueCallBack *m_callback = nullptr;
    MicModeInfo m_modeInfo;
    QList<uint64_t> m_waitingQueue;
    QList<uint64_t> m_onMicList;
    uint64_t m_myUserId = 0;
    uint64_t m_timedSpeakerId = 0;
    uint32_t m_flags = 0;
    int m_countdownBase = 0;
    int m_countdownTimer = 0;
    uint32_t m_countdownStart = 0;
};
