#include "CrossProcessEvent.h"

#include "UserRuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openLockFile(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool flockWaiting(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Serialises taking and giving up a name, so that no process finds the name owned while its pipe is not
// ready yet. Held only for a few system calls.
class SetupLock
{
public:
    explicit SetupLock(const QString &name)
    {
        const QString path = UserRuntimeFolder::filePath(name, ".setup");
        if (path.isEmpty())
            return;
        m_fd = openLockFile(path);
        if (m_fd >= 0 && !flockWaiting(m_fd, LOCK_EX)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SetupLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

CrossProcessEvent::~CrossProcessEvent()
{
    close();
}

CrossProcessEvent::Result CrossProcessEvent::create(const QString &name)
{
    close();
    SetupLock setup(name);
    if (!setup.isHeld())
        return Result::Failed;

    const int ownerFd = openLockFile(UserRuntimeFolder::filePath(name, ".owner"));
    if (ownerFd < 0)
        return Result::Failed;
    if (::flock(ownerFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(ownerFd);
        if (error != EWOULDBLOCK)
            return Result::Failed;
        m_name = name;
        return Result::Opened;
    }

    // A pipe left by an owner that died may still hold its sets: start from a fresh one.
    const QByteArray pipePath = QFile::encodeName(UserRuntimeFolder::filePath(name, ".fifo"));
    ::unlink(pipePath.constData());
    if (::mkfifo(pipePath.constData(), 0600) != 0) {
        ::close(ownerFd);
        return Result::Failed;
    }
    // Read-write, so the pipe always has a writer and never reports a hang-up while nobody sets it.
    m_pipeFd = ::open(pipePath.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (m_pipeFd < 0) {
        ::unlink(pipePath.constData());
        ::close(ownerFd);
        return Result::Failed;
    }
    m_ownerFd = ownerFd;
    m_name = name;
    return Result::Created;
}

void CrossProcessEvent::close()
{
    if (m_ownerFd >= 0) {
        // Removed before ownership is given up, so the pipe of a next owner is never removed by mistake.
        SetupLock setup(m_name);
        ::unlink(QFile::encodeName(UserRuntimeFolder::filePath(m_name, ".fifo")).constData());
        ::close(m_pipeFd);
        ::close(m_ownerFd);
    }
    m_pipeFd = -1;
    m_ownerFd = -1;
    m_name.clear();
}

bool CrossProcessEvent::set()
{
    static const char byte = 1;
    if (m_pipeFd >= 0)
        return ::write(m_pipeFd, &byte, 1) == 1 || errno == EAGAIN; // a full pipe is set already
    if (m_name.isEmpty())
        return false;
    const QString path = UserRuntimeFolder::filePath(m_name, ".fifo");
    if (path.isEmpty())
        return false;
    // Without a reader (no live owner) opening for writing fails with ENXIO instead of waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool done = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
    done = done && (::write(fd, &byte, 1) == 1 || errno == EAGAIN);
    ::close(fd);
    return done;
}

bool CrossProcessEvent::take()
{
    if (m_pipeFd < 0)
        return false;
    char buffer[64];
    bool taken = false;
    ssize_t got;
    while ((got = ::read(m_pipeFd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        taken = taken || got > 0;
    return taken;
}
