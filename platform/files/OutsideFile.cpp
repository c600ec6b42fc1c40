#include "OutsideFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

OutsideFile::Result refused(const QString &why)
{
    OutsideFile::Result result;
    result.status = OutsideFile::Status::Refused;
    result.why = why;
    return result;
}

} // namespace

OutsideFile::Result OutsideFile::read(const QString &path, qint64 limit)
{
    if (path.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(path);
    // Opened without waiting, so that a FIFO with no writer answers at once; the type is checked on what was
    // opened, not on the name, which another process could swap in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return refused(systemError(error));
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(systemError(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(S_ISDIR(info.st_mode) ? QStringLiteral("a folder, not a file")
                                             : QStringLiteral("not a regular file"));
    }
    if (info.st_size > limit) {
        ::close(fd);
        return refused(QStringLiteral("%1 bytes, more than the %2 bytes such a file may have")
                           .arg(qint64(info.st_size))
                           .arg(limit));
    }
    Result result;
    result.status = Status::Read;
    // The file may grow while it is read; never past the limit.
    result.data.resize(int(qMin<qint64>(info.st_size, limit)) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == result.data.size()) {
            if (total > limit)
                break;
            result.data.resize(int(qMin<qint64>(limit + 1, total * 2 + 4096)));
        }
        const ssize_t got = ::read(fd, result.data.data() + total, size_t(result.data.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return refused(systemError(error));
        }
        if (got == 0)
            break;
        total += got;
    }
    ::close(fd);
    if (total > limit)
        return refused(QStringLiteral("more than the %1 bytes such a file may have").arg(limit));
    result.data.truncate(int(total));
    return result;
}
