#pragma once

#include <vector>

// Something a thread can sleep on until it is signalled: an in-process wake-up or an event shared by the
// user's processes. A thread waits for several at once with waitAny.
class WaitableSignal
{
public:
    static constexpr int Infinite = -1;
    static constexpr int TimedOut = -1;
    static constexpr int Failed = -2;

    virtual ~WaitableSignal() = default;

    // The descriptor that becomes readable when the signal may be set; -1 when it cannot be waited on.
    virtual int waitDescriptor() const = 0;
    // Called when the descriptor is readable: true when the signal is set. A signal that resets itself is
    // reset here, so one set wakes one wait.
    virtual bool take() = 0;

    // Sleeps until one of the waitables is set and answers its index; when several are set, the first in the
    // list wins. TimedOut when the time ran out, Failed when none can be waited on or the wait broke.
    static int waitAny(const std::vector<WaitableSignal *> &waitables, int timeoutMs = Infinite);
};
