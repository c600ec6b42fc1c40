#include "framework/PictureRead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QThreadPool>

#include <atomic>

namespace {

const QEvent::Type kReadDone = QEvent::Type(QEvent::registerEventType());

struct ReadDone : QEvent
{
    ReadDone(const QImage &picture, const QByteArray &png, ImageGate::Verdict verdict)
        : QEvent(kReadDone)
        , picture(picture)
        , png(png)
        , verdict(verdict)
    { }

    QImage picture;
    QByteArray png;
    ImageGate::Verdict verdict;
};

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
    m_shared->abandoned = true;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->read = nullptr;
}

PictureRead *PictureRead::run(const QString &path, QObject *parent, bool png, Job job)
{
    auto *read = new PictureRead(path, parent);
    std::shared_ptr<Shared> shared = read->m_shared;
    QThreadPool::globalInstance()->start([shared, png, job = std::move(job)] {
        ImageGate::Verdict verdict = ImageGate::Verdict::Acceptable;
        const QImage picture = job(&verdict, &shared->abandoned);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        if (png && !picture.isNull() && !shared->abandoned
            && !(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG")))
            encoded.clear();
        QMutexLocker lock(&shared->mutex);
        if (shared->read)
            QCoreApplication::postEvent(shared->read, new ReadDone(picture, encoded, verdict));
    });
    return read;
}

PictureRead *PictureRead::start(const QString &path, const QRect &part, const QSize &fit,
    const ImageGate::Limits &limits, QObject *parent, bool png)
{
    return run(
        path, parent, png, [path, part, fit, limits](ImageGate::Verdict *verdict, const std::atomic_bool *abandoned) {
            return ImageGate::readPart(path, part, fit, limits, verdict, abandoned);
        });
}

QSize PictureRead::fitted(const QSize &size, const QSize &fit)
{
    return size.boundedTo(size.scaled(fit, Qt::KeepAspectRatio)).expandedTo(QSize(1, 1));
}

PictureRead *PictureRead::startCopy(
    const QString &path, const QSize &size, const QSize &fit, const ImageGate::Limits &limits, QObject *parent)
{
    return start(path, QRect(QPoint(0, 0), size), fitted(size, fit), limits, parent, true);
}

PictureRead *PictureRead::startWhole(
    const QString &path, const QSize &fit, const ImageGate::Limits &limits, QObject *parent)
{
    return run(path, parent, true, [path, fit, limits](ImageGate::Verdict *verdict, const std::atomic_bool *abandoned) {
        QSize size;
        *verdict = ImageGate::check(path, limits, &size);
        if (*verdict != ImageGate::Verdict::Acceptable)
            return QImage();
        return ImageGate::readPart(path, QRect(QPoint(0, 0), size), fitted(size, fit), limits, verdict, abandoned);
    });
}

void PictureRead::customEvent(QEvent *event)
{
    if (event->type() != kReadDone) {
        QObject::customEvent(event);
        return;
    }
    const auto *done = static_cast<ReadDone *>(event);
    m_png = done->picture.isNull() ? QByteArray() : done->png;
    emit finished(done->picture, done->verdict);
}

QStringList PictureRead::pageArguments(const QSize &size) const
{
    const QString url = m_png.isEmpty()
        ? QString()
        : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(m_png.toBase64());
    return { m_path, url, QString::number(size.width()), QString::number(size.height()) };
}
