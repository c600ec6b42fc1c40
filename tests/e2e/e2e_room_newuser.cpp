// The room as a new user finds it, with the real Halvi program, mouse and keyboard only: the demo user enters
// the Lobby, sends a line, grabs the microphone, leaves by the bottom bar's exit button, answers the question
// and finds the hall; he enters again, sends 40 lines, and the last one stands in view above the board line
// offered to him as a manager. The user tree holds long, wide, markup and empty names beside his own, and the
// live stage is shown once. The end-to-end session fails the run if any box or tip shows without text.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kLinePauseMs = 600;

// Places in the main window on the test screen: the chat input, the mic band's grab-mic button, and a point of
// the notice pane away from every button.
const QPoint kChatInput(500, 700);
const QPoint kGrabMic(233, 67);
const QPoint kAside(600, 300);
// The live stage's video pane, below the head bar and left of the chat, with a margin.
const QRect kStageVideo(0, 40, 716, 692);

// The lobby's users get names that test the tree: long, fifteen wide characters, markup, and empty.
void renameLobbyUsers(QJsonObject &world)
{
    const QHash<int, QString> names { { 20001, QStringLiteral("Maximilian Alexander") },
        { 20002, QString(15, QChar(0x9F8D)) }, { 20004, QStringLiteral("<b>Lena</b>&amp;") }, { 20005, QString() } };
    QJsonArray users = world.value(QStringLiteral("users")).toArray();
    for (int i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        const int id = user.value(QStringLiteral("userId")).toInt();
        if (names.contains(id))
            user.insert(QStringLiteral("nickname"), names.value(id));
        users.replace(i, user);
    }
    world.insert(QStringLiteral("users"), users);
}

} // namespace

class e2e_room_newuser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;

    static int pointer(const char *what, const QString &pid, const QPoint &point)
    {
        return XTool::xtool({ QLatin1String(what), pid, QString::number(point.x()), QString::number(point.y()) });
    }
    static int press(const QString &pid, const char *key)
    {
        const int down = XTool::xtool({ QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("down") });
        return down != 0 ? down
                         : XTool::xtool({ QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("up") });
    }
    // Clicks the chat input, types the line and sends it with Return.
    static bool sendLine(const QString &pid, const QString &line)
    {
        return pointer("click", pid, kChatInput) == 0 && XTool::xtool({ QStringLiteral("type"), pid, line }) == 0
            && press(pid, "Return") == 0;
    }
    // The bottom bar's exit button: the bar is the main window's last 36 pixels, the button its last one. Null
    // when the window was not found.
    static QPoint exitButton(const QString &pid)
    {
        const QRect window = XTool::windowRect(pid);
        return window.isValid() ? QPoint(window.width() - 40, window.height() - 19) : QPoint();
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // Nobody else chats, queues or comes and goes: every change is the user's. His microphone's level bars
        // stand still.
        QVERIFY(m_session->changeWorld([](QJsonObject &world) {
            world.insert(QStringLiteral("livePaceMs"), 0);
            world.insert(QStringLiteral("deviceLevel"), 30);
            renameLobbyUsers(world);
        }));
    }

    void cleanupTestCase() { m_session.reset(); }

    void lineMicAndLeaveByTheBottomBar()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, QStringLiteral("first"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_newuser_lobby.png")));

        QVERIFY(sendLine(pid, QStringLiteral("hello")));
        E2E_WAIT(m_session->logs().callLogLines().contains(
                     QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001, \"hello\")")),
            kWaitMs);

        QCOMPARE(pointer("click", pid, kGrabMic), 0);
        QCOMPARE(pointer("move", pid, kAside), 0);
        E2E_WAIT(m_session->logs().callLogLines().contains(QStringLiteral("notice 2001 result 0")), kWaitMs);

        // The bottom bar's exit asks first, the user holding the microphone.
        const QPoint exit = exitButton(pid);
        QVERIFY(!exit.isNull());
        QCOMPARE(pointer("click", pid, exit), 0);
        E2E_WAIT(XTool::xtool({ QStringLiteral("-box"), QStringLiteral("where"), pid }) == 0, kWaitMs);
        // The box stands over the main window, whose picture holds it.
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_newuser_leave_question.png")));
        QVERIFY(!m_session->logs().logHasPrefix(QStringLiteral("first"), QStringLiteral("roomLogic::exit_room.")));
        // Return answers the box's focused OK button.
        QCOMPARE(XTool::xtool({ QStringLiteral("-box"), QStringLiteral("key"), pid, QStringLiteral("Return"),
                     QStringLiteral("down") }),
            0);
        // The box may be gone before the key comes up.
        (void)XTool::xtool(
            { QStringLiteral("-box"), QStringLiteral("key"), pid, QStringLiteral("Return"), QStringLiteral("up") });

        // The whole leave road ran once: the engine left the zone, the hall is back.
        E2E_WAIT(
            m_session->logs().callLogLines().contains(QStringLiteral("ZelAudioClientApp::exitZone(1001)")), kWaitMs);
        E2E_WAIT(
            m_session->logs().logHas(QStringLiteral("first"), QStringLiteral("mainframe::on_logoutRoom")), kWaitMs);
        QCOMPARE(m_session->logs().callLogLines().count(QStringLiteral("ZelAudioClientApp::exitZone(1001)")), 1);
        QCOMPARE(
            m_session->logs().logMessages(QStringLiteral("first")).count(QStringLiteral("roomLogic::exit_room.")), 1);
        QVERIFY(XTool::xtool({ QStringLiteral("-box"), QStringLiteral("where"), pid }) != 0);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_newuser_hall.png")));
        QCOMPARE(client->state(), QProcess::Running);
        client->kill();
        client->waitForFinished();
    }

    void fortyLinesStayInView()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, QStringLiteral("second"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // The room's pages are up once the window stands still.
        QVERIFY(m_session->shots().stillWindow(pid));
        const QString echo = QStringLiteral("notice 118 result 0");
        const int echoed = m_session->logs().callLogLines().count(echo);
        for (int i = 1; i <= 40; ++i) {
            const QString line = QStringLiteral("line%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(sendLine(pid, line));
            E2E_WAIT(m_session->logs().callLogLines().contains(
                         QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001, \"%1\")").arg(line)),
                kWaitMs);
            // The client takes one line per half second, as a typing hand sends them.
            QTest::qWait(kLinePauseMs);
        }
        E2E_WAIT(m_session->logs().callLogLines().contains(
                     QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001, \"line40\")")),
            kWaitMs);
        // Every line came back to the group, the sender included.
        E2E_WAIT(m_session->logs().callLogLines().count(echo) - echoed >= 40, kWaitMs);
        QCOMPARE(pointer("move", pid, kAside), 0);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_newuser_chat40.png")));
        client->kill();
        client->waitForFinished();
    }

    void liveStage()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003, QStringLiteral("stage"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QCOMPARE(pointer("move", pid, kAside), 0);
        // The stage's video never stands still; the rest of the window does.
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_newuser_stage.png"), { kStageVideo }));
        client->kill();
        client->waitForFinished();
        QVERIFY(m_session->logs().noEmptyTips());
    }
};

HALVI_TEST_MAIN(e2e_room_newuser)
#include "e2e_room_newuser.moc"
