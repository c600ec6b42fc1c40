/*
 * Builds pictures whose large pixel buffers are owned by a MappedBlock instead of the heap. copy()
 * and converted() both take their target from image(), fill it row by row, then carry over the
 * colour settings with takeLooks(); a null target is returned at once.
 */
#include "framework/MappedMemory.h"

#include "platform/memory/MappedBlock.h"

#include <QColorSpace>

#include <cstring>
#include <limits>


namespace {

qint64 bytesPerLine(int width, QImage::Format format)
{
    // Rounds each row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32
    // * 4 gives 12 bytes.
    return (qint64(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
}

void unmapPicture(void *block)
{
    delete static_cast<MappedBlock *>(block);
}

// What a copy keeps besides the pixels (the colour table only in the same format).
void takeLooks(const QImage &from, QImage &to)
{
    if (from.format() == to.format())
        to.setColorTable(from.colorTable());
    to.setColorSpace(from.colorSpace());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
}

} // namespace

QImage MappedMemory::image(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const qint64 line = bytesPerLine(size.width(), format);
    const qint64 bytes = line * size.height();
    if (bytes < kMappedFrom || line > std::numeric_limits<int>::max())
        return QImage(size, format);
    auto *block = new MappedBlock(std::size_t(bytes));
    if (block->isNull()) {
        delete block;
        return QImage();
    }
    // The picture takes over the block: unmapPicture deletes it once the last QImage sharing these
    // pixels is gone.
    QImage picture(
        static_cast<uchar *>(block->data()), size.width(), size.height(), int(line), format, unmapPicture, block);
    if (picture.isNull())
        delete block;
    return picture;
}

QImage MappedMemory::copy(const QImage &picture, const QRect &part)
{
    const QRect inside = part.intersected(picture.rect());
    // Below 8 bits several pixels share a byte, so the byte offsets used further down cannot
    // address one; QImage copies these itself.
    if (picture.depth() < 8)
        return picture.copy(inside);
    QImage copied = image(inside.size(), picture.format());
    if (copied.isNull())
        return copied;
    const int pixelBytes = picture.depth() / 8;
    for (int y = 0; y < inside.height(); ++y)
        std::memcpy(copied.scanLine(y), picture.constScanLine(inside.y() + y) + qint64(inside.x()) * pixelBytes,
            std::size_t(inside.width()) * std::size_t(pixelBytes));
    takeLooks(picture, copied);
    return copied;
}

QImage MappedMemory::converted(const QImage &picture, QImage::Format format)
{
    if (picture.format() == format || picture.isNull())
        return picture;
    QImage out = image(picture.size(), format);
    if (out.isNull())
        return out;
    // Rows a conversion at a time: a few dozen KiB, which the heap takes back at once.
    const qint64 widest = qMax(qint64(picture.bytesPerLine()), qint64(out.bytesPerLine()));
    // Takes as many rows as fit in 64 KiB, but at least one: rows of 16000 bytes go 4 at a time.
    const int rows = int(qBound<qint64>(1, 64 * 1024 / widest, picture.height()));
    const std::size_t outLine = std::size_t(bytesPerLine(picture.width(), format));
    for (int y = 0; y < picture.height(); y += rows) {
        const int count = qMin(rows, picture.height() - y);
        // Wraps the source rows without copying them; the colour table has to be set separately
        // because the pixels alone do not carry it.
        QImage band(picture.constScanLine(y), picture.width(), count, picture.bytesPerLine(), picture.format());
        band.setColorTable(picture.colorTable());
        const QImage done = band.convertToFormat(format);
        if (done.isNull())
            return QImage();
        for (int i = 0; i < count; ++i)
            std::memcpy(out.scanLine(y + i), done.constScanLine(i), outLine);
    }
    takeLooks(picture, out);
    return out;
}
