// The web stage in the real Halvi program: the demo user enters the stage group of zone 1003; the world's chat
// script says its lines there, one of them markup that tries to call the stage's object; the user types a
// line into the stage's send box and sends it with Return. The engine's call log shows the line sent to the
// stage group, and the picture shows the markup as text. From the stage the user goes on to a live room and
// a chat room, which show their panes. A line typed right after another is held back and sent by the next
// Return.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("stage");
constexpr int kWaitMs = 30000;
const QString kChatEcho = QStringLiteral("notice 118 result 0");

} // namespace

class e2e_room_stage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void scriptedLinesAndATypedLine()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003001, kLog);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // Both of the script's stage lines have reached the room.
        E2E_WAIT(m_session->logs().callLogLines().count(kChatEcho) >= 2, kWaitMs);

        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stage_lines.png")));
        const QRect window = XTool::windowRect(pid);
        QVERIFY(window.isValid());
        // The send box lies along the stage's lower edge, just above the stage view's horizontal scroll bar.
        const QPoint input(kInputX, window.height() - kInputFromBottom);
        QCOMPARE(
            XTool::xtool({ QStringLiteral("click"), pid, QString::number(input.x()), QString::number(input.y()) }), 0);
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("stage42") }));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));

        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003001, \"stage42\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        // The engine hands the line back to the group, the sender included.
        E2E_WAIT(
            m_session->logs().callLogLines().lastIndexOf(kChatEcho) > m_session->logs().callLogLines().indexOf(sent),
            kWaitMs);
        (void)m_session->shots().stillWindow(pid);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stage.png")));

        // What the markup tried never reached the engine: the only message sent is the typed one.
        for (const QString &line : m_session->logs().callLogLines()) {
            if (line.startsWith(QStringLiteral("ZelAudioClientApp::sendChat(")))
                QCOMPARE(line, sent);
        }
        client->kill();
        client->waitForFinished();
    }

    // After the stage the user goes back to the hall and enters the live stage, then back again and into the
    // Lobby: the live room shows its video and its bottom bar, the Lobby its chat and its bottom bar.
    void theStageThenALiveRoomThenAChatRoom()
    {
        const QString log = QStringLiteral("road");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003001, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString live = QStringLiteral("InitGameSurface at C_ENTER_GROUP_MSG msg success.");
        QVERIFY(!m_session->logs().logHas(log, live));

        QVERIFY(backToTheHallAndEnter(pid, log, 1, kLiveStageEnter));
        E2E_WAIT(m_session->logs().logHas(log, live), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kVideo)), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kBottomBar)), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stage_then_live.png")));

        QVERIFY(backToTheHallAndEnter(pid, log, 2, kLobbyEnter));
        E2E_WAIT(
            m_session->logs().callLogLines().contains(QStringLiteral("ZelAudioClientApp::exitZone(1003)")), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kChat)), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kBottomBar)), kWaitMs);
        (void)m_session->shots().stillWindow(pid);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stage_then_chat.png")));
        client->kill();
        client->waitForFinished();
    }

    // Two lines typed one right after the other into the send box: the second, within half a second of the
    // first, is held back without a word and stays in the box; the next Return sends it, once.
    void fastLineIsSentByTheNextReturn()
    {
        // A still world, without the system messages that would take the keyboard from the input.
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 },
            { QStringLiteral("chatScript"), QJsonArray() }, { QStringLiteral("sysPops"), QJsonArray() } }));
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003001, QStringLiteral("fast"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(m_session->shots().stillWindow(pid));
        const QRect window = XTool::windowRect(pid);
        QVERIFY(window.isValid());
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), pid }), 0);
        QVERIFY(XTool::click(pid, QPoint(kInputX, window.height() - kInputFromBottom)));
        const QString first = QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003001, \"first line\")");
        const QString second = QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003001, \"second line\")");
        QVERIFY(Journeys::typeTwoLinesFast(
            *m_session, QStringLiteral("first line"), QStringLiteral("second line"), first, second));
        E2E_WAIT(m_session->logs().callLogLines().contains(second), kWaitMs);
        QCOMPARE(m_session->logs().callLogLines().count(second), 1);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_stage_fast_line.png")));
        client->kill();
        client->waitForFinished();
    }

private:
    // The send box's place in the main window: its x, and its distance from the window's lower edge.
    static constexpr int kInputX = 500;
    static constexpr int kInputFromBottom = 37;
    // Places in the main window (1024 pixels wide on the test screen): the hall's Enter buttons of the Live stage
    // and of the Lobby, a part of the live room's video, of the room's bottom bar with its first buttons, of
    // the Lobby's chat with its first lines, and of the title bar where the room's name stands.
    static constexpr QPoint kLiveStageEnter { 333, 299 };
    static constexpr QPoint kLobbyEnter { 333, 191 };
    static constexpr QRect kVideo { 40, 120, 600, 400 };
    static constexpr QRect kBottomBar { 10, 740, 700, 20 };
    static constexpr QRect kChat { 260, 300, 400, 100 };
    static constexpr QRect kRoomHead { 360, 12, 140, 20 };

    // Leaves the room by the title bar's leave button, waits for the hall (the leave's count in the log) and
    // clicks an Enter button there; whether every step went.
    bool backToTheHallAndEnter(const QString &pid, const QString &log, int leaves, const QPoint &enter)
    {
        // The title bar offers the leave button once it shows the room's head (its name in the middle); until
        // then the hall's buttons stand there.
        if (!E2eWait::waitUntil(
                [&] { return ScreenShots::drawn(m_session->shots().windowPart(pid, kRoomHead)); }, kWaitMs)) {
            qWarning("the title bar never showed the room");
            return false;
        }
        if (Journeys::clickLeaveRoom(pid) != 0) {
            qWarning("the leave button could not be clicked");
            return false;
        }
        const QString left = QStringLiteral("mainframe::on_logoutRoom");
        if (!E2eWait::waitUntil([&] { return m_session->logs().logMessages(log).count(left) >= leaves; }, kWaitMs)) {
            qWarning("the room was not left");
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_room_stage_not_left.png"));
            return false;
        }
        return XTool::xtool({ QStringLiteral("click"), pid, QString::number(enter.x()), QString::number(enter.y()) })
            == 0;
    }

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_stage)
#include "e2e_room_stage.moc"
