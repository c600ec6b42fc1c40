// What the client keeps after many reads of one picture: the own-picture dialog's road for a chosen 12 MP phone
// photo (4000 x 3000 JPEG), read again and again through PictureRead on the thread pool, the page's copy (fitted
// to 400 x 400, encoded as PNG) and a square cut (fitted to 100 x 100), with a pause between reads as a user's
// choices have. Printed every ten reads: the resident size (VmRSS), the process's threads, and the heap's bytes in
// use; at the end, the growth a read over reads 1 to 20 and over reads 20 to the last. Goal: after a few reads
// the resident size settles (the growth a read later on is a small part of the early one).
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/picture_rereads [reads [pause ms]]   (default 80, 300)
#include "BenchSupport.h"
#include "tests/support/PictureFiles.h"

#include "framework/ImageGate.h"
#include "framework/PictureRead.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The process's threads now; -1 when they cannot be read.
int threads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// One read as the dialog makes it: the page's copy, then the cut; false when either failed.
bool readOnce(const QString &path, const QSize &size)
{
    QObject dialog;
    bool done = false;
    bool read = false;
    PictureRead *copy = PictureRead::startCopy(path, size, QSize(400, 400), ImageGate::kPhotoLimits, &dialog);
    QObject::connect(copy, &PictureRead::finished, [&](const QImage &picture) {
        read = !picture.isNull() && !copy->pageAnswer(size).isEmpty();
        done = true;
    });
    if (!bench::waitUntil([&] { return done; }) || !read)
        return false;
    done = read = false;
    PictureRead *cut = PictureRead::start(path, QRect(500, 0, 3000, 3000), QSize(100, 100), ImageGate::kPhotoLimits,
        &dialog);
    QObject::connect(cut, &PictureRead::finished, [&](const QImage &picture) {
        read = !picture.isNull();
        done = true;
    });
    return bench::waitUntil([&] { return done; }) && read;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int reads = argc > 1 ? QByteArray(argv[1]).toInt() : 80;
    const int pauseMs = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    if (reads < 21 || pauseMs < 0)
        return bench::fail("usage: picture_rereads [reads (over 20) [pause ms]]");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phone.jpg"));
    if (!dir.isValid() || halvi::test::writePicture(path, 4000, 3000, "JPEG", true).isEmpty())
        return bench::fail("could not write the photo");
    QSize size;
    if (ImageGate::check(path, ImageGate::kPhotoLimits, &size) != ImageGate::Verdict::Acceptable)
        return bench::fail("the photo is refused");
    std::printf("load %s, %d reads of a 12 MP JPEG, %d ms apart\n", qPrintable(bench::machineLoad()), reads, pauseMs);
    std::printf("%6s %10s %8s %10s\n", "read", "VmRSS MiB", "threads", "heap MiB");
    double at1 = 0;
    double at20 = 0;
    for (int i = 1; i <= reads; ++i) {
        if (!readOnce(path, size))
            return bench::fail("a read failed");
        QDeadlineTimer pause(pauseMs);
        bench::waitUntil([&] { return pause.hasExpired(); });
        const double resident = bench::residentMiB();
        if (i == 1)
            at1 = resident;
        if (i == 20)
            at20 = resident;
        if (i == 1 || i % 10 == 0 || i == reads)
            std::printf("%6d %10.1f %8d %10.1f\n", i, resident, threads(), bench::heapBytes() / (1024.0 * 1024.0));
    }
    const double last = bench::residentMiB();
    std::printf("growth a read: reads 1-20 %.3f MiB, reads 20-%d %.3f MiB\n", (at20 - at1) / 19, reads,
        (last - at20) / (reads - 20));
    return 0;
}
