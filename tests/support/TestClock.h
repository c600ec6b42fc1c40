#pragma once

#include <QDateTime>

#include <cstdint>

namespace halvi::test {

// Stands in for the application clock for the life of the object: the wall clock and the tick counter stand
// still until the test moves them, and timers may be made to run faster. The destructor restores the system
// clock and real-time timers.
class TestClock
{
public:
    // Starts at the given local date and time (a fixed day when none is given) with the tick counter at 0.
    explicit TestClock(const QDateTime &start = QDateTime());
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    // Moves the wall clock and the tick counter on together.
    void advance(int milliseconds);
    void setNow(const QDateTime &now);
    void setSecondsSinceEpoch(qint64 seconds);
    void setTicks(uint32_t ticks);
    // Every timer started from now on runs this many times faster; 1 restores real time.
    void setSpeedUp(int factor);

    QDateTime now() const { return m_now; }
    uint32_t ticks() const { return m_ticks; }

private:
    QDateTime m_now;
    uint32_t m_ticks = 0;
};

} // namespace halvi::test
