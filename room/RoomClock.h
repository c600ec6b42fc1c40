#pragma once

#include <cstdint>
#include <functional>

// The room's millisecond tick counter: what the enter report and the speaker countdown measure time with.
// Like the system tick it wraps after 2^32 ms, so spans are taken as unsigned differences. Tests replace the
// source to measure without waiting. GUI thread only.
class RoomClock
{
public:
    static uint32_t tickCount();
    // The tick source; an empty function restores the monotonic clock.
    static void setTickSource(std::function<uint32_t()> source);
};
