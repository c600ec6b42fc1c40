#pragma once

#include "WaitableSignal.h"

// An in-process signal that stays set until it is reset: a thread sleeping in WaitableSignal::waitAny on it
// wakes as soon as any thread sets it. Used to tell a worker thread to stop.
class WakeupEvent : public WaitableSignal
{
public:
    WakeupEvent();
    ~WakeupEvent() override;
    WakeupEvent(const WakeupEvent &) = delete;
    WakeupEvent &operator=(const WakeupEvent &) = delete;

    bool isValid() const { return m_fd >= 0; }
    bool set();
    void reset();
    bool isSet() const;

    int waitDescriptor() const override { return m_fd; }
    // Answers whether it is set without resetting it.
    bool take() override { return isSet(); }

private:
    int m_fd = -1;
};
