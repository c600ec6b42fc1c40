#include "PictureFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

#include <sys/stat.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace halvi::test {

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + body
        + bigEndian(quint32(::crc32(0L, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

// The bits of a JPEG scan, with a zero byte after every 0xFF as the format asks.
class ScanBits
{
public:
    void put(quint32 bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((bits >> i) & 1u);
            if (++m_filled == 8)
                flushByte();
        }
    }
    // Pads the last byte with one bits.
    void finish()
    {
        while (m_filled != 0)
            put(1, 1);
    }
    QByteArray take()
    {
        QByteArray out;
        out.swap(m_out);
        return out;
    }

private:
    void flushByte()
    {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_filled = 0;
    }

    QByteArray m_out;
    quint32 m_byte = 0;
    int m_filled = 0;
};

// A JPEG marker segment: the marker, its length (itself included) and its data.
QByteArray segment(quint8 marker, const QByteArray &data)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    out.append(char((data.size() + 2) >> 8)).append(char((data.size() + 2) & 0xFF));
    return out + data;
}

// A DC difference: its category's code (category 0: "0"; 1 to 11: five bits from 10000) and its bits.
void putDifference(ScanBits &bits, int difference)
{
    int category = 0;
    for (int magnitude = qAbs(difference); magnitude != 0; magnitude >>= 1)
        ++category;
    if (category == 0) {
        bits.put(0, 1);
        return;
    }
    bits.put(16u + quint32(category - 1), 5);
    bits.put(quint32(difference > 0 ? difference : difference + (1 << category) - 1), category);
}

} // namespace

bool writeBigPng(const QString &path, int width, int height, int bitsPerSample)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Width, height, bits a sample, RGB, deflate, adaptive filter, no interlace.
    const QByteArray head = bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray(1, char(bitsPerSample))
        + QByteArray("\x02\x00\x00\x00", 4);
    if (file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", head)) < 0)
        return false;
    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    QByteArray row(1 + width * 3 * (bitsPerSample / 8), '\0');
    std::vector<unsigned char> out(1 << 16);
    bool written = true;
    for (int y = 0; y <= height && written; ++y) {
        const bool last = y == height;
        if (!last)
            std::memset(row.data() + 1, y % 256, size_t(row.size() - 1));
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            const int produced = int(out.size() - stream.avail_out);
            if (produced > 0)
                written
                    = file.write(chunk("IDAT", QByteArray(reinterpret_cast<const char *>(out.data()), produced))) >= 0;
        } while (written && (stream.avail_out == 0 || (last && result != Z_STREAM_END)));
    }
    deflateEnd(&stream);
    return written && file.write(chunk("IEND", QByteArray())) >= 0 && file.flush();
}

bool writeBigJpeg(const QString &path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray head("\xFF\xD8", 2);
    // One quantisation table of ones, so a flat block of level v has the DC coefficient 8 * (v - 128).
    head += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame;
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF)).append(char(3));
    for (char id = 1; id <= 3; ++id)
        frame.append(id).append(char(0x11)).append(char(0));
    head += segment(0xC0, frame);
    // DC: category 0 in one bit, 1 to 11 in five. AC: only the end of block, in one bit.
    QByteArray dc(17, '\0');
    dc[1] = 1;
    dc[5] = 11;
    for (char symbol = 0; symbol <= 11; ++symbol)
        dc.append(symbol);
    QByteArray ac(17, '\0');
    ac[0] = char(0x10);
    ac[1] = 1;
    ac.append('\0');
    head += segment(0xC4, dc) + segment(0xC4, ac);
    head += segment(0xDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 10));
    if (file.write(head) < 0)
        return false;
    ScanBits bits;
    int previous = 0;
    const int columns = (width + 7) / 8;
    const int rows = (height + 7) / 8;
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const int dc = 8 * ((bx / 16 + by / 16) % 256 - 128);
            putDifference(bits, dc - previous);
            previous = dc;
            bits.put(0, 1);
            // Both colour differences are flat grey: DC difference 0, end of block.
            bits.put(0, 4);
        }
        if (file.write(bits.take()) < 0)
            return false;
    }
    bits.finish();
    return file.write(bits.take() + QByteArray("\xFF\xD9", 2)) >= 0 && file.flush();
}

