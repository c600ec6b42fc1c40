// What the client keeps after many reads of one picture: the real program in the hall (the sandbox of the
// end-to-end tests), its own-picture dialog opened from the main menu, and a 12 MP phone photo (4000 x 3000 JPEG
// of noise) chosen again and again through the dialog's file dialog, as a user tries picture after picture; with
// "progressive", an 8000 x 8000 progressive JPEG instead, whose decoder holds 192 MB of coefficients while it reads.
// Each choice is read off the GUI thread and its small copy drawn on the page; the bench waits a pause after each,
// longer than a read takes. The client's resident size (VmRSS) is read once before the first choice and after every
// read, and printed every ten reads. A single reading swings with the web engine's collections, so the figures are
// levels: the median of reads 1 to 10 against the reading before, of reads 11 to 20 and of the last ten (as far as
// the reads go), and the growth a read between them.
// Goal: after a few reads the resident size settles (the growth a read later on is a small part of the early one).
// Run it by hand on a display with a window manager:
//   scripts/on-xvfb --wm build/bin/picture_rereads [reads (10 or more) [pause ms [progressive]]]   (default 80, 1500)
#include "BenchSupport.h"
#include "E2ePlaces.h"
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "XTool.h"
#include "tests/support/PictureFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <cstdio>
#include <vector>

using halvi::test::E2ePlaces;
using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::XTool;

namespace {

// The median resident size of reads first to last (counted from 1).
double level(const std::vector<double> &resident, int first, int last)
{
    return bench::median(std::vector<double>(resident.begin() + (first - 1), resident.begin() + last));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    E2ePlaces::useBesideProgram();
    const int reads = argc > 1 ? QByteArray(argv[1]).toInt() : 80;
    const int pauseMs = argc > 2 ? QByteArray(argv[2]).toInt() : 1500;
    const bool progressive = argc > 3 && QByteArray(argv[3]) == "progressive";
    if (reads < 10 || pauseMs < 0)
        return bench::fail("usage: picture_rereads [reads (10 or more) [pause ms [progressive]]]");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return bench::fail("no DISPLAY: run under scripts/on-xvfb --wm");
    E2eSession session;
    if (!session.isValid() || !session.useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }))
        return bench::fail(qPrintable(QStringLiteral("the sandbox could not be made from ") + E2ePlaces::appDir()));
    // The picture lies in the client's working folder, where its file dialog opens: the name alone chooses it.
    const QString photo = QStringLiteral("phone.jpg");
    const QString path = session.sandbox().root() + QLatin1Char('/') + photo;
    if (progressive ? !halvi::test::writeProgressiveJpeg(path, 8000)
                    : halvi::test::writePicture(path, 4000, 3000, "JPEG", true).isEmpty())
        return bench::fail("could not write the picture");
    auto client = session.enterHall(QStringLiteral("bench"));
    if (!client)
        return bench::fail("the client did not reach the hall");
    const QString pid = XTool::pidOf(*client);
    if (Journeys::openOwnPictureDialog(session, pid).isEmpty())
        return bench::fail("the own-picture dialog did not open");
    std::printf("load %s before, %d reads of %s in the real client, %d ms apart\n", qPrintable(bench::machineLoad()),
        reads, progressive ? "an 8000 x 8000 progressive JPEG" : "a 12 MP JPEG", pauseMs);
    QTest::qWait(pauseMs);
    const double before = double(bench::residentKbOf(client->processId())) / 1024.0;
    std::printf("%6s %10.1f\n", "before", before);
    std::vector<double> resident;
    for (int i = 1; i <= reads; ++i) {
        if (!Journeys::chooseOwnPicture(pid, photo)
            || !E2eWait::waitUntil([&] { return !XTool::boxShown(pid); }, 60000))
            return bench::fail("a choice failed");
        QTest::qWait(pauseMs);
        resident.push_back(double(bench::residentKbOf(client->processId())) / 1024.0);
        if (i == 1 || i % 10 == 0 || i == reads)
            std::printf("%6d %10.1f\n", i, resident.back());
    }
    const double first = level(resident, 1, 10);
    std::printf("level (median VmRSS) of reads 1-10 %.1f MiB, %.1f MiB over before\n", first, first - before);
    if (reads >= 20) {
        const double second = level(resident, 11, 20);
        std::printf("level of reads 11-20 %.1f MiB, growth a read from the level of 1-10 %.3f MiB\n", second,
            (second - first) / 10);
        if (reads >= 30) {
            const double last = level(resident, reads - 9, reads);
            std::printf("level of reads %d-%d %.1f MiB, growth a read from the level of 11-20 %.3f MiB\n", reads - 9,
                reads, last, (last - second) / (reads - 20));
        }
    }
    std::printf("load %s after\n", qPrintable(bench::machineLoad()));
    client->kill();
    client->waitForFinished();
    return 0;
}
