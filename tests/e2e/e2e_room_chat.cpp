// The room chat in the real Halvi program: the demo user enters zone 1001, group "Music corner" by an action
// link; the world's chat script sends lines, markup that tries to call the chat page's object, a tip and a room
// broadcast; the user types a line into the chat input and sends it with Return. The engine's call log shows
// the line sent and its echo arriving, and none of the operations the markup tried. A room entered from the
// hall after another starts with an empty chat. A line typed right after another is held back and sent by the
// next Return.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("chat");
constexpr int kWaitMs = 30000;
const QString kChatEcho = QStringLiteral("notice 118 result 0");

} // namespace

class e2e_room_chat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void typedLineAndScriptedMarkup()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, kLog);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // The chat page is up once the script's first line has been handed to the room.
        E2E_WAIT(m_session->logs().callLogLines().contains(kChatEcho), kWaitMs);

        // Into the chat input, as a user's hand does: click it, type, press Return.
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), pid, QString::number(kInputX), QString::number(kInputY) }), 0);
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("hello") }));
        QVERIFY(XTool::press(pid, QStringLiteral("space")));
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("room42") }));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));

        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"hello room42\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        // The engine hands the line back to the whole group, the sender included.
        E2E_WAIT(
            m_session->logs().callLogLines().lastIndexOf(kChatEcho) > m_session->logs().callLogLines().indexOf(sent),
            kWaitMs);

        // The script's broadcast comes after its markup lines and its tip.
        E2E_WAIT(LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::decodeRoomBroadcast("))
                >= 0,
            kWaitMs);
        // The line after the broadcast comes a script step later; by then the broadcast line is on the page.
        E2E_WAIT(m_session->logs().callLogLines().lastIndexOf(kChatEcho) > LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::decodeRoomBroadcast(")),
            kWaitMs);
        // The room is live (users chat and come and go), so the picture is kept even when it never stands still.
        (void)m_session->shots().stillWindow(pid);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_chat.png")));

        // None of what the markup tried reached the engine.
        for (const QString &line : m_session->logs().callLogLines()) {
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::sendBoardMessage(")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::ignoreText(")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::ignoreSpeak(")), qPrintable(line));
        }
        client->kill();
        client->waitForFinished();
    }

    // The chat of the room before is gone in the next one: after a line in the Music corner, back in the hall
    // and into Friends of Jazz, the chat pane shows what a client that entered Friends of Jazz first shows.
    void nextRoomStartsWithAnEmptyChat()
    {
        // A still world: no scripted lines, nobody comes or goes. The shipped chat script starts 3 s after each
        // entry, which a busy machine can take before the pane is compared.
        QVERIFY(m_session->useWorld(
            QJsonObject { { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("chatScript"), QJsonArray() } }));
        QImage fresh;
        {
            std::unique_ptr<QProcess> client = m_session->enterRoom(1002, 1002, QStringLiteral("fresh"));
            QVERIFY(client);
            const QString pid = XTool::pidOf(*client);
            E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kChatPane)), kWaitMs);
            QVERIFY(m_session->shots().stillWindow(pid, kBesideTheChat));
            fresh = m_session->shots().windowPart(pid, kChatPane);
            QVERIFY(!fresh.isNull());
            client->kill();
            client->waitForFinished();
        }

        const QString log = QStringLiteral("next");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(intoTheInput(pid));
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("hello") }));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));
        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"hello\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(pid, kChatPane) != fresh, kWaitMs);

        QVERIFY(Journeys::clickLeaveRoom(pid) == 0);
        E2E_WAIT(m_session->logs().logHas(log, QStringLiteral("mainframe::on_logoutRoom")), kWaitMs);
        QVERIFY(XTool::click(pid, kJazzEnter));
        // The engine is asked into zone 1002 (its server first).
        const auto enteredJazz = [&] {
            const QStringList lines = m_session->logs().callLogLines();
            return std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                return line.startsWith(QStringLiteral("ZelAudioClientApp::enterZone("))
                    && line.contains(QStringLiteral(", 1002, "));
            });
        };
        E2E_WAIT(enteredJazz(), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(pid, kChatPane) == fresh, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_chat_next_room.png")));
        client->kill();
        client->waitForFinished();
    }

    // Two lines typed one right after the other: the second, within half a second of the first, is held back
    // without a word and stays in the input; the next Return sends it, once.
    void fastLineIsSentByTheNextReturn()
    {
        // A sandbox of its own: the still world of the case before cannot be changed in its sandbox.
        m_session->reset();
        QVERIFY(m_session->isValid());
        // A still world, without the system messages that would take the keyboard from the input.
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 },
            { QStringLiteral("chatScript"), QJsonArray() }, { QStringLiteral("sysPops"), QJsonArray() } }));
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, QStringLiteral("fast"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(intoTheInput(pid));
        const QString first = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"first line\")");
        const QString second = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"second line\")");
        QVERIFY(Journeys::typeTwoLinesFast(
            *m_session, QStringLiteral("first line"), QStringLiteral("second line"), first, second));
        E2E_WAIT(m_session->logs().callLogLines().contains(second), kWaitMs);
        QCOMPARE(m_session->logs().callLogLines().count(second), 1);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_chat_fast_line.png")));
        client->kill();
        client->waitForFinished();
    }

private:
    // The chat pane's part with its first lines, left of where system messages pop up, in the main window; and
    // the Enter button of Friends of Jazz in the hall, right of the Lobby's.
    static constexpr QRect kChatPane { 270, 300, 500, 200 };
    static constexpr QPoint kJazzEnter { 711, 191 };
    // System messages slide in at the lower right whenever they come.
    const QList<QRect> kBesideTheChat { QRect(kChatPane.right() + 1, 0, 1024, 768) };
    // The chat input's place in the main window, as the room lays out its chat pane on the test screen.
    static constexpr int kInputX = 500;
    static constexpr int kInputY = 700;

    std::unique_ptr<E2eSession> m_session;

    // Into the chat input of the room the client entered, as a user clicks it: false when a step failed.
    bool intoTheInput(const QString &pid)
    {
        // The chat page is up once it shows the group's microphone rule; the input takes keys once the room stands
        // laid out and the window has the keyboard.
        return E2eWait::waitUntil(
                   [&] { return ScreenShots::drawn(m_session->shots().windowPart(pid, kChatPane)); }, kWaitMs)
            && m_session->shots().stillWindow(pid, kBesideTheChat)
            && XTool::xtool({ QStringLiteral("focus"), pid }) == 0 && XTool::click(pid, QPoint(kInputX, kInputY));
    }
};

HALVI_TEST_MAIN(e2e_room_chat)
#include "e2e_room_chat.moc"
