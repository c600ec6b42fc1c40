// What the client keeps after many reads of one picture: the real program in the hall (the sandbox of the
// end-to-end tests), its own-picture dialog opened from the main menu, and a 12 MP phone photo (4000 x 3000 JPEG
// of noise) chosen again and again through the dialog's file dialog, as a user tries picture after picture. Each
// choice is read off the GUI thread and its small copy drawn on the page; the bench waits a pause after each,
// longer than a read takes. Printed every ten reads: the client's resident size (VmRSS); at the end, the growth a
// read over reads 1 to 20 and over reads 20 to the last. Goal: after a few reads the resident size settles (the
// growth a read later on is a small part of the early one).
// Run it by hand on a display with a window manager:
//   scripts/on-xvfb --wm build/bin/picture_rereads [reads [pause ms]]   (default 80, 1500)
#include "BenchSupport.h"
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

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::XTool;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? QByteArray(argv[1]).toInt() : 80;
    const int pauseMs = argc > 2 ? QByteArray(argv[2]).toInt() : 1500;
    if (reads < 21 || pauseMs < 0)
        return bench::fail("usage: picture_rereads [reads (over 20) [pause ms]]");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return bench::fail("no DISPLAY: run under scripts/on-xvfb --wm");
    E2eSession session;
    if (!session.isValid() || !session.useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }))
        return bench::fail("the sandbox could not be made");
    // The photo lies in the client's working folder, where its file dialog opens: the name alone chooses it.
    const QString photo = QStringLiteral("phone.jpg");
    if (halvi::test::writePicture(session.sandbox().root() + QLatin1Char('/') + photo, 4000, 3000, "JPEG", true)
            .isEmpty())
        return bench::fail("could not write the photo");
    auto client = session.enterHall(QStringLiteral("bench"));
    if (!client)
        return bench::fail("the client did not reach the hall");
    const QString pid = XTool::pidOf(*client);
    if (Journeys::openOwnPictureDialog(session, pid).isEmpty())
        return bench::fail("the own-picture dialog did not open");
    std::printf("load %s, %d reads of a 12 MP JPEG in the real client, %d ms apart\n", qPrintable(bench::machineLoad()),
        reads, pauseMs);
    std::printf("%6s %10s\n", "read", "VmRSS MiB");
    double at1 = 0;
    double at20 = 0;
    double resident = 0;
    for (int i = 1; i <= reads; ++i) {
        if (!Journeys::chooseOwnPicture(pid, photo)
            || !E2eWait::waitUntil([&] { return !XTool::boxShown(pid); }, 20000))
            return bench::fail("a choice failed");
        QTest::qWait(pauseMs);
        resident = double(bench::residentKbOf(client->processId())) / 1024.0;
        if (i == 1)
            at1 = resident;
        if (i == 20)
            at20 = resident;
        if (i == 1 || i % 10 == 0 || i == reads)
            std::printf("%6d %10.1f\n", i, resident);
    }
    std::printf("growth a read: reads 1-20 %.3f MiB, reads 20-%d %.3f MiB\n", (at20 - at1) / 19, reads,
        (resident - at20) / (reads - 20));
    client->kill();
    client->waitForFinished();
    return 0;
}
