/*
 * Keeps the signal in the counter of an eventfd: set adds 1, reset reads the counter back to 0,
 * and isSet polls without reading, so looking at the signal does not clear it.
 */
#include "WakeupEvent.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeupEvent::WakeupEvent()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{ }

WakeupEvent::~WakeupEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WakeupEvent::set()
{
    if (m_fd < 0)
        return false;
    const std::uint64_t one = 1;
    // A counter already near its limit refuses the write, but it is set anyway.
    return ::write(m_fd, &one, sizeof one) == sizeof one || isSet();
}

void WakeupEvent::reset()
{
    std::uint64_t count;
    // The descriptor is non-blocking, so this returns at once when nothing was set.
    if (m_fd >= 0)
        (void)::read(m_fd, &count, sizeof count);
}

bool WakeupEvent::isSet() const
{
    if (m_fd < 0)
        return false;
    pollfd fd = { m_fd, POLLIN, 0 };
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}
