/*
 * Filters a PNG file on its way to the decoder, chunk by chunk. readData() hands on the bytes of
 * the current chunk, counted down in m_left, and calls nextChunk() when none remain. That walks
 * the file from m_next, notes the types it leaves out and stops at a chunk to pass on, with the
 * file positioned at its first byte. A colour profile is inflated once by way of trial before it
 * is let through. Any breach goes through fail(), which ends the walk.
 */
#include "framework/PngPixelStream.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
// Length, type, and the checksum after the data.
constexpr qint64 kChunkFrame = 12;
// A chunk's length is a 31-bit number.
constexpr quint32 kMaxLength = 0x7FFFFFFFu;

bool isName(const QByteArray &type)
{
    for (const char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// The chunks the picture is made of.
bool makesThePicture(const QByteArray &type)
{
    return type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND";
}

// The small chunks of fixed size that the decoder reads for the pixels' transparency and colours, and for the
// picture's density and offset; it checks their lengths itself.
bool saysHowItLooks(const QByteArray &type)
{
    return type == "tRNS" || type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "pHYs" || type == "oFFs";
}

} // namespace

PngPixelStream::PngPixelStream(QIODevice *file, qint64 fileSize, QObject *parent)
    : QIODevice(parent)
    , m_file(file)
    , m_size(fileSize)
{
    open(QIODevice::ReadOnly);
}

qint64 PngPixelStream::readData(char *data, qint64 maxSize)
{
    qint64 given = 0;
    while (given < maxSize) {
        if (m_left == 0 && !nextChunk())
            break;
        // Never reads past the current chunk, since the bytes after it may belong to one that is
        // left out.
        const qint64 got = m_file->read(data + given, qMin(maxSize - given, m_left));
        if (got <= 0) {
            fail();
            break;
        }
        given += got;
        m_left -= got;
    }
    // Bytes gathered before a break are still handed on; -1 is for a call that got none. A regular
    // end gives 0.
    return given > 0 || !m_broken ? given : -1;
}

bool PngPixelStream::fail()
{
    m_broken = true;
    m_step = Step::Ended;
    return false;
}

bool PngPixelStream::nextChunk()
{
    // Ended is set as soon as IEND is found. Its own bytes still go out through m_left, but
    // whatever follows it in the file does not.
    if (m_step == Step::Ended || m_broken)
        return false;
    if (m_step == Step::Signature) {
        // The signature is read to check it, then the file goes back to 0, because these eight
        // bytes are handed on too.
        if (!m_file->seek(0) || m_file->read(kSignature.size()) != kSignature || !m_file->seek(0))
            return fail();
        m_step = Step::Chunks;
        m_left = kSignature.size();
        m_next = m_left;
        return true;
    }
    for (;;) {
        const qint64 rest = m_size - m_next;
        // A file that ends between two chunks ends the stream; the decoder tells what it lacks.
        if (rest == 0)
            return false;
        if (rest < kChunkFrame || !m_file->seek(m_next))
            return fail();
        const QByteArray head = m_file->read(8);
        if (head.size() != 8)
            return fail();
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        // With 100 bytes left, a chunk may hold at most 88 of data; the other 12 are its frame.
        if (length > kMaxLength || qint64(length) > rest - kChunkFrame || !isName(type))
            return fail();
        if (!m_sawHead && type != "IHDR")
            return fail();
        m_sawHead = true;
        // In PNG an upper-case first letter marks a chunk that a decoder must understand.
        const bool critical = type.at(0) >= 'A' && type.at(0) <= 'Z';
        if (critical && !makesThePicture(type))
            return fail();
        const qint64 start = m_next;
        // Moved on before the choice, so that a chunk left out is passed as well. An IHDR at
        // offset 8 with 13 bytes of data puts the next chunk at 33.
        m_next += kChunkFrame + length;
        if (critical || saysHowItLooks(type) || (type == "iCCP" && profileFits(type, length))) {
            // The head, and perhaps the whole profile, has been read by now; the decoder needs the
            // chunk from its length field on.
            if (!m_file->seek(start))
                return fail();
            m_left = kChunkFrame + length;
            if (type == "IEND")
                m_step = Step::Ended;
            return true;
        }
        if (m_leftOut.size() >= kMaxLeftOut)
            return fail();
        m_leftOut.append(type);
    }
}

// A false answer only leaves the profile out and does not break the stream. The length is bounded
// before the read, so the buffer stays at kProfileBytes and four bytes of checksum.
bool PngPixelStream::profileFits(const QByteArray &type, quint32 length)
{
    // The decoder takes the first profile only.
    if (m_profileBytes > 0 || length > kProfileBytes)
        return false;
    const QByteArray chunk = m_file->read(qint64(length) + 4);
    if (chunk.size() != qint64(length) + 4)
        return false;
    // A chunk's checksum covers its type and data, but not its length.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(type.constData()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(length));
    if (quint32(crc) != qFromBigEndian<quint32>(chunk.constData() + length))
        return false;
    // The profile's name (1 to 79 bytes) and its end, the compression method (0: deflate), the deflated profile.
    const int nameEnd = chunk.left(qMin<int>(int(length), 80)).indexOf('\0');
    // For a name of 11 bytes the zero is at 11, the method at 12 and the deflated data starts at
    // 13.
    if (nameEnd < 1 || nameEnd + 2 > int(length) || chunk.at(nameEnd + 1) != 0)
        return false;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData() + nameEnd + 2));
    stream.avail_in = uInt(length) - uInt(nameEnd + 2);
    std::vector<Bytef> out(64 * 1024);
    qint64 inflated = 0;
    int result = Z_OK;
    // Each round overwrites the same block, as only the count matters. Data that ends early makes
    // inflate() return an error, which ends the loop.
    while (result == Z_OK && inflated <= kProfileBytes) {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        inflated += qint64(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || inflated > kProfileBytes || inflated == 0)
        return false;
    // Being above 0, this also makes the test at the top turn down further profiles.
    m_profileBytes = inflated;
    return true;
}
