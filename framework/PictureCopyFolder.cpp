#include "framework/PictureCopyFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary file of StoreFile's, left by a write that was killed: ".<copy's name>.halvi-saving-" and six letters.
bool isCopyTemporary(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.[0-9a-f]{24}-[0-9a-f]{16}\\.png\\.halvi-saving-.{6}$"));
    return pattern.match(name).hasMatch();
}

// A write takes milliseconds; a temporary file of a day ago belongs to no write that is still going on.
constexpr qint64 kTemporarySeconds = 24 * 3600;

struct Found
{
    QByteArray name;
    qint64 bytes;
    qint64 used;
};

quint32 bigEndian32(const unsigned char *bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// The most bytes a PNG of the box can take as Qt writes it: every row unfiltered in 8-bit RGBA, stored without
// compression (a few bytes a block of the deflate stream), in chunks of 8 KiB, with room for the small chunks.
qint64 mostCopyBytes(const QSize &box)
{
    const qint64 raw = qint64(box.height()) * (1 + 4 * qint64(box.width()));
    return raw + raw / 1024 * 16 + 64 * 1024;
}

} // namespace

bool PictureCopyFolder::isCopyName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{24}-[0-9a-f]{16}\\.png$"));
    return pattern.match(name).hasMatch();
}

PictureCopyFolder::Trimmed PictureCopyFolder::trim(
    const QString &folder, qint64 now, qint64 keepUsedSince, const Bounds &bounds)
{
    Trimmed result;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return result;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return result;
    }
    // Takes the entry away when it still is what was seen: used no later than then (a copy used again while the
    // trim ran stays).
    const auto removeIfUnused = [dirFd, &result](const QByteArray &name, qint64 usedThen) {
        struct stat status;
        if (::fstatat(dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || qint64(status.st_mtim.tv_sec) > usedThen)
            return false;
        if (::unlinkat(dirFd, name.constData(), 0) != 0)
            return false;
        ++result.removed;
        return true;
    };
    QVector<Found> copies;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString text = QFile::decodeName(name);
        const bool copy = isCopyName(text);
        if (!copy && !isCopyTemporary(text))
            continue;
        struct stat status;
        if (::fstatat(dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            continue;
        // No copy the client wrote: a link or anything else planted at a copy's name, or a file there that no box
        // makes a copy as large as. Counted with the copies, one such file alone would make the byte bound take
        // every other copy.
        if (!S_ISREG(status.st_mode) || (copy && qint64(status.st_size) > mostCopyBytes(kLargestBox))) {
            if (::unlinkat(dirFd, name.constData(), 0) == 0)
                ++result.removed;
            continue;
        }
        const qint64 used = status.st_mtim.tv_sec;
        if (!copy) {
            if (now - used > kTemporarySeconds)
                removeIfUnused(name, used);
            continue;
        }
        if (used < keepUsedSince && now - used > bounds.unusedSeconds && removeIfUnused(name, used))
            continue;
        copies.append({ name, qint64(status.st_size), used });
        result.keptBytes += status.st_size;
    }
    ::closedir(dir); // closes dirFd too
    // The longest unused first, until the rest keeps to the bound.
    std::sort(copies.begin(), copies.end(), [](const Found &a, const Found &b) { return a.used < b.used; });
    const int reopened = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (int i = 0; i < copies.size() && result.keptBytes > bounds.mostBytes && reopened >= 0; ++i) {
        const Found &found = copies.at(i);
        if (found.used >= keepUsedSince)
            continue;
        struct stat status;
        if (::fstatat(reopened, found.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || qint64(status.st_mtim.tv_sec) > found.used || ::unlinkat(reopened, found.name.constData(), 0) != 0)
            continue;
        ++result.removed;
        result.keptBytes -= found.bytes;
        copies[i].bytes = -1;
    }
    if (reopened >= 0)
        ::close(reopened);
    result.kept = int(std::count_if(copies.begin(), copies.end(), [](const Found &found) { return found.bytes >= 0; }));
    return result;
}

bool PictureCopyFolder::isCopy(const QString &path, const QSize &box)
{
    // O_NONBLOCK: a FIFO at the name must not hold the GUI thread in open().
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    unsigned char head[24];
    const bool plain = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
        && status.st_nlink == 1 && status.st_size >= qint64(sizeof head) && status.st_size <= mostCopyBytes(box)
        && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    ::close(fd);
    if (!plain)
        return false;
    // The PNG signature, then the IHDR chunk first, as every PNG has it.
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (!std::equal(std::begin(signature), std::end(signature), head) || bigEndian32(head + 8) != 13
        || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const quint32 width = bigEndian32(head + 16);
    const quint32 height = bigEndian32(head + 20);
    return width > 0 && height > 0 && width <= quint32(box.width()) && height <= quint32(box.height());
}

QString PictureCopyFolder::identity(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid())
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(qulonglong(status.st_dev))
        .arg(qulonglong(status.st_ino))
        .arg(qlonglong(status.st_size));
}

void PictureCopyFolder::markUsed(const QString &path, qint64 now)
{
    const struct timespec times[2] = { { time_t(now), 0 }, { time_t(now), 0 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}