bool writeProgressiveJpeg(const QString &path, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb(x % 256, y % 256, 128);
    }
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(image);
}

namespace {

QByteArray phonePhoto()
{
    QImage image(800, 600, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", 90) ? bytes : QByteArray();
}

} // namespace

namespace {

QByteArray progressivePhoto()
{
    QImage photo;
    if (!photo.loadFromData(phonePhoto()))
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    return buffer.open(QIODevice::WriteOnly) && writer.write(photo) ? bytes : QByteArray();
}

// The file with its marker segments of that kind left out, up to the first scan.
QByteArray withoutSegments(const QByteArray &jpeg, quint8 marker)
{
    QByteArray out = jpeg.left(2);
    int at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg.at(at)) == 0xFF) {
        const quint8 current = quint8(jpeg.at(at + 1));
        if (current == 0xDA)
            break;
        const int length = (quint8(jpeg.at(at + 2)) << 8) | quint8(jpeg.at(at + 3));
        if (current != marker)
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out + jpeg.mid(at);
}

// Wrong bytes in the middle of the data, none of them 0xFF, so no marker: the decoder reads on through them.
QByteArray damaged(QByteArray jpeg)
{
    QRandomGenerator random(52);
    for (int i = jpeg.size() / 2; i < jpeg.size() / 2 + 2048 && i < jpeg.size(); ++i)
        jpeg[i] = char(random.bounded(255));
    return jpeg;
}

// The offsets of the file's markers in order, the start marker's first: every segment's, every scan's and the end
// marker's. A scan's data runs to the next marker that is neither a stuffed zero nor a restart marker.
QList<int> markerOffsets(const QByteArray &jpeg)
{
    QList<int> offsets { 0 };
    int at = 2;
    while (at + 3 < jpeg.size() && quint8(jpeg.at(at)) == 0xFF) {
        const quint8 marker = quint8(jpeg.at(at + 1));
        offsets.append(at);
        if (marker == 0xD9)
            break;
        at += 2 + ((quint8(jpeg.at(at + 2)) << 8) | quint8(jpeg.at(at + 3)));
        if (marker != 0xDA)
            continue;
        for (; at + 1 < jpeg.size(); ++at) {
            const quint8 next = quint8(jpeg.at(at + 1));
            if (quint8(jpeg.at(at)) == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7))
                break;
        }
    }
    return offsets;
}

// The offset of the marker's nth segment (from 0), or -1.
int segmentAt(const QByteArray &jpeg, quint8 marker, int nth = 0)
{
    for (const int at : markerOffsets(jpeg)) {
        if (quint8(jpeg.at(at + 1)) == marker && nth-- == 0)
            return at;
    }
    return -1;
}

struct EncoderErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void encoderFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<EncoderErrors *>(info->err)->jump, 1);
}

// The pixels through the JPEG library's own encoder, which offers what Qt's writer does not: arithmetic coding,
// and restart markers every row of blocks. Empty when it fails.
QByteArray encoded(const QImage &picture, bool arithmetic, bool restartEveryRow)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info {};
    EncoderErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = encoderFailed;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.arith_code = arithmetic ? TRUE : FALSE;
    info.restart_in_rows = restartEveryRow ? 1 : 0;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(out), int(size));
    std::free(out);
    return bytes;
}

// The photo with the fourth restart marker (RST3) turned into RST5, as if two had been lost.
QByteArray restartOutOfTurn(QByteArray jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xFF\xD3", 2), segmentAt(jpeg, 0xDA));
    if (at < 0)
        return QByteArray();
    jpeg[at + 1] = char(0xD5);
    return jpeg;
}

} // namespace

// The file cut inside its first scan's head, just after the list of components.
QByteArray cutInScanHead(const QByteArray &jpeg)
{
    const int sos = segmentAt(jpeg, 0xDA);
    if (sos < 0 || sos + 5 > jpeg.size())
        return QByteArray();
    // The marker, the length, the number of components and two bytes for each.
    return jpeg.left(sos + 5 + 2 * quint8(jpeg.at(sos + 4)));
}

