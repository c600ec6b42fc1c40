#pragma once

#include <QByteArray>

#include <cstdint>

namespace zelsim {

// The picture of the simulated live video: grey diagonal stripes that move one step a frame between a top
// band and a bottom band, each in a colour the stripes never use, so a look at the screen tells where the
// frame is, which way up it is and that it moves. Frames are laid out as the engine delivers them: 4 bytes a
// pixel (0xffRRGGBB in memory order B, G, R, 0xff), rows of width x 4 bytes, the bottom row first.
struct SimVideoFrame
{
    static constexpr uint32_t kTopBand = 0xffff00ff; // magenta
    static constexpr uint32_t kBottomBand = 0xff00ffff; // cyan

    // The rows of each band.
    static int bandRows(int height) { return height >= 10 ? height / 10 : 1; }
    // The frame of the index; empty for a width or height below 1. A numbered frame also shows the index's low
    // 16 bits in its top band, one cell each from the left, black for a 0 bit, so no two frames in a row of
    // 65536 look alike (the stripes alone repeat every 16 frames).
    static QByteArray make(int width, int height, uint64_t index, bool numbered = false);
    static constexpr int kNumberBits = 16;
};

} // namespace zelsim
