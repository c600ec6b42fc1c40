// The live-video room end to end: the real Halvi enters the demo world's live stage (a room of the live-video
// kind, no Flash in the sandbox, so the page's video area), hands the engine its video window, paints the
// engine's frames upright; a double-click takes the video full screen and Escape brings it back to the room.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "XTool.h"
#include "engine/sim/SimVideoFrame.h"
#include "support/TestMain.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::LogReader;
using halvi::test::XTool;

namespace {

// Where the frames' two bands lie on a screen picture: the bounding boxes of the pixels in each band's
// colour (empty when none).
struct Bands
{
    QRect top;
    QRect bottom;
    // The whole screen picture the bands were found on.
    QRect screen;

    bool upright() const { return !top.isEmpty() && !bottom.isEmpty() && top.bottom() < bottom.top(); }
    // The video's rectangle as the bands enclose it.
    QRect video() const { return top.united(bottom); }
};

bool near(QRgb pixel, uint32_t colour)
{
    return qAbs(qRed(pixel) - qRed(colour)) < 16 && qAbs(qGreen(pixel) - qGreen(colour)) < 16
        && qAbs(qBlue(pixel) - qBlue(colour)) < 16;
}

Bands findBands(const QImage &picture)
{
    Bands bands;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    bands.screen = image.rect();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (near(line[x], zelsim::SimVideoFrame::kTopBand))
                bands.top |= QRect(x, y, 1, 1);
            else if (near(line[x], zelsim::SimVideoFrame::kBottomBand))
                bands.bottom |= QRect(x, y, 1, 1);
        }
    }
    return bands;
}

QString describe(const QRect &window, const Bands &bands)
{
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("window %1, top band %2, bottom band %3")
        .arg(text(window), text(bands.top), text(bands.bottom));
}

// The video window ids the client handed the engine, in order.
QList<qulonglong> videoWindows(const QStringList &lines)
{
    static const QRegularExpression call(QStringLiteral(R"(^ZelAudioClientApp::setVideoWindow\(0, 0, (\d+)\))"));
    QList<qulonglong> ids;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch())
            ids.append(match.captured(1).toULongLong());
    }
    return ids;
}

} // namespace

class e2e_room_video : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;

    // Takes screen pictures until the bands satisfy the test; the last picture's bands.
    Bands waitForBands(const std::function<bool(const Bands &)> &wanted)
    {
        const QString shot = m_session->sandbox().root() + QStringLiteral("/bands.png");
        Bands bands;
        // The caller checks the bands it gets back; a time-out only ends the wait.
        (void)E2eWait::waitUntil(
            [&] {
                if (XTool::xtool({ QStringLiteral("shot"), shot }) != 0)
                    return false;
                bands = findBands(QImage(shot));
                return wanted(bands);
            },
            20000);
        return bands;
    }

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }
    void cleanup() { m_session.reset(); }

    void liveStageShowsTheVideo()
    {
        auto client = m_session->enterRoom(1003, 1003, QStringLiteral("video"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);

        // The video page hands the engine the window the frames go to, and the preview goes to the same one.
        E2E_WAIT(!videoWindows(m_session->logs().callLogLines()).isEmpty(), E2eSession::kStartTimeoutMs);
        const QStringList lines = m_session->logs().callLogLines();
        const qulonglong roomVideo = videoWindows(lines).constFirst();
        QVERIFY(roomVideo != 0);
        QVERIFY(LogReader::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::setPreviewWindow(")) >= 0);

        // The frames are painted upright: the top band above the bottom one, inside the main window.
        const QRect window = XTool::windowRect(pid);
        QVERIFY(!window.isEmpty());
        const Bands inRoom = waitForBands([](const Bands &b) { return b.upright(); });
        QVERIFY2(inRoom.upright(), "the room never showed the video's bands, top above bottom");
        QVERIFY2(window.contains(inRoom.video()), qPrintable(describe(window, inRoom)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_video.png")));
        // The entry binds the page's video window as well as the plug-in does; the changes below come after.
        const int inRoomCalls = videoWindows(m_session->logs().callLogLines()).size();
        QCOMPARE(videoWindows(m_session->logs().callLogLines()).constLast(), roomVideo);

        // A double-click on the video: a window of the client covers the screen, the engine is given that
        // window, and the frames fill the screen's width, upright.
        const QPoint onVideo = inRoom.video().center() - window.topLeft();
        QCOMPARE(XTool::xtool({ QStringLiteral("doubleclick"), pid, QString::number(onVideo.x()),
                     QString::number(onVideo.y()) }),
            0);
        E2E_WAIT_COMPARE(XTool::windowRect(pid), inRoom.screen, 10000);
        E2E_WAIT(videoWindows(m_session->logs().callLogLines()).size() > inRoomCalls
                && videoWindows(m_session->logs().callLogLines()).constLast() != roomVideo,
            10000);
        const int fullCalls = videoWindows(m_session->logs().callLogLines()).size();
        const qulonglong fullVideo = videoWindows(m_session->logs().callLogLines()).constLast();
        QVERIFY(fullVideo != 0 && fullVideo != roomVideo);
        const Bands full
            = waitForBands([](const Bands &b) { return b.upright() && b.video().width() == b.screen.width(); });
        QVERIFY2(full.upright() && full.video().width() == full.screen.width(), qPrintable(describe(window, full)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_video_fullscreen.png")));

        // Escape: the room's window is the largest again, the video goes back to the room's video window and is
        // painted inside the main window.
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), pid, QStringLiteral("Escape"), QStringLiteral("down") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), pid, QStringLiteral("Escape"), QStringLiteral("up") }), 0);
        E2E_WAIT_COMPARE(XTool::windowRect(pid), window, 10000);
        E2E_WAIT(videoWindows(m_session->logs().callLogLines()).size() > fullCalls, 10000);
        E2E_WAIT_COMPARE(videoWindows(m_session->logs().callLogLines()).constLast(), roomVideo, 10000);
        const Bands back = waitForBands([&](const Bands &b) { return b.upright() && window.contains(b.video()); });
        QVERIFY2(back.upright() && window.contains(back.video()), qPrintable(describe(window, back)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_video_after_fullscreen.png")));

        QCOMPARE(client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_video)
#include "e2e_room_video.moc"
