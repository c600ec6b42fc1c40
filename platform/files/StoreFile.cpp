#include "StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a chain of links at the name ends in; the name itself when it is no link. False, with the reason,
// when the chain cannot be read or loops.
bool followLinks(const QByteArray &name, QByteArray *target, QString *why)
{
    QByteArray current = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t size = ::readlink(current.constData(), buffer, sizeof buffer);
        if (size < 0) {
            *why = systemError(errno);
            return false;
        }
        if (size_t(size) >= sizeof buffer) {
            *why = systemError(ENAMETOOLONG);
            return false;
        }
        const QByteArray link(buffer, int(size));
        if (link.startsWith('/')) {
            current = link;
        } else {
            const int slash = current.lastIndexOf('/');
            current = (slash < 0 ? QByteArray() : current.left(slash + 1)) + link;
        }
    }
    *why = systemError(ELOOP);
    return false;
}

// Makes a temporary file beside the final one, opened for writing, created with the mode given (the kernel takes
// the umask from it); -1 with the reason when none can be made.
int createTemporary(const QByteArray &final, mode_t mode, QByteArray *temporary, QString *why)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = final + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *temporary = name;
            return fd;
        }
        if (errno != EEXIST) {
            *why = systemError(errno);
            return -1;
        }
    }
    *why = systemError(EEXIST);
    return -1;
}

// Writes every byte, going on after a short write or a signal; the error number, or 0.
int writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        next += written;
        left -= size_t(written);
    }
    return 0;
}

} // namespace

bool StoreFile::write(const QString &path, const QByteArray &data, QString *why, Link link, Access access)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder %1 cannot be made").arg(folder));

    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray final = name;
    QString reason;
    if (link == Link::Follow && !followLinks(name, &final, &reason))
        return fail(reason);

    // What stands at the name: a link that is to be replaced counts as itself, not as what it points to.
    struct stat old;
    const int found = link == Link::Follow ? ::stat(final.constData(), &old) : ::lstat(final.constData(), &old);
    const bool existed = found == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(QStringLiteral("a folder stands where the file should be"));
    // A file its owner made read-only stays as it is.
    if (existed && S_ISREG(old.st_mode) && ::access(final.constData(), W_OK) != 0)
        return fail(QStringLiteral("the file is read-only: %1").arg(systemError(errno)));
    // A replaced file keeps its permissions; a new one gets the usual ones unless it is the owner's alone.
    mode_t mode = 0666;
    if (access == Access::OwnerOnly)
        mode = S_IRUSR | S_IWUSR;
    else if (existed && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    const bool exactMode = access == Access::OwnerOnly || (existed && S_ISREG(old.st_mode));

    QByteArray temporary;
    // Made owner-only, so that the file is never more open than the final one while it is written.
    const int fd = createTemporary(final, exactMode ? mode_t(S_IRUSR | S_IWUSR) : mode, &temporary, &reason);
    if (fd < 0)
        return fail(reason);
    auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return fail(systemError(error));
    };
    // The umask may have taken bits the file must have; the temporary file is still empty and no one else's.
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return abandon(errno);
    if (exactMode && (made.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (const int error = writeAll(fd, data))
        return abandon(error);
    // A full disk may show only when the data goes out; the old file is replaced only once it did.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(systemError(error));
    }
    // rename() puts the new file at the name; a link at that name is itself replaced, never followed.
    if (::rename(temporary.constData(), final.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(systemError(error));
    }
    return true;
}
