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
// A file of the size whose first bytes are the head, the rest a hole that takes no room on disk; false when it
// could not be made.
bool writeSparse(const QString &path, const QByteArray &head, qint64 size);
// A FIFO with no writer; false when it could not be made.
bool makeFifo(const QString &path);

} // namespace halvi::test
