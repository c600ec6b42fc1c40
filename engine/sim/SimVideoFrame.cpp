/*
 * Draws one test picture from its size and index alone, row by row, with no state kept between
 * calls; the same arguments give the same bytes.
 */
#include "engine/sim/SimVideoFrame.h"

#include <QtEndian>

#include <cstring>

namespace zelsim {

QByteArray SimVideoFrame::make(int width, int height, uint64_t index, bool numbered)
{
    if (width < 1 || height < 1)
        return QByteArray();
    const int band = bandRows(height);
    const int stride = width * 4;
    QByteArray frame(stride * height, Qt::Uninitialized);
    uchar *bytes = reinterpret_cast<uchar *>(frame.data());
    // The stripes repeat every 64 pixels and move 4 a frame, so the wrap from 63 to 0 (252 to 256
    // pixels) shows no jump.
    const int shift = int(index % 64);
    for (int row = 0; row < height; ++row) {
        // The buffer's first row is the picture's bottom row.
        const int top = height - 1 - row;
        uchar *line = bytes + qsizetype(row) * stride;
        if (top < band || top >= height - band) {
            const uint32_t colour = top < band ? kTopBand : kBottomBand;
            for (int x = 0; x < width; ++x) {
                // At width 320 a cell is 20 pixels wide: x 0 to 19 shows bit 0, x 300 to 319 bit
                // 15.
                const int bit = x * kNumberBits / width;
                const bool cleared = numbered && top < band && ((index >> bit) & 1u) == 0;
                qToLittleEndian<quint32>(cleared ? 0xff000000u : colour, line + x * 4);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int stripe = ((x + top + shift * 4) / 32) % 2;
            const uint8_t grey = stripe ? 0xd0 : 0x40;
            qToLittleEndian<quint32>(0xff000000u | (uint32_t(grey) * 0x010101u), line + x * 4);
        }
    }
    return frame;
}

} // namespace zelsim
