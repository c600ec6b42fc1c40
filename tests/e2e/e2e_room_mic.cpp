// The microphone with the real Halvi program: the demo user enters the lobby of zone 1001 by an action link,
// clicks the mic band's grab-mic button, and the engine queues him and gives him the microphone for the
// group's mic time. The band shows the leave-mic button in its place, the queue shows him, and the band's
// mic time counts down. The room is kept still (no simulated users queueing), so every change is his.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("mic");
constexpr int kWaitMs = 20000;

// Places in the main window, as the room lays out its left pane: the mic band (40 pixels high) under the
// 46-pixel head, with the mode label, the mic time after it and, at its right end, the grab-mic button; the
// queue under the band.
const QRect kGrabButton(218, 58, 30, 18);
const QRect kMicTime(108, 50, 32, 32);
const QRect kQueue(4, 90, 250, 60);
// A point of the notice pane, away from the band: the pointer rests there so that no button shows its hover.
const QPoint kAside(600, 300);

} // namespace

class e2e_room_mic : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    QString pid() const { return XTool::pidOf(*m_client); }

    QImage part(const QRect &rect) const { return m_session->shots().windowPart(pid(), rect); }
    int pointerTo(const char *what, const QPoint &point) const
    {
        return XTool::xtool({ QLatin1String(what), pid(), QString::number(point.x()), QString::number(point.y()) });
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // Nobody else queues or speaks; the level bars of the user's microphone stand still.
        QVERIFY(m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("deviceLevel"), 30 } }));
        m_client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(m_client);
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_mic.png")));
    }

    // The sandbox's client is killed with its process object.
    void cleanupTestCase()
    {
        m_client.reset();
        m_session.reset();
    }

    void grabMicQueuesAndCountsDown()
    {
        // Nobody waits and nobody speaks yet.
        QCOMPARE(pointerTo("move", kAside), 0);
        QVERIFY(ScreenShots::plain(part(kQueue)));
        QVERIFY(ScreenShots::plain(part(kMicTime)));
        const QImage grab = part(kGrabButton);
        QVERIFY(ScreenShots::drawn(grab));

        QCOMPARE(pointerTo("click", kGrabButton.center()), 0);
        QCOMPARE(pointerTo("move", kAside), 0);
        // The engine queues the user and, nobody speaking, gives him the microphone at once.
        const QStringList answered { QStringLiteral("ZelAudioClientApp::joinMicQueue()"),
            QStringLiteral("notice 2009 result 0"), QStringLiteral("notice 2001 result 0") };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines(), answered).isEmpty(), kWaitMs);
        QCOMPARE(m_session->logs().callLogLines().count(QStringLiteral("ZelAudioClientApp::joinMicQueue()")), 1);

        // The leave-mic button stands where grab-mic was, the queue shows the user, and the time counts.
        E2E_WAIT(ScreenShots::drawn(part(kGrabButton)) && part(kGrabButton) != grab, kWaitMs);
        E2E_WAIT(ScreenShots::drawn(part(kQueue)), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(part(kMicTime)), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_mic_queued.png")));
        const QImage time = part(kMicTime);
        E2E_WAIT(ScreenShots::drawn(part(kMicTime)) && part(kMicTime) != time, kWaitMs);
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_mic)
#include "e2e_room_mic.moc"
