/*
 * Reads, decodes and optionally encodes pictures on a thread pool worker and brings the result
 * back as a Qt event. The start functions wrap their work in a job and hand it to run(), which
 * creates the read, queues the job and returns at once. The worker fills in the picture, digest
 * and verdict, then posts a ReadDone; customEvent() stores its parts and emits finished. Worker
 * and read meet only in the Shared block, which both hold by shared pointer.
 */
#include "framework/PictureRead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QMutex>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QEvent::Type kReadDone = QEvent::Type(QEvent::registerEventType());

struct ReadDone : QEvent
{
    ReadDone(const QImage &picture, const QByteArray &png, const QByteArray &digest, ImageGate::Verdict verdict)
        : QEvent(kReadDone)
        , picture(picture)
        , png(png)
        , digest(digest)
        , verdict(verdict)
    { }

    QImage picture;
    QByteArray png;
    QByteArray digest;
    ImageGate::Verdict verdict;
};

// The SHA-256 of the file's bytes, read in blocks; empty when it is no regular file, cannot be read or holds more
// than `most` bytes. O_NONBLOCK: a FIFO put at the name meanwhile must not hold the worker in open().
QByteArray digestOf(const QString &path, qint64 most, const std::atomic_bool *abandoned)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat status;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The size test refuses a large file before a byte is read; the running total below catches
    // one that grows afterwards.
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= most;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (whole && !*abandoned) {
        const ssize_t got = ::read(fd, block.data(), size_t(block.size()));
        if (got == 0)
            break;
        total += got;
        // A failed read gives -1, which clears `whole` and so ends the loop without a digest.
        whole = got > 0 && total <= most;
        if (whole)
            hash.addData(block.constData(), int(got));
    }
    ::close(fd);
    // An abandoned read has hashed only the start of the file, so its digest must not get out.
    return whole && !*abandoned ? hash.result() : QByteArray();
}

} // namespace

// What the worker and the read share: the read to tell, null once it is gone. The worker posts under the mutex,
// so the read cannot be deleted between its check and the post (deletion drops the events posted to it). A read
// that is gone abandons its decoding, so that a newer one never waits behind it.
struct PictureRead::Shared
{
    QMutex mutex;
    PictureRead *read = nullptr;
    std::atomic_bool abandoned { false };
};

PictureRead::PictureRead(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->read = this;
}

PictureRead::~PictureRead()
{
    // Set before the lock is taken, so that a worker still decoding sees it at once. The lock then
    // waits for a post under way, and after it the worker finds null.
    m_shared->abandoned = true;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->read = nullptr;
}

PictureRead *PictureRead::run(const QString &path, QObject *parent, bool png, Job job)
{
    auto *read = new PictureRead(path, parent);
    // The worker keeps its own reference, as the read and its m_shared may be deleted while the
    // job runs.
    std::shared_ptr<Shared> shared = read->m_shared;
    QThreadPool::globalInstance()->start([shared, png, job = std::move(job)] {
        ImageGate::Verdict verdict = ImageGate::Verdict::Acceptable;
        QByteArray digest;
        const QImage picture = job(&verdict, &shared->abandoned, &digest);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        // A picture that failed to encode leaves no half-written PNG behind; the picture itself is
        // still reported.
        if (png && !picture.isNull() && !shared->abandoned
            && !(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG")))
            encoded.clear();
        QMutexLocker lock(&shared->mutex);
        if (shared->read)
            QCoreApplication::postEvent(shared->read, new ReadDone(picture, encoded, digest, verdict));
    });
    return read;
}

PictureRead *PictureRead::start(const QString &path, const QRect &part, const QSize &fit,
    const ImageGate::Limits &limits, QObject *parent, bool png)
{
    return run(path, parent, png,
        [path, part, fit, limits](ImageGate::Verdict *verdict, const std::atomic_bool *abandoned, QByteArray *) {
            return ImageGate::readPart(path, part, fit, limits, verdict, abandoned);
        });
}

QSize PictureRead::fitted(const QSize &size, const QSize &fit)
{
    // 4000x3000 into 800x800 gives 800x600; 100x50 would scale up to 800x400 and is held at
    // 100x50. 10000x2 into 100x100 would get height 0, which the last step raises to 1.
    return size.boundedTo(size.scaled(fit, Qt::KeepAspectRatio)).expandedTo(QSize(1, 1));
}

PictureRead *PictureRead::startCopy(
    const QString &path, const QSize &size, const QSize &fit, const ImageGate::Limits &limits, QObject *parent)
{
    return start(path, QRect(QPoint(0, 0), size), fitted(size, fit), limits, parent, true);
}

PictureRead *PictureRead::startWhole(const QString &path, const QSize &fit, const ImageGate::Limits &limits,
    QObject *parent, const QByteArray &unlessDigest)
{
    auto *read = run(path, parent, true,
        [path, fit, limits, unlessDigest](
            ImageGate::Verdict *verdict, const std::atomic_bool *abandoned, QByteArray *digest) {
            *digest = digestOf(path, limits.bytes, abandoned);
            // A match reports a null picture with the verdict still Acceptable, so a receiver has
            // to ask unchanged() to tell this from a failure. An empty digest never matches, and
            // the gate's check then decides.
            if (!digest->isEmpty() && *digest == unlessDigest)
                return QImage();
            QSize size;
            *verdict = ImageGate::check(path, limits, &size);
            if (*verdict != ImageGate::Verdict::Acceptable)
                return QImage();
            return ImageGate::readPart(path, QRect(QPoint(0, 0), size), fitted(size, fit), limits, verdict, abandoned);
        });
    // Setting this after the job was queued is early enough: the job has its own copy, and
    // customEvent() runs only once this thread is back in its event loop.
    read->m_unlessDigest = unlessDigest;
    return read;
}

void PictureRead::customEvent(QEvent *event)
{
    if (event->type() != kReadDone) {
        QObject::customEvent(event);
        return;
    }
    const auto *done = static_cast<ReadDone *>(event);
    m_png = done->picture.isNull() ? QByteArray() : done->png;
    m_digest = done->digest;
    m_unchanged = !m_digest.isEmpty() && m_digest == m_unlessDigest;
    // Emitted last, so that a slot can already call png(), digest(), unchanged() and
    // pageArguments().
    emit finished(done->picture, done->verdict);
}

QStringList PictureRead::pageArguments(const QSize &size) const
{
    const QString url = m_png.isEmpty()
        ? QString()
        : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(m_png.toBase64());
    return { m_path, url, QString::number(size.width()), QString::number(size.height()) };
}
