/*
 * Compares the screens Qt reports with the expected two-monitor layout and changes that layout by
 * running xrandr. A change reaches Qt through later events, so a case calls shrinkFirst or restore
 * and then waits for firstShrunk or atStart.
 */
#include "TwoScreens.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

namespace halvi::test {

const QRect TwoScreens::kFirst(0, 0, 1024, 768);
const QRect TwoScreens::kSecond(1024, 0, 1024, 768);

bool TwoScreens::expected()
{
    // Only the variable's presence counts, whatever its value.
    return qEnvironmentVariableIsSet("HALVI_TWO_SCREENS");
}

bool TwoScreens::xrandr(const QStringList &arguments)
{
    // Blocks until xrandr ends; a program that cannot start or crashes gives a negative code and
    // so counts as failed.
    return QProcess::execute(QStringLiteral("xrandr"), arguments) == 0;
}

bool TwoScreens::atStart()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The available areas must match too, so a panel that reserves space makes this false.
    return screens.size() == 2 && screens.at(0)->geometry() == kFirst && screens.at(1)->geometry() == kSecond
        && screens.at(0)->availableGeometry() == kFirst && screens.at(1)->availableGeometry() == kSecond;
}

bool TwoScreens::shrinkFirst()
{
    // The second monitor stays at x 1024, which leaves columns 800 to 1023 on no screen.
    return xrandr({ "--output", "DUMMY0", "--mode", "800x600", "--pos", "0x0", "--output", "DUMMY1", "--mode",
        "1024x768", "--pos", "1024x0" });
}

bool TwoScreens::firstShrunk()
{
    const QRect shrunk(kFirst.topLeft(), QSize(800, 600));
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.size() == 2 && screens.at(0)->geometry() == shrunk && screens.at(1)->geometry() == kSecond
        && screens.at(0)->availableGeometry() == shrunk && screens.at(1)->availableGeometry() == kSecond;
}

bool TwoScreens::restore()
{
    // Both places given: after "--left-of" the first monitor no longer stands at 0,0.
    return atStart()
        || xrandr({ "--output", "DUMMY0", "--primary", "--mode", "1024x768", "--pos", "0x0", "--output", "DUMMY1",
            "--mode", "1024x768", "--pos", "1024x0" });
}

} // namespace halvi::test
