/*
 * Locks a directory through its own descriptor, without waiting, and leaves that descriptor open
 * for the caller to close.
 */
#include "LogFolderLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int LogFolderLock::take(const QString &folder, bool *another)
{
    if (another)
        *another = false;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    // Read errno before close(), which may overwrite it; EWOULDBLOCK means another descriptor
    // holds the lock.
    if (another)
        *another = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
}