QByteArray jpegOf(JpegKind kind)
{
    if (kind == JpegKind::DamagedArithmetic || kind == JpegKind::RestartOutOfTurn
        || kind == JpegKind::ArithmeticCutInScanHead || kind == JpegKind::ArithmeticWhole
        || kind == JpegKind::ArithmeticNoEndMarker || kind == JpegKind::ArithmeticCutInHalf) {
        QImage photo;
        if (!photo.loadFromData(phonePhoto()))
            return QByteArray();
        const bool arithmetic = kind != JpegKind::RestartOutOfTurn;
        const QByteArray bytes = encoded(photo, arithmetic, !arithmetic);
        if (bytes.isEmpty())
            return bytes;
        switch (kind) {
        case JpegKind::ArithmeticCutInScanHead:
            return cutInScanHead(bytes);
        case JpegKind::ArithmeticWhole:
            return bytes;
        case JpegKind::ArithmeticNoEndMarker:
            return bytes.endsWith("\xFF\xD9") ? bytes.left(bytes.size() - 2) : QByteArray();
        case JpegKind::ArithmeticCutInHalf:
            return bytes.left(bytes.size() / 2);
        default:
            break;
        }
        return arithmetic ? damaged(bytes) : restartOutOfTurn(bytes);
    }
    QByteArray photo = kind == JpegKind::WholeProgressive || kind == JpegKind::DamagedProgressive
            || kind == JpegKind::ProgressiveCutInHalf || kind == JpegKind::ScanLeftOut
        ? progressivePhoto()
        : phonePhoto();
    if (photo.isEmpty() || !photo.endsWith("\xFF\xD9"))
        return QByteArray();
    switch (kind) {
    case JpegKind::JfifRevision201: {
        const int app0 = segmentAt(photo, 0xE0);
        if (app0 < 0 || photo.mid(app0 + 4, 5) != QByteArray("JFIF\0", 5))
            return QByteArray();
        photo[app0 + 9] = char(2);
        photo[app0 + 10] = char(1);
        return photo;
    }
    case JpegKind::UnknownAdobeTransform: {
        // "Adobe", version 100, no flags, transform 7.
        const QByteArray adobe = segment(0xEE, QByteArray("Adobe\x00\x64\x00\x00\x00\x00\x07", 12));
        const QByteArray bare = withoutSegments(photo, 0xE0);
        return bare.left(2) + adobe + bare.mid(2);
    }
    case JpegKind::SequentialScanZeroed: {
        const int sos = segmentAt(photo, 0xDA);
        if (sos < 0)
            return QByteArray();
        // The scan's last three bytes: the first and last coefficient, the successive approximation.
        const int end = sos + 2 + ((quint8(photo.at(sos + 2)) << 8) | quint8(photo.at(sos + 3)));
        photo[end - 2] = '\0';
        return photo;
    }
    case JpegKind::OnesInTheData:
        for (int i = photo.size() / 2; i < photo.size() / 2 + 2048; i += 2) {
            photo[i] = char(0xFF);
            photo[i + 1] = '\0';
        }
        return photo;
    case JpegKind::ScanLeftOut: {
        const QList<int> offsets = markerOffsets(photo);
        const int second = segmentAt(photo, 0xDA, 1);
        const int next = offsets.indexOf(second) + 1;
        if (second < 0 || next >= offsets.size())
            return QByteArray();
        return photo.left(second) + photo.mid(offsets.at(next));
    }
    case JpegKind::DamagedArithmetic:
    case JpegKind::RestartOutOfTurn:
    case JpegKind::ArithmeticCutInScanHead:
    case JpegKind::ArithmeticWhole:
    case JpegKind::ArithmeticNoEndMarker:
    case JpegKind::ArithmeticCutInHalf:
        return QByteArray();
    case JpegKind::Whole:
    case JpegKind::WholeProgressive:
        return photo;
    case JpegKind::NoHuffmanTables:
        // Written with the standard tables, which the decoder takes when a file has none.
        return withoutSegments(photo, 0xC4);
    case JpegKind::NoEndMarker:
        return photo.left(photo.size() - 2);
    case JpegKind::StrayByte:
        return photo.left(photo.size() - 2) + QByteArray("\x5A\xFF\xD9", 3);
    case JpegKind::StrayBytes:
        return photo.left(photo.size() - 2) + QByteArray(16, '\x5A') + QByteArray("\xFF\xD9", 2);
    case JpegKind::DamagedSequential:
    case JpegKind::DamagedProgressive:
        return damaged(photo);
    case JpegKind::CutInHalf:
    case JpegKind::ProgressiveCutInHalf:
        return photo.left(photo.size() / 2);
    }
    return QByteArray();
}

