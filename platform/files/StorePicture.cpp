#include "StorePicture.h"

#include "StoreFile.h"

#include <QBuffer>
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
