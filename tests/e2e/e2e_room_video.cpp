// The live-video room end to end: the real Halvi enters the demo world's live stage (a room of the live-video
// kind, no Flash in the sandbox, so the page's video area), hands the engine its video window, paints the
// engine's frames upright.
#include "E2eSession.h"
#include "engine/sim/SimVideoFrame.h"
#include "support/TestMain.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using halvi::test::E2eSession;

namespace {

// Where the frames' two bands lie on a screen picture: the bounding boxes of the pixels in each band's
// colour (empty when none).
struct Bands
{
    QRect top;
    QRect bottom;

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
        (void)QTest::qWaitFor(
            [&] {
                if (E2eSession::xtool({ QStringLiteral("shot"), shot }) != 0)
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
        const QString pid = E2eSession::pidOf(*client);

        // The video page hands the engine the window the frames go to, and the preview goes to the same one.
        const QRegularExpression videoWindow(QStringLiteral(R"(^ZelAudioClientApp::setVideoWindow\(0, 0, (\d+)\))"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->callLogLines().filter(videoWindow).isEmpty(), E2eSession::kStartTimeoutMs);
        const QStringList lines = m_session->callLogLines();
        const QString line = lines.filter(videoWindow).constFirst();
        QVERIFY2(videoWindow.match(line).captured(1).toULongLong() != 0, qPrintable(line));
        QVERIFY(E2eSession::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::setPreviewWindow(")) >= 0);

        // The frames are painted upright: the top band above the bottom one, inside the main window.
        const QRect window = E2eSession::xtoolPlace(QStringLiteral("where"), pid);
        QVERIFY(!window.isEmpty());
        const Bands inRoom = waitForBands([](const Bands &b) { return b.upright(); });
        QVERIFY2(inRoom.upright(), "the room never showed the video's bands, top above bottom");
        QVERIFY2(window.contains(inRoom.video()), qPrintable(describe(window, inRoom)));
        m_session->saveScreen(QStringLiteral("e2e_room_video.png"));

        QCOMPARE(client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_video)
#include "e2e_room_video.moc"
