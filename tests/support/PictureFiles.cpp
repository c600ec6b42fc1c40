#include "PictureFiles.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include <sys/stat.h>

namespace halvi::test {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk: its length, type, data and the checksum of type and data.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + body + bigEndian(crc32(body));
}

} // namespace

QString writePicture(const QString &path, int width, int height, const char *format, bool noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int low = noise ? int(random.bounded(64u)) : 0;
            line[x] = qRgb((x % 256) ^ low, (y % 256) ^ low, low * 4);
        }
    }
    return image.save(path, format, noise ? 95 : -1) ? path : QString();
}

QByteArray pngHeadClaiming(int width, int height)
{
    // Width, height, 8 bits a sample, RGB, deflate, adaptive filter, no interlace.
    const QByteArray body = QByteArray("IHDR") + bigEndian(quint32(width)) + bigEndian(quint32(height))
        + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", body.mid(4)) + chunk("IDAT", QByteArray(8, '\0'))
        + chunk("IEND", QByteArray());
}

bool writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == head.size()
        && file.resize(size);
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace halvi::test
