/*
 * Polls a condition until a deadline stretched by the machine's pace, checking before looking at
 * the clock, so even a zero timeout gets one check.
 */
#include "E2eWait.h"

#include "support/MachinePace.h"

#include <QDeadlineTimer>

namespace halvi::test {

bool E2eWait::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(MachinePace::paced(timeoutMs));
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(int(qMin<qint64>(kPollMs, deadline.remainingTime())));
    }
}

} // namespace halvi::test
