/*
 * Returns milliseconds from a replaceable source, or from a monotonic timer while none is set.
 */
#include "room/RoomClock.h"

#include <QElapsedTimer>

namespace {

std::function<uint32_t()> &tickSource()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t monotonicTicks()
{
    static QElapsedTimer timer;
    // The first call starts the timer, so the default count begins near 0.
    if (!timer.isValid())
        timer.start();
    return uint32_t(timer.elapsed());
}

} // namespace

uint32_t RoomClock::tickCount()
{
    const std::function<uint32_t()> &source = tickSource();
    return source ? source() : monotonicTicks();
}

void RoomClock::setTickSource(std::function<uint32_t()> source)
{
    tickSource() = std::move(source);
}
