#include "CrossProcessMutex.h"

#include "UserRuntimeFolder.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

CrossProcessMutex::CrossProcessMutex(const QString &name)
{
    const QString path = UserRuntimeFolder::filePath(name, ".lock");
    if (!path.isEmpty())
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

CrossProcessMutex::~CrossProcessMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CrossProcessMutex::lock()
{
    if (m_fd < 0)
        return false;
    m_threads.lock();
    int result;
    do
        result = ::flock(m_fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_threads.unlock();
        return false;
    }
    return true;
}

bool CrossProcessMutex::tryLock(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
    if (!m_threads.try_lock_for(std::chrono::milliseconds(deadline.remainingTime())))
        return false;
    // flock has no time limit of its own: try without blocking until the time is up.
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_threads.unlock();
    return false;
}

void CrossProcessMutex::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    m_threads.unlock();
}
