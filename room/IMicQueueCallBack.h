#pragma once

// How the microphone queue reports its changes to the room view. The order of the operations is the
// interface's.
class IMicQueueCallBack
{
public:
    // The own user's mic flags or the mode changed: the mic panel shows what applies now.
    virtual void onMicStateChanged() = 0;
    // Not called by the queue.
    virtual void onSpare() = 0;
    // The on-mic list or the waiting queue changed.
    virtual void onQueueChanged() = 0;
    // Seconds left of the timed speaker.
    virtual void onMicTimeLeft(int seconds) = 0;

protected:
    ~IMicQueueCallBack() = default;
};
