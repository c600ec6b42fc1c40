#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <cstdint>
#include <functional>

// The application's one time source: the wall-clock date and time that windows, stores and logs stamp, the
// millisecond tick counter that spans are measured with, and the length that timers are started with. Tests
// replace the wall clock and the tick counter with their own and make timers run faster, so timed behaviour
// runs without long waits. Reading is safe from any thread; replacing is for the GUI thread while no other
// thread reads.
class AppClock
{
public:
    // The local date and time.
    static QDateTime now();
    // Seconds since 1970 (UTC).
    static qint64 secondsSinceEpoch();
    // Milliseconds on a monotonic counter. Like the system tick it wraps after 2^32 ms, so spans are taken as
    // unsigned differences.
    static uint32_t tickCount();
    // The interval, in milliseconds, that a timer meant to run every `milliseconds` is started with; at least 1.
    static int interval(int milliseconds);

    // The wall clock; an empty function restores the system clock.
    static void setWallClock(std::function<QDateTime()> now);
    // The tick source; an empty function restores the monotonic counter.
    static void setTickSource(std::function<uint32_t()> ticks);
    // Timers run this many times faster; 1 (or less) restores real time.
    static void setSpeedUp(int factor);
};
