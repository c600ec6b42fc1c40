/*
 * Feeds the application clock from two members, so that time moves only when a method here changes
 * them: the constructor installs the sources, the destructor takes them out and resets the timers'
 * speed.
 */
#include "TestClock.h"

#include "framework/AppClock.h"

namespace halvi::test {

TestClock::TestClock(const QDateTime &start)
    : m_now(start.isValid() ? start : QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime))
{
    // Both lambdas hold this, so neither may stay installed once the object is gone.
    AppClock::setWallClock([this] { return m_now; });
    AppClock::setTickSource([this] { return m_ticks; });
}

TestClock::~TestClock()
{
    AppClock::setWallClock({});
    AppClock::setTickSource({});
    AppClock::setSpeedUp(1);
}

void TestClock::advance(int milliseconds)
{
    m_now = m_now.addMSecs(milliseconds);
    // The counter is unsigned and wraps: 16 ticks after 4294967295 it stands at 15.
    m_ticks += uint32_t(milliseconds);
}

void TestClock::setNow(const QDateTime &now)
{
    m_now = now;
}

void TestClock::setSecondsSinceEpoch(qint64 seconds)
{
    m_now = QDateTime::fromSecsSinceEpoch(seconds);
}

void TestClock::setTicks(uint32_t ticks)
{
    m_ticks = ticks;
}

void TestClock::setSpeedUp(int factor)
{
    AppClock::setSpeedUp(factor);
}

} // namespace halvi::test
