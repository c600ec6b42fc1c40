/*
 * Opens or reads a file whose kind and size are not known beforehand, and reports the outcome as a
 * status with a reason. openChecked does the checks for both ways in: open hands the descriptor to
 * a QFile, while read takes the bytes itself and closes it. A file of exactly the limit is still
 * accepted.
 */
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

// Starts from a fresh Result, so bytes read before a failure do not reach the caller.
OutsideFile::Result refused(const QString &why)
{
    OutsideFile::Result result;
    result.status = OutsideFile::Status::Refused;
    result.why = why;
    return result;
}

// Opens the file without waiting, so that a FIFO with no writer answers at once; the type and size are checked on
// what was opened, not on the name, which another process could swap in between. The descriptor, or -1 with the
// status and reason.
int openChecked(const QString &path, qint64 limit, OutsideFile::Status *status, QString *why, qint64 *size)
{
    *status = OutsideFile::Status::Refused;
    if (path.isEmpty()) {
        *status = OutsideFile::Status::Missing;
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since later calls may change errno. A missing file or parent folder
        // becomes Missing, with no reason text.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            *status = OutsideFile::Status::Missing;
        else
            *why = systemError(error);
        return -1;
    }
    struct stat info;
    // The reason is taken before close, which may set errno itself.
    if (::fstat(fd, &info) != 0) {
        *why = systemError(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file");
        ::close(fd);
        return -1;
    }
    if (info.st_size > limit) {
        *why = QStringLiteral("%1 bytes, more than the %2 bytes such a file may have")
                   .arg(qint64(info.st_size))
                   .arg(limit);
        ::close(fd);
        return -1;
    }
    *status = OutsideFile::Status::Read;
    *size = qint64(info.st_size);
    return fd;
}

} // namespace

OutsideFile::Opened OutsideFile::open(const QString &path, qint64 limit)
{
    Opened opened;
    const int fd = openChecked(path, limit, &opened.status, &opened.why, &opened.size);
    if (fd < 0)
        return opened;
    opened.file = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close. The error text is read before the object goes.
    if (!opened.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        opened.status = Status::Refused;
        opened.why = opened.file->errorString();
        opened.file.reset();
    }
    return opened;
}

OutsideFile::Result OutsideFile::read(const QString &path, qint64 limit)
{
    Result result;
    qint64 size = 0;
    const int fd = openChecked(path, limit, &result.status, &result.why, &size);
    if (fd < 0)
        return result;
    // The file may grow while it is read; never past the limit.
    result.data.resize(int(qMin<qint64>(size, limit)) + 1);
    // The buffer has one byte more than expected, so a file of unchanged size ends the loop
    // without growing it: 100 bytes under a limit of 1000 get 101, and the read after them returns
    // 0.
    qint64 total = 0;
    for (;;) {
        // A full buffer with limit + 1 bytes proves the file too long; otherwise it grows, up to
        // that one extra byte at most.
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
    // Cuts off the unused rest of the buffer, also when the file shrank meanwhile.
    result.data.truncate(int(total));
    return result;
}
