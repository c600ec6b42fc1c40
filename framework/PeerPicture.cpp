#include "framework/PeerPicture.h"

#include "app/CLogManager.h"
#include "framework/AppClock.h"
#include "framework/ImageGate.h"
#include "framework/PictureCopyFolder.h"
#include "framework/PictureRead.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/StoreFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The folder's trim takes a file at a copy's name larger than any copy of these boxes can be for no copy.
constexpr bool keepsWithinTheLargestBox(const QSize &box)
{
    return box.width() <= PictureCopyFolder::kLargestBox.width()
        && box.height() <= PictureCopyFolder::kLargestBox.height();
}
static_assert(keepsWithinTheLargestBox(PeerPicture::kIconBox) && keepsWithinTheLargestBox(PeerPicture::kCardBox)
    && keepsWithinTheLargestBox(PeerPicture::kCoverBox));

// The version of the file at the path: which file it is and when it last changed, so that a picture the engine
// replaced (written anew, or renamed over the old one) is told apart; empty when it is no regular file.
QString versionOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(qulonglong(status.st_dev))
        .arg(qulonglong(status.st_ino))
        .arg(qlonglong(status.st_size))
        .arg(qlonglong(status.st_mtim.tv_sec))
        .arg(qlonglong(status.st_mtim.tv_nsec));
}

QString hashed(const QString &text, int length)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(length));
}

QString keyOf(const QString &source, const QSize &box)
{
    return QStringLiteral("%1|%2x%3").arg(QDir::cleanPath(source)).arg(box.width()).arg(box.height());
}

// The copies of one picture in one box share a stem; the version names each of them.
QString copyName(const QString &key, const QString &version)
{
    return hashed(key, 24) + QLatin1Char('-') + hashed(version, 16) + QStringLiteral(".png");
}

QString reasonOf(ImageGate::Verdict verdict)
{
    switch (verdict) {
    case ImageGate::Verdict::NotAFile:
        return QStringLiteral("no regular file");
    case ImageGate::Verdict::TooManyBytes:
        return QStringLiteral("too many bytes");
    case ImageGate::Verdict::NotAPicture:
        return QStringLiteral("no PNG or JPEG picture, or a damaged one");
    case ImageGate::Verdict::TooManyPixels:
        return QStringLiteral("too many pixels");
    case ImageGate::Verdict::TooMuchMemory:
        return QStringLiteral("too much memory to decode");
    case ImageGate::Verdict::Acceptable:
        break;
    }
    return QStringLiteral("it could not be encoded");
}

} // namespace

// What a trim's worker and the instance share: the instance to tell, null once it is gone. The worker posts
// under the mutex, so the instance cannot be deleted between its check and the post.
struct PeerPicture::TrimTell
{
    QMutex mutex;
    PeerPicture *owner = nullptr;
};

PeerPicture::PeerPicture(QObject *parent)
    : QObject(parent)
    , m_started(AppClock::secondsSinceEpoch())
    , m_trimAt(PictureCopyFolder::kMostBytes)
    , m_trimTell(std::make_shared<TrimTell>())
{
    m_trimTell->owner = this;
    trimFolder();
}

PeerPicture::~PeerPicture()
{
    QMutexLocker lock(&m_trimTell->mutex);
    m_trimTell->owner = nullptr;
}

QString PeerPicture::fileVersion(const QString &path)
{
    return versionOf(path);
}

void PeerPicture::trimFolder()
{
    const QString place = cacheFolder();
    if (place.isEmpty() || m_trimming)
        return;
    m_trimming = true;
    const qint64 now = AppClock::secondsSinceEpoch();
    const qint64 keepUsedSince = m_started;
    std::shared_ptr<TrimTell> tell = m_trimTell;
    QThreadPool::globalInstance()->start([place, now, keepUsedSince, tell] {
        const PictureCopyFolder::Trimmed left = PictureCopyFolder::trim(place, now, keepUsedSince);
        QMutexLocker lock(&tell->mutex);
        if (PeerPicture *owner = tell->owner)
            QMetaObject::invokeMethod(
                owner, [owner, left] { owner->trimmed(left.kept, left.keptBytes, left.removed); },
                Qt::QueuedConnection);
    });
}

void PeerPicture::trimmed(int kept, qint64 keptBytes, int removed)
{
    m_trimming = false;
    m_folderBytes = keptBytes;
    // The running client's own copies stay past the bound; the folder is read again once another MiB of copies
    // was written, not for each copy.
    m_trimAt = std::max(PictureCopyFolder::kMostBytes, keptBytes) + 1024 * 1024;
    if (removed > 0)
        CLogManager::Log_Main_Append(
            0, u"picture copies: %d taken away, %d kept (%I64d bytes)", removed, kept, keptBytes);
    emit folderTrimmed(kept, keptBytes, removed);
}

void PeerPicture::takeCopy(Entry &entry, const QString &copy)
{
    PictureCopyFolder::markUsed(copy, AppClock::secondsSinceEpoch());
    entry.copy = copy;
    entry.copyId = PictureCopyFolder::identity(copy);
}

PeerPicture *PeerPicture::instance()
{
    static QPointer<PeerPicture> one;
    if (!one)
        one = new PeerPicture(QCoreApplication::instance());
    return one;
}

QString PeerPicture::folder()
{
    const QString path
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tarvo/pictures");
    if (!PrivateFolder::make(path) || !PrivateFolder::isOwnersAlone(path))
        return QString();
    return path;
}

