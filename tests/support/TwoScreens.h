#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QStringList>
#include <QtTest>

namespace halvi::test {

// The X server of two monitors that the two-screen runs get (see the tests' CMakeLists): DUMMY0 at 0,0, the primary,
// and DUMMY1 right of it, both 1024 x 768, which a case may change with xrandr and puts back when it ends.
class TwoScreens
{
public:
    static const QRect kFirst;
    static const QRect kSecond;

    // Whether the suite runs on that X server, where seeing one screen is a fault and not a reason to skip.
    static bool expected();
    // Runs xrandr with the arguments; false when it fails.
    static bool xrandr(const QStringList &arguments);
    // Whether Qt sees the two monitors as they were at the start.
    static bool atStart();
    // The first monitor made 800 x 600, the second kept as it is; false when xrandr fails. Named alone, xrandr may
    // switch the second monitor off on the way.
    static bool shrinkFirst();
    // Whether Qt sees the first monitor shrunk and the second as it was at the start.
    static bool firstShrunk();
    // Puts the monitors back as they were at the start, unless they are; false when xrandr fails. Qt sees the change
    // a little later (atStart).
    static bool restore();
};

} // namespace halvi::test

// For a case that needs both monitors: skipped where Qt sees one screen, failed where the run was given two.
#define HALVI_NEED_TWO_SCREENS()                                                                                       \
    do {                                                                                                               \
        if (QGuiApplication::screens().size() < 2) {                                                                   \
            if (halvi::test::TwoScreens::expected())                                                                   \
                QFAIL("Qt sees one screen on the X server of two monitors");                                           \
            QSKIP("one screen only");                                                                                  \
        }                                                                                                              \
    } while (false)
