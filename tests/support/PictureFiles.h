#pragma once

#include <QByteArray>
#include <QString>

namespace halvi::test {

// Picture files a test chooses as a user would: real pictures of any size, and files that only look like one.

// A picture whose pixel (x, y) has red x and green y (each modulo 256), so a cut's edges can be read back; with
// noise, the low bits of every pixel are random, so that a JPEG of it is as large as a camera's photo. The path,
// or empty (the test failed) when it could not be written.
QString writePicture(const QString &path, int width, int height, const char *format = "PNG", bool noise = false);
// A PNG file that claims the size in its head (signature, IHDR, a few bytes of IDAT and IEND, each with a correct
// checksum); a few dozen bytes on disk, so a reader that trusted it would try to decode width x height pixels.
QByteArray pngHeadClaiming(int width, int height);
// A real PNG of any size, RGB with 8 or 16 bits a sample, every row one shade (row y: y modulo 256), written a row
// at a time and compressed as it goes: a 14000 x 14000 one costs the test a row of memory and takes under 1 MB on
// disk, while a decoder that trusted it would put out 14000 x 14000 pixels. False when it could not be written.
bool writeBigPng(const QString &path, int width, int height, int bitsPerSample = 8);
// A real baseline JPEG of any size (colour, no subsampling), written block by block: every 8 x 8 block is flat,
// block (bx, by) of grey level (bx / 16 + by / 16) modulo 256, so a 12000 x 9000 one is about 1.3 MB on disk. False
// when it could not be written.
bool writeBigJpeg(const QString &path, int width, int height);
// A progressive JPEG of side x side pixels as Qt's writer makes it (a gradient, so that it is written quickly): its
// decoder keeps every coefficient of the picture while it reads, 192 MB for 8000 x 8000. False when it could not be
// written.
bool writeProgressiveJpeg(const QString &path, int side);
// A phone's photo (an 800 x 600 JPEG of noise) as a copy that stopped part way leaves it, and the same photo with a
// run of 2 KB of wrong bytes in the middle of its data: the JPEG decoder fills both out with grey.
QByteArray truncatedJpeg();
QByteArray damagedJpeg();
// Real JPEG files of the kinds the JPEG decoder judges, made from the phone's photo (sequential, with the standard
// Huffman tables) or the same photo written progressive: whole; without its Huffman tables (as video frames are
// stored); without its end marker; with one stray byte, and with 16, before the end marker; with wrong bytes in the
// middle of the data; cut in half. Then those that draw a warning of the JPEG library about the head alone: a JFIF
// revision of 2.01; an Adobe colour transform of 7 (and no JFIF segment, which would decide the colours first); a
// sequential scan whose head gives zeroes for its spectral selection, as some encoders write. And those that draw
// one about the data: a run of one bits (bytes 0xFF 0x00) in the middle of the data, longer than any code of the
// standard tables; the photo written with arithmetic coding and wrong bytes in the middle of its data; written with
// a restart marker after every row of blocks, one of them out of turn; progressive, with its second scan (the first
// of the luminance's low frequencies) left out; written with arithmetic coding and cut inside its scan's head, after
// the list of components, so that the decoder reads the end it puts in the file's place as the scan's parameters.
// And the photo written with arithmetic coding: whole, without its end marker, and cut in half (its decoder takes
// a marker in the data for the data's end, and says nothing). Empty when the photo could not be written.
enum class JpegKind {
    Whole,
    WholeProgressive,
    NoHuffmanTables,
    NoEndMarker,
    StrayByte,
    StrayBytes,
    DamagedSequential,
    DamagedProgressive,
    CutInHalf,
    ProgressiveCutInHalf,
    JfifRevision201,
    UnknownAdobeTransform,
    SequentialScanZeroed,
    OnesInTheData,
    DamagedArithmetic,
    RestartOutOfTurn,
    ScanLeftOut,
    ArithmeticCutInScanHead,
    ArithmeticWhole,
    ArithmeticNoEndMarker,
    ArithmeticCutInHalf
};
QByteArray jpegOf(JpegKind kind);
// A real progressive JPEG, grey, side x side, followed by that many more scans, each of one run
// of empty blocks over the whole picture: small on disk, while a decoder passes over every block in every scan.
QByteArray manyScanJpeg(int scans, int side = 4096);
// A real baseline JPEG (the phone's photo) whose frame head claims width x height: a few dozen KB on disk, so a
// reader that trusted it would try to decode that many pixels; empty when it could not be made.
QByteArray jpegHeadClaiming(int width, int height);
// An SVG document of a few hundred bytes that claims a side x side picture, filled: a reader that drew it would
// put out side x side pixels.
QByteArray svgClaiming(int side);
// An animated GIF of two 1 x 1 frames.
QByteArray animatedGif();
// A PNG chunk: its length, the type, the data and the checksum of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data);
// A real 64 x 64 PNG (pixel (x, y): red 4x, green 4y) with the chunks inserted after its head's first chunk (IHDR),
// and those of `trailing` after its data (before IEND).
QByteArray pngWith(const QByteArray &chunks, const QByteArray &trailing = QByteArray());
// A compressed text (zTXt) whose text is that many letters: 7.9 MB takes about 8 KB in the file.
QByteArray pngCompressedText(qint64 inflatedBytes);
// A colour profile chunk (iCCP) of the profile, compressed.
QByteArray pngProfile(const QByteArray &profile);
// The sRGB profile as Qt writes it, its size field and its length grown to `bytes` (zeros after its own) when
// that is more.
QByteArray iccProfile(qint64 bytes = 0);
// A file of the size whose first bytes are the head, the rest a hole that takes no room on disk; false when it
// could not be made.
bool writeSparse(const QString &path, const QByteArray &head, qint64 size);
// A FIFO with no writer; false when it could not be made.
bool makeFifo(const QString &path);

} // namespace halvi::test
