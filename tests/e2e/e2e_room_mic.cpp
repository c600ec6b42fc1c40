// The microphone in the real Halvi program: the demo user enters zone 1001 by action link, presses "抢麦"
// in the mic band, the engine queues the user, the queue list shows the user's place and the speaker's time
// counts down in "mcb_time". Screenshots are saved under the build folder.
#include "E2eSession.h"
#include "support/TestMain.h"

#include <QImage>

using halvi::test::E2eSession;

namespace {

// A speaker of the live room keeps the mic for three paces of four seconds before the next one starts.
const int kSpeakerTimeoutMs = 40000;

// Window points of the mic band in the room (the main window is 1024 pixels wide on the test screen and
// stands at the screen's top-left corner): the grab-mic button and the label of the speaker's seconds.
const QPoint kGrabMic(221, 128);
const QRect kMicTime(80, 113, 42, 30);
// The mic queue list under the band, where the user's place shows.
const QRect kQueueList(2, 150, 250, 80);

// A picture of one colour: an empty label.
bool isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

class e2e_room_mic : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void cleanup() { m_session.reset(); }

    void grabMicQueuesAndCountsDown()
    {
        auto client = m_session->enterRoom(1001, 1001, QStringLiteral("mic"));
        QVERIFY(client);
        const QString pid = E2eSession::pidOf(*client);
        // The group's mic record comes with the entry.
        QTRY_VERIFY_WITH_TIMEOUT(
            E2eSession::indexOfPrefix(m_session->callLogLines(), QStringLiteral("ZelAudioClientApp::getGroupMicInfo("))
                >= 0,
            10000);
        m_session->saveStillScreen(QStringLiteral("e2e_room_mic_before.png"));
        const QImage before = screen(QStringLiteral("e2e_room_mic_before.png"));

        QCOMPARE(E2eSession::xtool(
                     { QStringLiteral("click"), pid, QString::number(kGrabMic.x()), QString::number(kGrabMic.y()) }),
            0);
        int joined = -1;
        QTRY_VERIFY_WITH_TIMEOUT((joined = E2eSession::indexOfPrefix(
                                      m_session->callLogLines(), QStringLiteral("ZelAudioClientApp::joinMicQueue()")))
                >= 0,
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            E2eSession::indexOfPrefix(m_session->callLogLines(), QStringLiteral("notice 2009 result 0"), joined) >= 0,
            10000);
        // The user's place is listed: the queue list is no longer what it was.
        QTRY_VERIFY_WITH_TIMEOUT(
            shot(QStringLiteral("e2e_room_mic_queue.png")).copy(kQueueList) != before.copy(kQueueList), 10000);

        // Once someone speaks with a time limit, the band's seconds change from one look to the next.
        QImage last = shot(QStringLiteral("e2e_room_mic_time.png")).copy(kMicTime);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage now = shot(QStringLiteral("e2e_room_mic_time.png")).copy(kMicTime);
                const bool counted = now != last && !isBlank(now) && !isBlank(last);
                last = now;
                return counted;
            }(),
            kSpeakerTimeoutMs);
        QCOMPARE(client->state(), QProcess::Running);
        client->kill();
        QVERIFY(client->waitForFinished());
    }

private:
    // Saves the screen under the name and answers its picture.
    QImage shot(const QString &file)
    {
        m_session->saveScreen(file);
        return screen(file);
    }

    static QImage screen(const QString &file) { return QImage(QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file); }

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_mic)
#include "e2e_room_mic.moc"
