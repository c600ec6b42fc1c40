/*
 * Gives the time of day, a millisecond tick and timer intervals from one shared state. A mutex
 * guards the two replaceable sources and an atomic holds the speed-up; an unset source falls back
 * to the system's clock.
 */
#include "framework/AppClock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct ClockState
{
    std::mutex m_mutex;
    std::function<QDateTime()> m_now;
    std::function<uint32_t()> m_ticks;
    std::atomic<int> m_speedUp { 1 };
};

ClockState &state()
{
    static ClockState clockState;
    return clockState;
}

uint32_t monotonicTicks()
{
    // Counted from the system's start like the system tick, so a moment long ago (0) is never near now.
    QElapsedTimer timer;
    timer.start();
    // Cut to 32 bits, the count wraps to 0 after about 49.7 days.
    return uint32_t(timer.msecsSinceReference());
}

} // namespace

QDateTime AppClock::now()
{
    std::function<QDateTime()> now;
    {
        const std::lock_guard<std::mutex> lock(state().m_mutex);
        // Copied under the lock but called after its release, so a source may itself use this
        // clock without a deadlock.
        now = state().m_now;
    }
    return now ? now() : QDateTime::currentDateTime();
}

qint64 AppClock::secondsSinceEpoch()
{
    return now().toSecsSinceEpoch();
}

uint32_t AppClock::tickCount()
{
    std::function<uint32_t()> ticks;
    {
        const std::lock_guard<std::mutex> lock(state().m_mutex);
        ticks = state().m_ticks;
    }
    return ticks ? ticks() : monotonicTicks();
}

int AppClock::interval(int milliseconds)
{
    // Whole division, held to at least 1: 50 ms at a speed-up of 100 gives 0, raised to 1.
    return std::max(1, milliseconds / state().m_speedUp.load());
}

void AppClock::setWallClock(std::function<QDateTime()> now)
{
    const std::lock_guard<std::mutex> lock(state().m_mutex);
    state().m_now = std::move(now);
}

void AppClock::setTickSource(std::function<uint32_t()> ticks)
{
    const std::lock_guard<std::mutex> lock(state().m_mutex);
    state().m_ticks = std::move(ticks);
}

void AppClock::setSpeedUp(int factor)
{
    // A factor of 0 or less becomes 1, so interval never divides by zero.
    state().m_speedUp = std::max(1, factor);
}
