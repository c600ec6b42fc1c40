// Push-to-talk with the real Halvi program: the demo user, whose stored talk mode is hold-key with F2, signs in
// and enters zone 1001 by an action link; F2 pressed and released in the client's window talks, and a held F2
// ends its talk once when the client loses the keyboard focus or leaves the room (before the room is left).
// One client runs through the cases in order.
#include "E2eSession.h"
#include "support/TestMain.h"

#include <QJsonObject>

#include <memory>

using halvi::test::E2eSession;

namespace {

const int kCallTimeoutMs = 10000;

const QString kDown = QStringLiteral("ZelAudioClientApp::pushToTalkDown()");
const QString kUp = QStringLiteral("ZelAudioClientApp::pushToTalkUp()");
const QString kExitZone = QStringLiteral("ZelAudioClientApp::exitZone(1001)");

} // namespace

class e2e_room_ptt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    QString pid() const { return E2eSession::pidOf(*m_client); }
    QStringList calls() const { return m_session->callLogLines(); }
    int count(const QString &call) const { return calls().count(call); }
    int key(const char *direction) const
    {
        return E2eSession::xtool({ QStringLiteral("key"), pid(), QStringLiteral("F2"), QLatin1String(direction) });
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // The stored talk mode: hold-key talking with F2.
        QVERIFY(m_session->storeEngineOptions({ { QStringLiteral("hotkeyMode"), 1 },
            { QStringLiteral("hotkeyCode"), 0x71 }, { QStringLiteral("hotkeyName"), QStringLiteral("F2") } }));
        // Nobody else queues or speaks, so no level bar or mic time keeps the room's pictures changing.
        QVERIFY(m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 } }));
        // Zone 1001 of the demo world, its group "Music corner".
        m_client = m_session->enterRoom(1001, 1001001, QStringLiteral("ptt"));
        QVERIFY(m_client);
        // The stored choice was armed at login.
        QVERIFY(calls().contains(QStringLiteral("ZelAudioClientApp::applyHotkey(1, 113)")));
        QVERIFY(m_session->saveStillScreen(pid(), QStringLiteral("e2e_room_ptt.png")));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client.reset();
        m_session.reset();
    }

    void keyDownAndUpTalk()
    {
        QCOMPARE(key("down"), 0);
        E2E_WAIT_COMPARE(count(kDown), 1, kCallTimeoutMs);
        QCOMPARE(count(kUp), 0);
        QCOMPARE(key("up"), 0);
        E2E_WAIT_COMPARE(count(kUp), 1, kCallTimeoutMs);
        QCOMPARE(count(kDown), 1);
    }

    // The release goes to the program that took the focus: the client ends the talk itself, once.
    void focusLossEndsTheTalk()
    {
        // The client has the focus to lose: windows that come and go (the system messages) may have moved it.
        QCOMPARE(E2eSession::xtool({ QStringLiteral("focus"), pid() }), 0);
        QCOMPARE(key("down"), 0);
        E2E_WAIT_COMPARE(count(kDown), 2, kCallTimeoutMs);
        QCOMPARE(E2eSession::xtool({ QStringLiteral("unfocus"), pid() }), 0);
        E2E_WAIT_COMPARE(count(kUp), 2, kCallTimeoutMs);
        QCOMPARE(key("up"), 0);
        // The late release is told nothing: the talk already ended. It is waited for by a press after it.
        QCOMPARE(key("down"), 0);
        E2E_WAIT_COMPARE(count(kDown), 3, kCallTimeoutMs);
        QCOMPARE(count(kUp), 2);
    }

    // Still held from the case before: leaving the room ends the talk before the engine leaves the zone.
    void leavingEndsTheTalkFirst()
    {
        QCOMPARE(count(kDown), 3);
        QCOMPARE(E2eSession::clickLeaveRoom(pid()), 0);
        E2E_WAIT(calls().contains(kExitZone), kCallTimeoutMs);
        const QStringList lines = calls();
        const int lastDown = lines.lastIndexOf(kDown);
        const int exit = lines.indexOf(kExitZone);
        QVERIFY(lastDown < exit);
        QCOMPARE(lines.mid(lastDown, exit - lastDown).count(kUp), 1);
        QCOMPARE(count(kUp), 3);
        QVERIFY(m_session->saveStillScreen(pid(), QStringLiteral("e2e_room_ptt_left.png")));
        QCOMPARE(key("up"), 0);
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_ptt)
#include "e2e_room_ptt.moc"
