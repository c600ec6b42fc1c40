#pragma once

#include "framework/ImageGate.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// One read of a part of a picture through the image gate, on a worker thread of the global thread pool, so that
// the GUI keeps turning however long the decoding takes. `finished` comes on the thread the read was started on;
// a read deleted before it finished never reports, and its worker gives up the decoding (a PNG's decoder, which
// cannot be stopped, runs to its end and its picture is dropped).
class PictureRead : public QObject
{
    Q_OBJECT

public:
    // Starts ImageGate::readPart with these arguments; the read is a child of the parent. With png, the worker
    // also encodes the picture as PNG (a photo's copy takes tens of milliseconds to encode).
    static PictureRead *start(const QString &path, const QRect &part, const QSize &fit, const ImageGate::Limits &limits,
        QObject *parent, bool png = false);
    // A page's copy of the whole picture of the size (from the gate's check): fitted into `fit` but never
    // enlarged, encoded as PNG, for pageArguments.
    static PictureRead *startCopy(
        const QString &path, const QSize &size, const QSize &fit, const ImageGate::Limits &limits, QObject *parent);
    // The same for a file not checked yet: the gate's check runs on the worker too, so that no part of the file is
    // read on the calling thread. Its verdict comes in `finished` when the file is refused.
    // The worker first takes the digest of the file's bytes (digest()); when it is `unlessDigest`, the file is the
    // one an earlier read made its copy of, and it is neither checked nor decoded again (unchanged()).
    static PictureRead *startWhole(const QString &path, const QSize &fit, const ImageGate::Limits &limits,
        QObject *parent, const QByteArray &unlessDigest = QByteArray());
    ~PictureRead() override;

    QString path() const { return m_path; }
    // The picture as PNG, once finished when it was asked for; empty when it could not be encoded.
    QByteArray png() const { return m_png; }
    // For startWhole: the SHA-256 of the file's bytes as read (empty when they could not be read, or were more than
    // the limits' bytes), and whether they were the bytes it was told of.
    QByteArray digest() const { return m_digest; }
    bool unchanged() const { return m_unchanged; }
    // The arguments of a picture page's answer to its choice of the file, on_picture_read(file, address, width,
    // height): the PNG as a data address and the file's own size; an empty address when there is no PNG (the file
    // is refused). They go to the page through cusWebCtrl::callPageFunction, never inside the script's text: the
    // web engine holds on to the texts of the scripts it ran, and the client grew by a copy for every picture the
    // user tried.
    QStringList pageArguments(const QSize &size) const;

signals:
    void finished(const QImage &picture, ImageGate::Verdict verdict);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Shared;

    // What a worker does: the picture, and the verdict on the file.
    using Job
        = std::function<QImage(ImageGate::Verdict *verdict, const std::atomic_bool *abandoned, QByteArray *digest)>;

    PictureRead(const QString &path, QObject *parent);
    static PictureRead *run(const QString &path, QObject *parent, bool png, Job job);
    // The size of the picture fitted into `fit`, never enlarged.
    static QSize fitted(const QSize &size, const QSize &fit);

    QString m_path;
    QByteArray m_png;
    QByteArray m_digest;
    QByteArray m_unlessDigest;
    bool m_unchanged = false;
    std::shared_ptr<Shared> m_shared;
};