QByteArray manyScanJpeg(int scans, int side)
{
    QImage grey(side, side, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!buffer.open(QIODevice::WriteOnly) || !writer.write(grey) || !bytes.endsWith("\xFF\xD9"))
        return QByteArray();
    bytes.chop(2);
    // An AC table of the fifteen end-of-block runs, each in four bits: run class r (0 to 14) as code r, followed
    // by r bits, for a run of 2^r to 2^(r+1) - 1 blocks.
    QByteArray table(1, char(0x10));
    table += QByteArray(16, '\0');
    table[4] = 15;
    for (int r = 0; r <= 14; ++r)
        table.append(char(r << 4));
    bytes += segment(0xC4, table);
    // Each scan: the first pass over coefficients 1 to 63 of the one component, every block empty.
    ScanBits bits;
    for (qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8); blocks > 0;) {
        int r = 14;
        while ((qint64(1) << r) > blocks)
            --r;
        const qint64 run = qMin(blocks, (qint64(1) << (r + 1)) - 1);
        bits.put(quint32(r), 4);
        bits.put(quint32(run - (qint64(1) << r)), r);
        blocks -= run;
    }
    bits.finish();
    const QByteArray scan = segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + bits.take();
    for (int i = 0; i < scans; ++i)
        bytes += scan;
    return bytes + QByteArray("\xFF\xD9", 2);
}

QByteArray truncatedJpeg()
{
    const QByteArray photo = phonePhoto();
    return photo.left(photo.size() * 6 / 10);
}

QByteArray damagedJpeg()
{
    QByteArray photo = phonePhoto();
    QRandomGenerator random(52);
    // No 0xFF among them, so no marker: the decoder reads on through them.
    for (int i = photo.size() / 2; i < photo.size() / 2 + 2048 && i < photo.size(); ++i)
        photo[i] = char(random.bounded(255));
    return photo;
}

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

QByteArray jpegHeadClaiming(int width, int height)
{
    QByteArray jpeg = jpegOf(JpegKind::Whole);
    // The baseline frame head: marker, length, precision, then the height and the width, big-endian.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return QByteArray();
    jpeg.replace(frame + 5, 2, bigEndian(quint32(height)).right(2));
    jpeg.replace(frame + 7, 2, bigEndian(quint32(width)).right(2));
    return jpeg;
}

QByteArray svgClaiming(int side)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">"
                          "<rect width=\"%1\" height=\"%1\" fill=\"#c03020\"/></svg>")
        .arg(side)
        .toUtf8();
}

QByteArray animatedGif()
{
    // Head, a screen of 1 x 1 with a two-colour table, the loop extension, then two frames: each a graphic control
    // (a tenth of a second), an image of 1 x 1 and its two bytes of LZW data.
    const QByteArray head("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff", 19);
    const QByteArray loop("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray frame(
        "\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 23);
    return head + loop + frame + frame + QByteArray("\x3b", 1);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    return chunk(type, data);
}

QByteArray pngWith(const QByteArray &chunks, const QByteArray &trailing)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(4 * x, 4 * y, 0));
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || !png.endsWith(chunk("IEND", {})))
        return QByteArray();
    // The signature, then the head's chunk: 13 bytes of data in a frame of 12.
    const int afterHead = 8 + 12 + 13;
    const int end = png.size() - 12;
    return png.left(afterHead) + chunks + png.mid(afterHead, end - afterHead) + trailing + png.mid(end);
}

namespace {

QByteArray deflated(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
            uLong(bytes.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.resize(int(size));
    return out;
}

} // namespace

QByteArray pngCompressedText(qint64 inflatedBytes)
{
    // The keyword, its end, the compression method (deflate), the text.
    return chunk("zTXt", QByteArray("Comment\0\0", 9) + deflated(QByteArray(int(inflatedBytes), 'a')));
}

QByteArray pngProfile(const QByteArray &profile)
{
    return chunk("iCCP", QByteArray("ICC profile\0\0", 13) + deflated(profile));
}

QByteArray iccProfile(qint64 bytes)
{
    QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    if (bytes > profile.size()) {
        profile.append(QByteArray(int(bytes - profile.size()), '\0'));
        qToBigEndian(quint32(bytes), profile.data());
    }
    return profile;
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
