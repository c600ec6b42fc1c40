#include "framework/JpegStructure.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>

namespace {

// The device's bytes through a buffer of its own, so that a scan is walked without a call for each byte.
class Bytes
{
public:
    explicit Bytes(QIODevice *device)
        : m_device(device)
        , m_buffer(64 * 1024, '\0')
    { }

    // The next byte, or -1 at the end of the file or on a failed read.
    int next()
    {
        if (m_at == m_end && !fill())
            return -1;
        return quint8(m_buffer.at(m_at++));
    }

    // Skips to the next 0xFF byte and past it; false when the file ends first.
    bool nextFF()
    {
        for (;;) {
            if (m_at == m_end && !fill())
                return false;
            const char *from = m_buffer.constData() + m_at;
            const void *found = std::memchr(from, 0xFF, size_t(m_end - m_at));
            if (found) {
                m_at += int(static_cast<const char *>(found) - from) + 1;
                return true;
            }
            m_at = m_end;
        }
    }

    bool skip(qint64 count)
    {
        while (count > 0) {
            if (m_at == m_end && !fill())
                return false;
            const int step = int(qMin<qint64>(count, m_end - m_at));
            m_at += step;
            count -= step;
        }
        return true;
    }

    // A big-endian 16-bit value; -1 when the file ends.
    int word()
    {
        const int high = next();
        const int low = next();
        return high < 0 || low < 0 ? -1 : (high << 8) | low;
    }

private:
    bool fill()
    {
        const qint64 got = m_device->read(m_buffer.data(), m_buffer.size());
        m_at = 0;
        m_end = got > 0 ? int(got) : 0;
        return m_end > 0;
    }

    QIODevice *m_device;
    QByteArray m_buffer;
    int m_at = 0;
    int m_end = 0;
};

// A Huffman table of a DHT segment, as canonical codes: for each length, the largest code and where its symbols start.
struct HuffmanTable
{
    bool defined = false;
    int maxCode[17] = {};
    int firstCode[17] = {};
    int firstSymbol[17] = {};
    quint8 symbols[256] = {};
};

bool readHuffmanTables(Bytes &bytes, int length, HuffmanTable dc[4], HuffmanTable ac[4])
{
    int left = length - 2;
    while (left > 0) {
        const int kind = bytes.next();
        if (kind < 0 || (kind >> 4) > 1 || (kind & 0x0F) > 3 || left < 17)
            return false;
        HuffmanTable &table = (kind >> 4) == 0 ? dc[kind & 0x0F] : ac[kind & 0x0F];
        int counts[17] = {};
        int total = 0;
        for (int length = 1; length <= 16; ++length) {
            counts[length] = bytes.next();
            if (counts[length] < 0)
                return false;
            total += counts[length];
        }
        left -= 17;
        if (total > 256 || total > left)
            return false;
        for (int i = 0; i < total; ++i)
            table.symbols[i] = quint8(bytes.next());
        left -= total;
        int code = 0;
        int symbol = 0;
        for (int length = 1; length <= 16; ++length) {
            table.firstCode[length] = code;
            table.firstSymbol[length] = symbol;
            code += counts[length];
            symbol += counts[length];
            // No more codes of a length than it has bits for.
            if (code > (1 << length))
                return false;
            table.maxCode[length] = counts[length] > 0 ? code - 1 : -1;
            code <<= 1;
        }
        table.defined = true;
    }
    return left == 0;
}

// The coded data of a scan read bit by bit, stuffed zero bytes removed; it stops at the marker that ends it.
class ScanBits
{
public:
    explicit ScanBits(Bytes &bytes)
        : m_bytes(bytes)
    { }

    // The next bit; -1 where the data ends (at a marker or the end of the file) before it.
    int bit()
    {
        if (m_left == 0 && !fill())
            return -1;
        --m_left;
        return (m_byte >> m_left) & 1;
    }

    // The next count bits as a number; -1 where the data ends first.
    int bits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int next = bit();
            if (next < 0)
                return -1;
            value = (value << 1) | next;
        }
        return value;
    }

    // The symbol of the next code; -1 for a code the table does not hold or data that ends first.
    int decode(const HuffmanTable &table)
    {
        int code = 0;
        for (int length = 1; length <= 16; ++length) {
            const int next = bit();
            if (next < 0)
                return -1;
            code = (code << 1) | next;
            if (code <= table.maxCode[length])
                return table.symbols[table.firstSymbol[length] + code - table.firstCode[length]];
        }
        return -1;
    }

    // Drops the rest of the byte (a restart or the scan's end pads to a whole byte); the marker that follows,
    // or -1 when a data byte or the end of the file comes first.
    int markerAfter()
    {
        m_left = 0;
        if (fill())
            return -1;
        const int marker = m_marker;
        m_marker = -1;
        return marker;
    }

