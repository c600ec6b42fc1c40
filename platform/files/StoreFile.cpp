#include "StoreFile.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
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

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A temporary file is named after the final one: a hidden ".<name>.halvi-saving-" and six of those letters, a mark
// in the name that no user chooses for a file of their own. A leftover is a file of that name that no write holds,
// so that is all the clean-up of leftovers ever takes; a user's "<name>.saving-backup" is none.
const char kTemporaryMark[] = ".halvi-saving-";
constexpr int kTemporaryLetters = 6;

QByteArray temporaryPrefix(const QByteArray &finalName)
{
    return '.' + finalName + kTemporaryMark;
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the entry of the folder is a temporary file of the final file of that name.
bool isTemporaryOf(const QByteArray &entry, const QByteArray &finalName)
{
    const QByteArray prefix = temporaryPrefix(finalName);
    if (entry.size() != prefix.size() + kTemporaryLetters || !entry.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < entry.size(); ++i) {
        if (!std::strchr(kLetters, entry.at(i)) || entry.at(i) == '\0')
            return false;
    }
    return true;
}

// Removes the temporary files of the final file that writes killed on their way (SIGKILL, a power cut) left
// behind. A write holds a lock on its temporary file until it is in place, so one that is still going on (another
// thread, another process) is left alone; so is a file that is not this user's, or no plain file, and every one on
// a file system that refuses locks, where a write that goes on cannot be told from one that was killed.
void removeLeftovers(const QByteArray &final)
{
    const int slash = final.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : final.left(slash);
    const QByteArray finalName = final.mid(slash + 1);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> found;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryOf(name, finalName))
            found.append(folder + '/' + name);
    }
    ::closedir(dir);
    for (const QByteArray &path : found) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Makes a temporary file beside the final one, opened for writing and locked for the life of the write, created
// with the mode given (the kernel takes the umask from it); -1 with the reason when none can be made. Only a lock
// that another holds makes a name taken: on a file system that refuses locks (an NFS mount without its lock
// service answers ENOLCK) the write goes on without one.
int createTemporary(const QByteArray &final, mode_t mode, QByteArray *temporary, QString *why)
{
    const int slash = final.lastIndexOf('/');
    const QByteArray prefix = final.left(slash + 1) + temporaryPrefix(final.mid(slash + 1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < kTemporaryLetters; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) {
            *why = systemError(errno);
            return -1;
        }
        if (fd < 0)
            continue;
        // A clean-up of leftovers may have taken the file between its making and its lock: it holds the lock and
        // removes the file, so another name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        struct stat made;
        struct stat named;
        if (::fstat(fd, &made) != 0) {
            *why = systemError(errno);
            ::unlink(name.constData());
            ::close(fd);
            return -1;
        }
        // The clean-up removed it before the lock was taken: the name is no longer this file.
        if (::lstat(name.constData(), &named) != 0 || !sameFile(made, named)) {
            ::close(fd);
            continue;
        }
        *temporary = name;
        return fd;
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

namespace {

// Where the new text goes once it is written out: at the name, in place of whatever stands there, or only where
// nothing stands.
enum class Place { Replace, NewOnly };

// Puts the temporary file at the final name without replacing anything that stands there: EEXIST when something
// does, a link included. A file system that has no such rename takes a hard link instead.
int placeNew(const QByteArray &temporary, const QByteArray &final)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(temporary.constData(), final.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

bool writeFile(const QString &path, const QByteArray &data, QString *why, StoreFile::Link link,
    StoreFile::Access access, Place place, bool *taken)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFolder::make(folder))
        return fail(QStringLiteral("the folder %1 cannot be made").arg(folder));

    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray final = name;
    QString reason;
    if (link == StoreFile::Link::Follow && !followLinks(name, &final, &reason))
        return fail(reason);

    // Every write of the file clears what killed ones left, whatever becomes of this one: a new file that finds its
    // name taken is written nowhere, and the leftovers of the write that took it would stay for good.
    removeLeftovers(final);

    // What stands at the name: a link that is to be replaced counts as itself, not as what it points to.
    struct stat old;
    const int found
        = link == StoreFile::Link::Follow ? ::stat(final.constData(), &old) : ::lstat(final.constData(), &old);
    const bool existed = found == 0;
    if (existed && place == Place::NewOnly) {
        *taken = true;
        return fail(systemError(EEXIST));
    }
    if (existed && S_ISDIR(old.st_mode))
        return fail(QStringLiteral("a folder stands where the file should be"));
    // A file its owner made read-only stays as it is.
    if (existed && S_ISREG(old.st_mode) && ::access(final.constData(), W_OK) != 0)
        return fail(QStringLiteral("the file is read-only: %1").arg(systemError(errno)));
    // A replaced file keeps its permissions; a new one gets the usual ones unless it is the owner's alone.
    mode_t mode = 0666;
    if (access == StoreFile::Access::OwnerOnly)
        mode = S_IRUSR | S_IWUSR;
    else if (existed && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    const bool exactMode = access == StoreFile::Access::OwnerOnly || (existed && S_ISREG(old.st_mode));

    QByteArray temporary;
    // Made owner-only, so that the file is never more open than the final one while it is written.
    const int fd = createTemporary(final, exactMode ? mode_t(S_IRUSR | S_IWUSR) : mode, &temporary, &reason);
    if (fd < 0)
        return fail(reason);
    auto abandon = [&](int error) {
        ::unlink(temporary.constData());
        ::close(fd);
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
    if (place == Place::NewOnly) {
        // Something came to the name while the text was written: it stays, and the text goes elsewhere.
        if (const int error = placeNew(temporary, final)) {
            *taken = error == EEXIST;
            return abandon(error);
        }
        ::close(fd);
        return true;
    }
    // rename() puts the new file at the name; a link at that name is itself replaced, never followed. The file is
    // still open, so its lock keeps a clean-up of leftovers away until it is in place.
    if (::rename(temporary.constData(), final.constData()) != 0)
        return abandon(errno);
    ::close(fd);
    return true;
}

} // namespace

bool StoreFile::write(const QString &path, const QByteArray &data, QString *why, Link link, Access access)
{
    bool taken = false;
    return writeFile(path, data, why, link, access, Place::Replace, &taken);
}

bool StoreFile::writeNew(const QString &path, const QByteArray &data, bool *taken, QString *why)
{
    *taken = false;
    return writeFile(path, data, why, Link::Replace, Access::OwnerOnly, Place::NewOnly, taken);
}
