#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>

// Large buffers that a picture's reading maps from the system itself and unmaps the moment they go, so that they
// never pass through the C library's heap: that heap keeps large freed blocks for later allocations, and raises
// its own bound for mapping blocks to the largest one freed, so one large picture would leave the client that much
// larger, and later allocations of every part of the client would follow it.
class MappedMemory
{
public:
    // Buffers of this size and more are mapped; smaller ones come from the heap as usual. It is the C library's
    // own first bound for mapping a block, so that no buffer of a read raises that bound when it is freed.
    static constexpr qint64 kMappedFrom = 128 * 1024;

    // A picture of the size and format, its pixels undefined; its pixels are mapped when they take kMappedFrom or
    // more, and unmapped when the last copy of the picture goes. Null when there is no memory for it.
    static QImage image(const QSize &size, QImage::Format format);
    // The part of the picture (inside it) in a picture made by image(), with its colour table.
    static QImage copy(const QImage &picture, const QRect &part);
    // The picture in the format, in a picture made by image(): converted a few rows at a time, so that no whole
    // converted copy passes through the heap.
    static QImage converted(const QImage &picture, QImage::Format format);

private:
    MappedMemory() = delete;
};