QString PeerPicture::cacheFolder()
{
    // Checked once; a folder that could not be used is tried again at the next picture.
    if (m_folder.isEmpty())
        m_folder = folder();
    return m_folder;
}

QString PeerPicture::shown(
    const QString &source, const QSize &box, const QString &fallback, QObject *context, Shown later)
{
    const QString key = keyOf(source, box);
    const QString version = versionOf(source);
    const QString stem = hashed(key, 24);
    if (version.isEmpty()) {
        // The picture is gone: so are its copies, which must not stand in for it.
        if (m_entries.contains(key)) {
            Entry entry = m_entries.take(key);
            delete entry.read;
            removeCopies(stem);
        }
        return fallback;
    }
    Entry &entry = m_entries[key];
    if (entry.version == version) {
        if (entry.refused)
            return fallback;
        // Still the very file the client wrote or checked: a copy taken away (by a trim) or replaced is made anew.
        if (!entry.copy.isEmpty() && PictureCopyFolder::identity(entry.copy) == entry.copyId)
            return entry.copy;
        if (entry.read) {
            entry.waiters.append({ context, fallback, std::move(later) });
            return fallback;
        }
    }
    // A new picture, or a new version of it: the old read is given up and its waiters wait for this one. The copy
    // of the version before is kept for the read, so that a file written anew with the same bytes keeps it.
    const QByteArray madeFrom = entry.copy.isEmpty() ? QByteArray() : entry.digest;
    const QString earlier = madeFrom.isEmpty() ? QString() : entry.copy;
    delete entry.read;
    entry.version = version;
    entry.copy.clear();
    entry.copyId.clear();
    entry.digest.clear();
    entry.refused = false;
    const QString place = cacheFolder();
    if (place.isEmpty()) {
        refuse(entry, source, QStringLiteral("no private cache folder for its copy"));
        return fallback;
    }
    const QString copy = place + QLatin1Char('/') + copyName(key, version);
    if (PictureCopyFolder::isCopy(copy, box)) {
        // Made for this version in an earlier run.
        takeCopy(entry, copy);
        return copy;
    }
    // Whatever else stands at the copy's name (a link, a file of another size or kind) is no copy the client
    // wrote: it goes (a link itself, never what it points to), and the copy is made anew.
    QFile::remove(copy);
    entry.waiters.append({ context, fallback, std::move(later) });
    entry.earlier = earlier;
    startRead(entry, key, source, box, madeFrom);
    return fallback;
}

void PeerPicture::startRead(
    Entry &entry, const QString &key, const QString &source, const QSize &box, const QByteArray &digest)
{
    entry.read = PictureRead::startWhole(source, box, ImageGate::kPeerLimits, this, digest);
    connect(entry.read, &PictureRead::finished, this,
        [this, key, source, box](const QImage &, ImageGate::Verdict verdict) { finish(key, source, box, verdict); });
}

void PeerPicture::finish(const QString &key, const QString &source, const QSize &box, ImageGate::Verdict verdict)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end() || !found->read)
        return;
    Entry &entry = *found;
    PictureRead *read = entry.read;
    entry.read = nullptr;
    read->deleteLater();
    const QString place = cacheFolder();
    const QString copy = place.isEmpty() ? QString() : place + QLatin1Char('/') + copyName(key, entry.version);
    const QString earlier = std::exchange(entry.earlier, QString());
    QString why;
    if (read->unchanged()) {
        // The same bytes written anew: the copy made of them goes on under the new version's name. One that is
        // gone meanwhile, or is no longer the client's, is made anew.
        if (copy.isEmpty() || !PictureCopyFolder::isCopy(earlier, box) || !QFile::rename(earlier, copy)) {
            startRead(entry, key, source, box, QByteArray());
            return;
        }
        takeCopy(entry, copy);
        entry.digest = read->digest();
    } else if (read->png().isEmpty()) {
        refuse(entry, source, reasonOf(verdict));
    } else if (copy.isEmpty()
        || !StoreFile::write(copy, read->png(), &why, StoreFile::Link::Replace, StoreFile::Access::OwnerOnly)) {
        refuse(entry, source, QStringLiteral("its copy could not be kept: ") + why);
    } else {
        takeCopy(entry, copy);
        entry.digest = read->digest();
        m_folderBytes += read->png().size();
        if (m_folderBytes > m_trimAt)
            trimFolder();
    }

    // Only the copy of the picture as it is now is kept: none when it is refused.
    removeCopies(hashed(key, 24), entry.copy);
    const QList<Waiter> waiters = std::exchange(entry.waiters, {});
    const QString shownCopy = entry.copy;
    for (const Waiter &waiter : waiters) {
        if (waiter.context && waiter.later)
            waiter.later(shownCopy.isEmpty() ? waiter.fallback : shownCopy);
    }
}

void PeerPicture::refuse(Entry &entry, const QString &source, const QString &reason)
{
    entry.refused = true;
    entry.copy.clear();
    const QString logged = QDir::cleanPath(source) + QLatin1Char('|') + entry.version;
    if (m_logged.contains(logged))
        return;
    m_logged.insert(logged);
    CLogManager::Log_Main_Append(0, u"picture not shown: %.1000s (%s)", source, reason);
}

void PeerPicture::removeCopies(const QString &stem, const QString &keep)
{
    const QString place = cacheFolder();
    if (place.isEmpty())
        return;
    const QDir dir(place);
    for (const QString &name : dir.entryList({ stem + QStringLiteral("-*.png") }, QDir::Files | QDir::System)) {
        const QString path = dir.filePath(name);
        if (path != keep)
            QFile::remove(path);
    }
}