private:
    bool fill()
    {
        if (m_marker >= 0)
            return false;
        int byte = m_bytes.next();
        if (byte == 0xFF) {
            int after = m_bytes.next();
            while (after == 0xFF)
                after = m_bytes.next();
            if (after != 0x00) {
                m_marker = after < 0 ? 0x100 : after;
                return false;
            }
        }
        if (byte < 0) {
            m_marker = 0x100;
            return false;
        }
        m_byte = byte;
        m_left = 8;
        return true;
    }

    Bytes &m_bytes;
    int m_byte = 0;
    int m_left = 0;
    int m_marker = -1; // the marker the data stopped at; 0x100 for the end of the file
};

// A frame's components as the scans refer to them.
struct Component
{
    int id = 0;
    int h = 1;
    int v = 1;
};

// Decodes every code of a sequential Huffman scan, as the decoder would, without a pixel: the data must hold
// exactly the scan's blocks with a valid code each, and its restart markers in turn. The marker after the scan, or
// -1 where the data is cut short, holds a code no table has, or has bytes left over: what the decoder fills with
// grey.
int walkSequentialScan(Bytes &bytes, const JpegStructure::Head &head, const Component components[4],
    const int scanComponents[4][3], int count, const HuffmanTable dc[4], const HuffmanTable ac[4], int restartInterval)
{
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < head.components; ++i) {
        maxH = qMax(maxH, components[i].h);
        maxV = qMax(maxV, components[i].v);
    }
    // Interleaved: units of maxH x maxV blocks' area; one component alone: its own blocks, one a unit.
    qint64 unitsAcross = (head.width + 8 * maxH - 1) / (8 * maxH);
    qint64 unitsDown = (head.height + 8 * maxV - 1) / (8 * maxV);
    int blocks[4][2] = {};
    for (int i = 0; i < count; ++i) {
        const Component &component = components[scanComponents[i][0]];
        blocks[i][0] = count == 1 ? 1 : component.h;
        blocks[i][1] = count == 1 ? 1 : component.v;
        if (!dc[scanComponents[i][1]].defined || !ac[scanComponents[i][2]].defined)
            return -1;
    }
    if (count == 1) {
        const Component &component = components[scanComponents[0][0]];
        const qint64 width = (qint64(head.width) * component.h + maxH - 1) / maxH;
        const qint64 height = (qint64(head.height) * component.v + maxV - 1) / maxV;
        unitsAcross = (width + 7) / 8;
        unitsDown = (height + 7) / 8;
    }
    const qint64 units = unitsAcross * unitsDown;
    ScanBits data(bytes);
    int restart = 0;
    for (qint64 unit = 0; unit < units; ++unit) {
        if (restartInterval > 0 && unit > 0 && unit % restartInterval == 0) {
            if (data.markerAfter() != 0xD0 + restart)
                return -1;
            restart = (restart + 1) % 8;
        }
        for (int i = 0; i < count; ++i) {
            const HuffmanTable &dcTable = dc[scanComponents[i][1]];
            const HuffmanTable &acTable = ac[scanComponents[i][2]];
            for (int block = 0; block < blocks[i][0] * blocks[i][1]; ++block) {
                const int size = data.decode(dcTable);
                if (size < 0 || size > 15 || data.bits(size) < 0)
                    return -1;
                for (int k = 1; k < 64;) {
                    const int symbol = data.decode(acTable);
                    if (symbol < 0)
                        return -1;
                    const int run = symbol >> 4;
                    const int bitsOf = symbol & 0x0F;
                    if (bitsOf == 0) {
                        if (run != 15)
                            break;
                        k += 16;
                        continue;
                    }
                    k += run + 1;
                    if (k > 64 || data.bits(bitsOf) < 0)
                        return -1;
                }
            }
        }
    }
    const int marker = data.markerAfter();
    return marker >= 0 && marker < 0x100 && (marker < 0xD0 || marker > 0xD7) ? marker : -1;
}

// Start of frame markers the decoder takes: baseline, extended and progressive, with Huffman or arithmetic coding.
bool isDecodedFrame(int marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

// Any start of frame marker (the others are lossless or hierarchical ones).
bool isFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readFrame(Bytes &bytes, int length, JpegStructure::Head *head, Component components[4])
{
    const int precision = bytes.next();
    head->height = bytes.word();
    head->width = bytes.word();
    head->components = bytes.next();
    // Height 0 would be given later by a marker the decoder does not take.
    if (precision != 8 || head->height <= 0 || head->width <= 0
        || (head->components != 1 && head->components != 3 && head->components != 4)
        || length != 8 + 3 * head->components)
        return false;
    for (int i = 0; i < head->components; ++i) {
        const int id = bytes.next();
        const int factors = bytes.next();
        const int table = bytes.next();
        components[i].id = id;
        components[i].h = factors >> 4;
        components[i].v = factors & 0x0F;
        if (id < 0 || table < 0 || components[i].h < 1 || components[i].h > 4 || components[i].v < 1
            || components[i].v > 4)
            return false;
    }
    return true;
}

qint64 coefficientBytes(const JpegStructure::Head &head, const Component components[4])
{
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < head.components; ++i) {
        maxH = qMax(maxH, components[i].h);
        maxV = qMax(maxV, components[i].v);
    }
    // Each component keeps 64 two-byte coefficients a block, its blocks padded to whole units of its sampling.
    qint64 total = 0;
    for (int i = 0; i < head.components; ++i) {
        const int h = components[i].h;
        const int v = components[i].v;
        const qint64 columns = (qint64(head.width) * h + 8 * maxH - 1) / (8 * maxH);
        const qint64 rows = (qint64(head.height) * v + 8 * maxV - 1) / (8 * maxV);
        const qint64 paddedColumns = (columns + h - 1) / h * h;
        const qint64 paddedRows = (rows + v - 1) / v * v;
        total += paddedColumns * paddedRows * 128;
    }
    return total;
}

