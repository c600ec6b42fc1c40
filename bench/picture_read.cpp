// What reading a picture costs the client: the picture dialog's road for a chosen file, on the offscreen platform.
// The head is checked on the GUI thread, then the small copy for the page (fitted to 400 x 400) and a square cut
// (fitted to 100 x 100), one after the other, are read through PictureRead on workers (the copy encoded as PNG
// there), and the copy's address for the page is made on the GUI thread, as the dialog does. Measured for a 12 MP
// phone photo (4000 x 3000 JPEG), a 12000 x 9000 JPEG, a 14000 x 14000 PNG, a 5600 x 5600 PNG that is decoded
// whole, an 8000 x 8000 progressive JPEG, and small PNGs whose heads inflate to gigabytes (40 and 380 compressed
// texts of 7.9 MB each, the second as many as the mic card's 3 MiB take) or hold a 7.9 MB colour profile: the longest
// GUI-thread turn (the longest gap between the turns of a 1 ms timer), the GUI thread's processor time, the time to the
// cut, the peak resident memory over what the client held before (VmHWM, reset before each read), against the bound of
// 256 MiB, and the resident size once the read is over against before it. Goals: no GUI turn over 100 ms; the peak
// within the bound; a read keeps nothing. Run it by hand:  QT_QPA_PLATFORM=offscreen bin/picture_read [runs]   (default
// 3)
#include "BenchSupport.h"
#include "tests/support/PictureFiles.h"

#include "framework/ImageGate.h"
#include "framework/PictureRead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

struct Run
{
    double longestTurnMs = 0;
    double guiCpuMs = 0;
    double wallMs = 0;
    double peakMiB = 0;
    // Resident before the read, and after it once everything of it is deleted.
    double beforeMiB = 0;
    double keptMiB = 0;
    ImageGate::Verdict verdict = ImageGate::Verdict::Acceptable;
};

using bench::resetPeak;
using bench::statusMiB;

// One read of the picture as the dialog makes it; false when a step could not be measured.
bool readOnce(const QString &path, Run &run)
{
    malloc_trim(0);
    if (!resetPeak())
        return false;
    const double before = statusMiB("VmRSS:");
    run.beforeMiB = before;
    const double cpuBefore = bench::threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    bench::LongestTurn turns;
    QSize size;
    run.verdict = ImageGate::check(path, ImageGate::kPhotoLimits, &size);
    int pending = 0;
    QObject owner;
    QEventLoop loop;
    const auto read = [&](const QRect &part, const QSize &fit, bool png) {
        ++pending;
        PictureRead *reading = PictureRead::start(path, part, fit, ImageGate::kPhotoLimits, &owner, png);
        QObject::connect(reading, &PictureRead::finished, [&, reading](const QImage &, ImageGate::Verdict v) {
            if (v != ImageGate::Verdict::Acceptable)
                run.verdict = v;
            // The page's address of the copy, as the dialog makes it.
            QString::fromLatin1(reading->png().toBase64());
            if (--pending == 0)
                loop.quit();
        });
    };
    // The cut follows once the page shows the copy, as the dialog's OK comes after the picture is shown.
    if (run.verdict == ImageGate::Verdict::Acceptable) {
        const int side = std::min(size.width(), size.height()) / 2;
        const QRect cut((size.width() - side) / 2, (size.height() - side) / 2, side, side);
        for (const auto &[part, fit, png] :
            { std::make_tuple(QRect(QPoint(0, 0), size), size.scaled(QSize(400, 400), Qt::KeepAspectRatio), true),
                std::make_tuple(cut, QSize(100, 100), false) }) {
            read(part, fit, png);
            // Waiting in an event loop of its own, so that the GUI thread's processor time is what the read costs it.
            QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
            if (loop.exec() != 0)
                return false;
        }
    }
    run.wallMs = wall.nsecsElapsed() / 1e6;
    run.guiCpuMs = bench::threadCpuMs() - cpuBefore;
    run.longestTurnMs = turns.ms();
    run.peakMiB = statusMiB("VmHWM:") - before;
    return true;
}

