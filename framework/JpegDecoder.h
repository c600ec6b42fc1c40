#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>

class QIODevice;

// A JPEG file decoded by the JPEG library, with the library's own judgement of the file: what it reports as wrong
// with the picture's data while it decodes (a code no table holds, data cut short, bytes where a marker must stand,
// a scan missing) makes the file corrupt, and nothing else does: a file without Huffman tables or without its end
// marker decodes as the library decodes it, and so does one whose head alone draws a warning (a JFIF revision or
// an Adobe colour transform the library does not know), unless the warning comes once the file's bytes have all
// been read: the file was cut where the library looked for that head. A file whose bytes end before the last row
// of a scan is cut short too, where the library says nothing of it (an arithmetic-coded scan takes the end of the
// file for the end of its data, and fills the rest with grey). Its output is what the system's image reader puts
// out for the same file: 32-bit RGB, or 8-bit grey for a file of one component.
class JpegDecoder
{
public:
    // No encoder writes more scans than this (a progressive file has about ten); each scan costs a pass over
    // every block, so a small file of many thousands of empty scans would keep a processor busy for minutes.
    static constexpr int kMaxScans = 500;

    struct Head
    {
        bool valid = false;
        QSize size;
        // What decode puts out.
        QImage::Format format = QImage::Format_Invalid;
        // Bytes of the coefficients the library keeps for the whole picture before it puts out a row: a
        // progressive file, or one whose first scan holds only some of the components; 0 for a file decoded a row
        // of blocks at a time.
        qint64 coefficientBytes = 0;
    };

    enum class Result { Decoded, Corrupt, TooManyScans, Stopped };

    // The head, up to the first scan, read from the device's start.
    static Head readHead(QIODevice *device);
    // The clip (in the picture's pixels, its edges whole multiples of the denominator unless that is 1) decoded at
    // 1/denominator (1, 2, 4 or 8) into `picture`, reading the file to its end: Corrupt where the library reported
    // the data damaged or missing, or failed, TooManyScans past kMaxScans, Stopped as soon as `stop` is set (it may be
    // null). The picture is null unless the result is Decoded.
    static Result decode(
        QIODevice *device, const QRect &clip, int denominator, const std::atomic_bool *stop, QImage *picture);

private:
    JpegDecoder() = delete;
};
