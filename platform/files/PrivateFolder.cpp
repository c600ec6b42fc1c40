#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

bool isFolder(const QByteArray &name)
{
    struct stat info;
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes one folder whose parent exists. A folder just made gets exactly 0700 (a umask may take the owner's bits
// too); it is reached without following a link, so a link put at its name meanwhile changes nothing.
bool makeOne(const QByteArray &name)
{
    if (::mkdir(name.constData(), kOwnerOnly) != 0)
        return errno == EEXIST && isFolder(name);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return isFolder(name);
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != kOwnerOnly)
        ::fchmod(fd, kOwnerOnly);
    ::close(fd);
    return true;
}

} // namespace

bool PrivateFolder::make(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (isFolder(QFile::encodeName(folder)))
        return true;
    // The missing folders from the top down.
    int from = 1;
    while (from > 0 && from <= folder.size()) {
        const int slash = folder.indexOf(QLatin1Char('/'), from);
        const QString part = slash < 0 ? folder : folder.left(slash);
        const QByteArray name = QFile::encodeName(part);
        if (!isFolder(name) && !makeOne(name))
            return false;
        from = slash < 0 ? -1 : slash + 1;
    }
    return isFolder(QFile::encodeName(folder));
}

bool PrivateFolder::makeFile(const QString &path)
{
    const int fd = openFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int PrivateFolder::openFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO at the name cannot hold the caller; it is refused below.
    const int fd = ::open(
        name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    struct stat info;
    const bool ownerOnly = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && ((info.st_mode & 07777) == (S_IRUSR | S_IWUSR) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0);
    if (!ownerOnly) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool PrivateFolder::isOwnersAlone(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    // The folder above is the one the name lives in; a link there is followed, it is its target that holds it.
    struct stat holder;
    if (::stat(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), &holder) != 0)
        return false;
    const bool holderTrusted = holder.st_uid == ::geteuid() || holder.st_uid == 0;
    const bool othersCannotRemove = (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (holder.st_mode & S_ISVTX) != 0;
    return holderTrusted && othersCannotRemove;
}