const char *verdictName(ImageGate::Verdict verdict)
{
    switch (verdict) {
    case ImageGate::Verdict::Acceptable:
        return "read";
    case ImageGate::Verdict::TooMuchMemory:
        return "refused at the choice: over the memory bound";
    default:
        return "refused";
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid())
        return bench::fail("no temporary folder");
    struct Picture
    {
        const char *name;
        QString path;
    };
    const std::vector<Picture> pictures { { "12 MP phone photo, 4000 x 3000 JPEG", dir.filePath("phone.jpg") },
        { "12000 x 9000 JPEG", dir.filePath("12000.jpg") }, { "14000 x 14000 PNG", dir.filePath("14000.png") },
        { "5600 x 5600 PNG, 8-bit RGB", dir.filePath("5600.png") },
        { "8000 x 8000 progressive JPEG", dir.filePath("progressive.jpg") },
        { "64 x 64 PNG, 40 texts of 7.9 MB in its head", dir.filePath("texts40.png") },
        { "64 x 64 PNG, 380 texts of 7.9 MB in its head", dir.filePath("texts380.png") },
        { "64 x 64 PNG, a 7.9 MB colour profile", dir.filePath("profile.png") } };
    const QByteArray text = halvi::test::pngCompressedText(7900000);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (halvi::test::writePicture(pictures[0].path, 4000, 3000, "JPEG", true).isEmpty()
        || !halvi::test::writeBigJpeg(pictures[1].path, 12000, 9000)
        || !halvi::test::writeBigPng(pictures[2].path, 14000, 14000)
        || !halvi::test::writeBigPng(pictures[3].path, 5600, 5600)
        || !halvi::test::writeProgressiveJpeg(pictures[4].path, 8000)
        || !write(pictures[5].path, halvi::test::pngWith(text.repeated(40)))
        || !write(pictures[6].path, halvi::test::pngWith(text.repeated(380)))
        || !write(pictures[7].path, halvi::test::pngWith(halvi::test::pngProfile(halvi::test::iccProfile(7900000)))))
        return bench::fail("the pictures could not be written");
    std::printf("picture_read: %d runs each, load %s\n", runs, qPrintable(bench::machineLoad()));
    std::printf("memory bound: %lld MiB over the client before the read\n", ImageGate::kReadMemory >> 20);
    for (const Picture &picture : pictures) {
        std::vector<double> turns, cpu, wall, peak, kept;
        ImageGate::Verdict verdict = ImageGate::Verdict::Acceptable;
        for (int i = 0; i < runs; ++i) {
            Run run;
            if (!readOnce(picture.path, run))
                return bench::fail("a read could not be measured");
            turns.push_back(run.longestTurnMs);
            cpu.push_back(run.guiCpuMs);
            wall.push_back(run.wallMs);
            peak.push_back(run.peakMiB);
            kept.push_back(statusMiB("VmRSS:") - run.beforeMiB);
            verdict = run.verdict;
        }
        const auto range = [](const std::vector<double> &values) {
            return QStringLiteral("%1 (%2-%3)")
                .arg(bench::median(values), 0, 'f', 1)
                .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 1)
                .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1);
        };
        std::printf(
            "%s (%.2f MB on disk): %s\n", picture.name, QFileInfo(picture.path).size() / 1e6, verdictName(verdict));
        std::printf("  %-40s %s\n", "longest GUI turn, ms", qPrintable(range(turns)));
        std::printf("  %-40s %s\n", "GUI-thread processor time, ms", qPrintable(range(cpu)));
        std::printf("  %-40s %s\n", "choice to cut read, ms", qPrintable(range(wall)));
        std::printf("  %-40s %s\n", "peak memory over before, MiB", qPrintable(range(peak)));
        std::printf("  %-40s %s\n", "resident after the read over before, MiB", qPrintable(range(kept)));
    }
    std::printf("load after: %s\n", qPrintable(bench::machineLoad()));
    return 0;
}
