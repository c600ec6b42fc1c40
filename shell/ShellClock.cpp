/*
 * Supplies wall-clock seconds and timer lengths from two function-local statics, which the setters
 * replace and the getters read on each call.
 */
#include "shell/ShellClock.h"

#include <QDateTime>

#include <algorithm>

namespace {

std::function<qint64()> &nowFunction()
{
    static std::function<qint64()> now;
    return now;
}

int &speedUp()
{
    static int factor = 1;
    return factor;
}

} // namespace

qint64 ShellClock::secondsSinceEpoch()
{
    const auto &now = nowFunction();
    return now ? now() : QDateTime::currentSecsSinceEpoch();
}

int ShellClock::interval(int milliseconds)
{
    // Integer division can give 0: 500 ms at factor 1000 becomes 1.
    return std::max(1, milliseconds / speedUp());
}

void ShellClock::setNow(std::function<qint64()> now)
{
    nowFunction() = std::move(now);
}

void ShellClock::setSpeedUp(int factor)
{
    speedUp() = std::max(1, factor);
}
