#pragma once

#include <QtGlobal>

#include <functional>

// The one time source of the shell's timed windows and stores: the wall-clock seconds they stamp and the
// length of the timers they count with. Tests replace both, so timed behaviour runs without long waits.
// GUI thread only.
class ShellClock
{
public:
    // Seconds since 1970 (UTC).
    static qint64 secondsSinceEpoch();
    // The interval, in milliseconds, that a timer meant to run every `milliseconds` is started with; at least 1.
    static int interval(int milliseconds);

    // The clock function; an empty function restores the system clock.
    static void setNow(std::function<qint64()> now);
    // Timers run this many times faster; 1 (or less) restores real time.
    static void setSpeedUp(int factor);
};
