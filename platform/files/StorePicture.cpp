/*
 * Both functions gather the complete bytes in memory before StoreFile::write sees them, so a
 * picture that cannot be encoded or read returns false before anything at the path is touched.
 */
#include "StorePicture.h"

#include "StoreFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

bool StorePicture::write(const QImage &picture, const QString &path, QString *why)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        if (why)
            *why = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return StoreFile::write(path, data, why, StoreFile::Link::Replace);
}

bool StorePicture::copy(const QString &source, const QString &path, QString *why)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the picture %1 could not be read: %2").arg(source, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() returns whatever it got even when a read fails partway, so only the error state
    // tells a cut-off picture from a whole one.
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = QStringLiteral("the picture %1 could not be read: %2").arg(source, file.errorString());
        return false;
    }
    return StoreFile::write(path, data, why, StoreFile::Link::Replace);
}
