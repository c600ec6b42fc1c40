// What a picture that another person chose costs the client on each road it takes to the screen: PeerPicture makes
// the copy for a window's icon, a card or dialog picture, and a cover, each from the largest pictures the gate
// admits for such pictures (a PNG whose decoding just fits its memory bound, and a baseline JPEG of its most
// pixels), and from a phone's photo. Measured per road: the longest GUI-thread turn (the longest gap between the
// turns of a 1 ms timer) from the request to the copy's answer, the time to that answer, and the peak resident
// memory over what the client held before (VmHWM, reset before each read), against the gate's bound for such
// pictures. Each read is of a new version of the file, so that no copy made before answers it.
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/peer_pictures [runs]   (default 3)
#include "BenchSupport.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TestUserFolders.h"

#include "framework/ImageGate.h"
#include "framework/PeerPicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double longestTurnMs = 0;
    double wallMs = 0;
    double peakMiB = 0;
    bool copied = false;
};

// One request of the road's copy of a new version of the file; false when it could not be measured.
bool readOnce(const QString &original, const QString &path, const QSize &box, Run &run)
{
    // A new version: a fresh copy of the file with other bytes (a mark after the picture's end, which decoders
    // pass over), so that PeerPicture reads and decodes it again instead of keeping the copy of the same bytes.
    static int version = 0;
    QFile::remove(path);
    if (!QFile::copy(original, path))
        return false;
    QFile copy(path);
    if (!copy.open(QIODevice::Append) || copy.write(QByteArray::number(++version)) <= 0)
        return false;
    copy.close();
    malloc_trim(0);
    if (!bench::resetPeak())
        return false;
    const double before = bench::statusMiB("VmRSS:");
    QElapsedTimer wall;
    wall.start();
    bench::LongestTurn turns;
    QObject context;
    bool answered = false;
    const QString now = PeerPicture::instance()->shown(path, box, QString(), &context, [&](const QString &shown) {
        answered = true;
        run.copied = !shown.isEmpty();
    });
    if (!now.isEmpty())
        return false;
    if (!bench::waitUntil([&] { return answered; }, 600000))
        return false;
    run.wallMs = wall.nsecsElapsed() / 1e6;
    run.longestTurnMs = turns.ms();
    run.peakMiB = bench::statusMiB("VmHWM:") - before;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid())
        return bench::fail("no temporary folder");
    // The largest 8-bit RGB PNG whose decoding (32 bits a pixel) fits the bound, and the largest baseline JPEG by
    // pixels (decoded at an eighth).
    const int pngSide = int(std::sqrt(double(ImageGate::kPeerMemory) / 4)) - 8;
    const int jpegWidth = 8000;
    const int jpegHeight = int(ImageGate::kPeerLimits.pixels / jpegWidth) / 8 * 8;
    struct Picture
    {
        QString name;
        QString path;
    };
    const std::vector<Picture> pictures {
        { QStringLiteral("12 MP phone photo, 4000 x 3000 JPEG"), dir.filePath("phone.jpg") },
        { QStringLiteral("%1 x %1 PNG, 8-bit RGB (largest admitted)").arg(pngSide), dir.filePath("largest.png") },
        { QStringLiteral("%1 x %2 JPEG (most pixels admitted)").arg(jpegWidth).arg(jpegHeight),
            dir.filePath("largest.jpg") },
    };
    if (halvi::test::writePicture(pictures[0].path, 4000, 3000, "JPEG", true).isEmpty()
        || !halvi::test::writeBigPng(pictures[1].path, pngSide, pngSide)
        || !halvi::test::writeBigJpeg(pictures[2].path, jpegWidth, jpegHeight))
        return bench::fail("the pictures could not be written");
    for (const Picture &picture : pictures) {
        if (ImageGate::check(picture.path, ImageGate::kPeerLimits) != ImageGate::Verdict::Acceptable)
            return bench::fail("a picture meant to be admitted is refused");
    }
    struct Road
    {
        const char *name;
        QSize box;
    };
    const std::vector<Road> roads { { "window icon (private chat)", PeerPicture::kIconBox },
        { "card or dialog picture (information, anchor, mic card, room)", PeerPicture::kCardBox },
        { "cover (hall)", PeerPicture::kCoverBox } };
    std::printf("peer_pictures: %d runs each, load %s\n", runs, qPrintable(bench::machineLoad()));
    std::printf("memory bound: %lld MiB over the client before the read\n", ImageGate::kPeerMemory >> 20);
    for (const Picture &picture : pictures) {
        std::printf("%s (%.2f MB on disk)\n", qPrintable(picture.name), QFileInfo(picture.path).size() / 1e6);
        for (const Road &road : roads) {
            std::vector<double> turns, wall, peak;
            bool copied = true;
            for (int i = 0; i < runs; ++i) {
                Run run;
                if (!readOnce(picture.path, dir.filePath("peer.png"), road.box, run))
                    return bench::fail("a read could not be measured");
                turns.push_back(run.longestTurnMs);
                wall.push_back(run.wallMs);
                peak.push_back(run.peakMiB);
                copied = copied && run.copied;
            }
            const auto range = [](const std::vector<double> &values) {
                return QStringLiteral("%1 (%2-%3)")
                    .arg(bench::median(values), 0, 'f', 1)
                    .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 1)
                    .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1);
            };
            std::printf("  %s: %s\n", road.name, copied ? "copy made" : "refused");
            std::printf("    %-36s %s\n", "longest GUI turn, ms", qPrintable(range(turns)));
            std::printf("    %-36s %s\n", "request to copy, ms", qPrintable(range(wall)));
            std::printf("    %-36s %s\n", "peak memory over before, MiB", qPrintable(range(peak)));
        }
    }
    std::printf("load after: %s\n", qPrintable(bench::machineLoad()));
    return 0;
}
