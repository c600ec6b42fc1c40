/*
 * Binds a process to a pidfd and learns of its end by polling it. Descriptor and id are set and
 * cleared together, and a move takes both and leaves the source invalid, so one handle closes the
 * descriptor.
 */
#include "platform/ProcessHandle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

ProcessHandle::ProcessHandle(int64_t processId)
{
    if (processId <= 0)
        return;
    // The C library of the target system may not wrap the call yet.
    const long fd = syscall(SYS_pidfd_open, pid_t(processId), 0u);
    if (fd < 0)
        return;
    m_fd = int(fd);
    m_processId = processId;
}

ProcessHandle::~ProcessHandle()
{
    close();
}

ProcessHandle::ProcessHandle(ProcessHandle &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_processId(std::exchange(other.m_processId, 0))
{ }

ProcessHandle &ProcessHandle::operator=(ProcessHandle &&other) noexcept
{
    if (this != &other) {
        // Without this the descriptor held so far would leak.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_processId = std::exchange(other.m_processId, 0);
    }
    return *this;
}

bool ProcessHandle::hasEnded(int waitMs) const
{
    if (m_fd < 0)
        return true;
    // The descriptor becomes readable once the process has ended.
    pollfd entry { m_fd, POLLIN, 0 };
    int ready = 0;
    do {
        // A negative wait becomes 0, a look without waiting, where poll itself would wait without
        // end.
        ready = ::poll(&entry, 1, waitMs < 0 ? 0 : waitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void ProcessHandle::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_processId = 0;
}
