#pragma once

#include <QtTest>

#include <functional>

// Waits until the condition holds, at most timeoutMs from now, and fails the test otherwise. Unlike QTRY_*, the
// time a check takes counts against the deadline (a check may run the test tool), and a failed wait is not tried
// again for twice as long.
#define E2E_WAIT(condition, timeoutMs)                                                                                 \
    QVERIFY2(::halvi::test::E2eWait::waitUntil([&] { return bool(condition); }, timeoutMs),                            \
        "not within " #timeoutMs " ms at the machine's pace: " #condition)
// The same for a comparison, which is reported as QCOMPARE reports it.
#define E2E_WAIT_COMPARE(actual, expected, timeoutMs)                                                                  \
    do {                                                                                                               \
        (void)::halvi::test::E2eWait::waitUntil([&] { return (actual) == (expected); }, timeoutMs);                    \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

namespace halvi::test {

// The one wait of the end-to-end suites: for a condition that another process brings about.
class E2eWait
{
public:
    // How long a wait pauses between two checks.
    static constexpr int kPollMs = 100;

    // Whether the condition held within timeoutMs from now, stretched by the machine's pace (a deadline given for
    // an idle machine), checked every kPollMs while events are processed.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
};

} // namespace halvi::test
