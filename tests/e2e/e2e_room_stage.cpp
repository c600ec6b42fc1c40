// The web stage in the real Halvi program: the demo user enters the stage group of zone 1003; the world's chat
// script says its lines there, one of them markup that tries to call the stage's object; the user types a
// line into the stage's send box and sends it with Return. The engine's call log shows the line sent to the
// stage group, and the picture shows the markup as text.
#include "E2eSession.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;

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
        const QString pid = E2eSession::pidOf(*client);
        // Both of the script's stage lines have reached the room.
        E2E_WAIT(m_session->callLogLines().count(kChatEcho) >= 2, kWaitMs);

        QVERIFY(m_session->saveScreen(QStringLiteral("e2e_room_stage_lines.png")));
        const QRect window = E2eSession::windowRect(pid);
        QVERIFY(window.isValid());
        // The send box lies along the stage's lower edge, just above the stage view's horizontal scroll bar.
        const QPoint input(kInputX, window.height() - kInputFromBottom);
        QCOMPARE(
            E2eSession::xtool({ QStringLiteral("click"), pid, QString::number(input.x()), QString::number(input.y()) }),
            0);
        QVERIFY(E2eSession::act({ QStringLiteral("type"), pid, QStringLiteral("stage42") }));
        QVERIFY(E2eSession::press(pid, QStringLiteral("Return")));

        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003001, \"stage42\")");
        E2E_WAIT(m_session->callLogLines().contains(sent), kWaitMs);
        // The engine hands the line back to the group, the sender included.
        E2E_WAIT(m_session->callLogLines().lastIndexOf(kChatEcho) > m_session->callLogLines().indexOf(sent), kWaitMs);
        (void)m_session->stillWindow(pid);
        QVERIFY(m_session->saveScreen(QStringLiteral("e2e_room_stage.png")));

        // What the markup tried never reached the engine: the only message sent is the typed one.
        for (const QString &line : m_session->callLogLines()) {
            if (line.startsWith(QStringLiteral("ZelAudioClientApp::sendChat(")))
                QCOMPARE(line, sent);
        }
        client->kill();
        client->waitForFinished();
    }

private:
    // The send box's place in the main window: its x, and its distance from the window's lower edge.
    static constexpr int kInputX = 500;
    static constexpr int kInputFromBottom = 37;

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_stage)
#include "e2e_room_stage.moc"
