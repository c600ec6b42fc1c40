#pragma once

#include "engine/include/MicModeInfo.h"
#include "room/IMicQueue.h"

#include <QList>
#include <QObject>

#include <cstdint>

class QTimerEvent;

// The client's model of the current group's microphone: the mode record, the waiting queue, the users on
// the mic, the own mic flags and the timed speaker's countdown. It sends the own user's mic requests to the
// engine, each at most once until its answer arrives or 2000 ms pass, and reports every change to one
// receiver. A member of the room view; GUI thread only.
class MicQueueManager : public QObject, public IMicQueue
{
    Q_OBJECT

public:
    // Ticks of the timed speaker's countdown.
    static constexpr int kCountdownTickMs = 250;
    // How long a request waits for its answer before it may be sent again.
    static constexpr int kRequestGuardMs = 2000;
    // The most seconds a countdown can hold, added time included.
    static constexpr int kMaxCountdownSeconds = 24 * 60 * 60;

    explicit MicQueueManager(QObject *parent = nullptr);
    ~MicQueueManager() override;

    void reset() override;
    int size() const override;
    uint64_t at(uint index) const override;
    int status(uint64_t uid) const override;
    int indexInQueue(uint64_t uid) const override;
    bool contains(uint64_t uid, bool waitingOnly) const override;
    void setCallback(IMicQueueCallBack *callback) override { m_callback = callback; }
    void on_mic() override;
    void off_mic() override;
    void on_chipin() override;
    void on_unchipin() override;

    // Forbids or opens the mic of a group (managers; the engine checks the right).
    void on_forbid(uint32_t zoneId, uint64_t groupId);
    void on_unforbid(uint32_t zoneId, uint64_t groupId);

    // The own user id, given when a zone has been entered.
    void setMyUserId(uint64_t uid);
    uint64_t myUserId() const { return m_myUserId; }

    // Notice inputs.
    // The group's mode record (40 bytes); null only ends the forbid requests and reports.
    void setModeInfo(const MicModeInfo *info);
    // The waiting queue as the engine sends it (null or 0 empties it).
    void setQueue(const uint64_t *ids, uint count);
    // A user starts to speak: a timed speaker (timed not 0) gets the countdown, anyone else joins the on-mic
    // list once.
    void onStartSpeak(uint64_t uid, uint32_t timed, int seconds);
    // A user stops speaking: the countdown ends for the timed speaker, the user leaves the on-mic list, and the
    // own user gives the mic back.
    void onStopSpeak(uint64_t uid);
    // The engine granted the own user control of the mic, or took it back.
    void onChipIn();
    void onUnChipIn();
    // A manager added time: the mode's mic time is added to the running speaker's countdown base.
    void addMicTime();
    // The group's mic time changed.
    void setMicTime(uint32_t seconds);
    void addOnMic(uint64_t uid);
    void removeOnMic(uint64_t uid);
    void setOnMicFlag();
    void clearOnMicFlag();
    void notifyState();
    void notifyQueue();
    // Writes at most capacity ids, the on-mic list first; the number written.
    uint copyIds(uint64_t *out, uint capacity) const;

    // Queries.
    bool holdsMic() const { return (m_flags & kHoldsMic) != 0; }
    bool onMicFlag() const { return (m_flags & kOnMicFlag) != 0; }
    // The mic open byte is not 1: members may not ask for the mic.
    bool isMicForbidden() const;
    // 1 free, 2 chain, 3 series; 0 before a mode record arrived.
    uint8_t micMode() const;
    const MicModeInfo &modeInfo() const { return m_modeInfo; }
    int queueCount() const { return m_waitingQueue.size(); }
    // The user at a position of the waiting queue, 0 past its end.
    uint64_t queueAt(uint index) const;
    bool isOnMic(uint64_t uid) const { return m_onMicList.contains(uid); }
    bool hasOnMic() const { return !m_onMicList.isEmpty(); }
    // Whether the own user holds the mic or waits for it: leaving the room then takes it from the user.
    bool isOnMicOrQueued() const;
    // Whether the mic-panel control of the index may be used now, and the state tests of the index.
    bool canDo(uint index) const;
    bool testState(uint index) const;
    // Whether a request of the kind still waits for its answer.
    bool onMicPending() const { return m_onMicGuard != 0; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static constexpr uint32_t kHoldsMic = 1;
    static constexpr uint32_t kOnMicFlag = 2;

    // The seconds one timed speaker may speak, from the mode record.
    uint32_t micTime() const;
    bool waiting() const { return contains(m_myUserId, true); }
    void stopCountdown();
    // Starts the guard when it is free; false when a request of its kind is still pending.
    bool startGuard(int &guard);
    void endGuard(int &guard);
    void reportCountdown();

    MicModeInfo m_modeInfo;
    IMicQueueCallBack *m_callback = nullptr;
    QList<uint64_t> m_waitingQueue;
    QList<uint64_t> m_onMicList;
    uint64_t m_myUserId = 0;
    uint64_t m_timedSpeakerId = 0;
    uint32_t m_flags = 0;
    int m_countdownBase = 0;
    int m_onMicGuard = 0;
    int m_offMicGuard = 0;
    int m_chipInGuard = 0;
    int m_chipOutGuard = 0;
    int m_forbidGuard = 0;
    int m_unforbidGuard = 0;
    int m_countdownTimer = 0;
    uint32_t m_countdownStart = 0;
};