// Walks the markers from the start; with headOnly it stops at the first scan's header.
bool walk(QIODevice *device, bool headOnly, JpegStructure::Head *head)
{
    if (!device->seek(0))
        return false;
    Bytes bytes(device);
    if (bytes.next() != 0xFF || bytes.next() != 0xD8)
        return false;
    bool frame = false;
    bool sequentialHuffman = false;
    bool scanned = false;
    Component components[4];
    HuffmanTable dc[4];
    HuffmanTable ac[4];
    int restartInterval = 0;
    int marker = -1; // a marker that ended a scan's data, still to be handled
    for (;;) {
        if (marker < 0) {
            if (bytes.next() != 0xFF)
                return false;
            // Any number of fill bytes may stand before a marker.
            do
                marker = bytes.next();
            while (marker == 0xFF);
        }
        const int current = marker;
        marker = -1;
        if (current < 0 || current == 0x00 || current == 0xD8)
            return false;
        if (current == 0xD9)
            return frame && scanned;
        if (current == 0x01 || (current >= 0xD0 && current <= 0xD7))
            continue;
        const int length = bytes.word();
        if (length < 2)
            return false;
        if (isFrame(current)) {
            if (frame || !isDecodedFrame(current) || !readFrame(bytes, length, head, components))
                return false;
            frame = true;
            sequentialHuffman = current == 0xC0 || current == 0xC1;
            head->coefficientBytes = current == 0xC2 || current == 0xCA ? coefficientBytes(*head, components) : 0;
            continue;
        }
        if (current == 0xC4 && !headOnly) {
            if (!readHuffmanTables(bytes, length, dc, ac))
                return false;
            continue;
        }
        if (current == 0xDD && !headOnly) {
            restartInterval = bytes.word();
            if (length != 4 || restartInterval < 0)
                return false;
            continue;
        }
        if (current != 0xDA) {
            if (!bytes.skip(length - 2))
                return false;
            continue;
        }
        // A scan: its header, then its coded data up to the next marker.
        const int count = bytes.next();
        if (!frame || count < 1 || count > head->components || length != 6 + 2 * count)
            return false;
        // Each: the frame's component, its DC and its AC table.
        int scanComponents[4][3] = {};
        for (int i = 0; i < count; ++i) {
            const int id = bytes.next();
            const int tables = bytes.next();
            int index = 0;
            while (index < head->components && components[index].id != id)
                ++index;
            if (tables < 0 || index == head->components || (tables >> 4) > 3 || (tables & 0x0F) > 3)
                return false;
            scanComponents[i][0] = index;
            scanComponents[i][1] = tables >> 4;
            scanComponents[i][2] = tables & 0x0F;
        }
        if (!bytes.skip(3))
            return false;
        if (!scanned && count < head->components && head->coefficientBytes == 0)
            head->coefficientBytes = coefficientBytes(*head, components);
        scanned = true;
        if (headOnly) {
            head->valid = true;
            return true;
        }
        if (sequentialHuffman) {
            marker = walkSequentialScan(bytes, *head, components, scanComponents, count, dc, ac, restartInterval);
            if (marker < 0)
                return false;
            continue;
        }
        // A progressive or arithmetic scan: only its markers are walked.
        int restart = 0;
        for (;;) {
            if (!bytes.nextFF())
                return false;
            int after = bytes.next();
            while (after == 0xFF)
                after = bytes.next();
            if (after < 0)
                return false;
            if (after == 0x00)
                continue; // a stuffed 0xFF data byte
            if (after >= 0xD0 && after <= 0xD7) {
                if (after != 0xD0 + restart)
                    return false;
                restart = (restart + 1) % 8;
                continue;
            }
            marker = after;
            break;
        }
    }
}

} // namespace

JpegStructure::Head JpegStructure::readHead(QIODevice *device)
{
    Head head;
    if (!walk(device, true, &head))
        return Head();
    return head;
}

bool JpegStructure::isWhole(QIODevice *device)
{
    Head head;
    return walk(device, false, &head);
}
