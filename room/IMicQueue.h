#pragma once

#include <QtGlobal>

#include <cstdint>

class IMicQueueCallBack;

// The room's view of the microphone queue of the current group: who speaks without a time limit (the on-mic
// list) and who waits (the waiting queue, in the engine's order). The order of the operations is the
// interface's.
class IMicQueue
{
public:
    // Forgets the mode record, both lists and the own mic flags, and stops the speaker countdown.
    virtual void reset() = 0;
    // Users on the on-mic list plus users waiting.
    virtual int size() const = 0;
    // The user at a position of the on-mic list followed by the waiting queue; 0 past the end.
    virtual uint64_t at(uint index) const = 0;
    // 1 on the on-mic list, 0 waiting, -1 neither.
    virtual int status(uint64_t uid) const = 0;
    // Position in the waiting queue from 0, -1 when the user does not wait.
    virtual int indexInQueue(uint64_t uid) const = 0;
    // Whether the user waits or, unless waitingOnly, is on the on-mic list.
    virtual bool contains(uint64_t uid, bool waitingOnly) const = 0;
    // The receiver of the queue's change reports; null stops them.
    virtual void setCallback(IMicQueueCallBack *callback) = 0;
    // Asks for the mic: the own user joins the waiting queue.
    virtual void on_mic() = 0;
    // Leaves the mic and the waiting queue.
    virtual void off_mic() = 0;
    // Takes control of the mic.
    virtual void on_chipin() = 0;
    // Gives up control of the mic.
    virtual void on_unchipin() = 0;

protected:
    // The queue is owned by the room view and never deleted through this interface.
    ~IMicQueue() = default;
};
