// The live stage through the host program end to end: with a Flash player registered, the real Halvi enters the
// demo world's live stage and starts HalviLive as its child, whose Flash window sits in the room's video pane at
// its size; the host connects, the play state reaches the engine, a killed host is replaced 3 s later, and
// leaving the room tells the host to quit. Without the host program a box says so and the room goes on.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ProcessTree.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using halvi::test::E2eSession;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ProcessTree;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;

QString argumentOf(const QString &commandLine, const QString &name)
{
    const QRegularExpression match(QStringLiteral("(?:^| )%1=(\\S*)").arg(name));
    return match.match(commandLine).captured(1);
}

int count(const QStringList &lines, const QString &prefix)
{
    int found = 0;
    for (const QString &line : lines)
        found += line.startsWith(prefix) ? 1 : 0;
    return found;
}

} // namespace

class e2e_room_live : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;

    QString gameshowLog() const { return m_session->logs().hostLog(QStringLiteral("live")); }
    qulonglong flashWindow() const { return m_session->logs().newestFlashWindow(QStringLiteral("live")); }

    // The heartbeats the client handled since it last started a host: only that host can have sent them, since
    // a host is started 3 s after the one before it ended.
    int beatsSinceTheLastStart(const QString &log) const
    {
        const QStringList messages = m_session->logs().logMessages(log);
        const int start = int(messages.lastIndexOf(QStringLiteral("gameplayProxy::creatProxyWnd.")));
        return start < 0
            ? 0
            : int(messages.mid(start).count(QStringLiteral("gameplayProxyPrivate::invokeMethod, type=1007.")));
    }

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }
    void cleanup() { m_session.reset(); }

    void hostRunsInThePane()
    {
        QVERIFY(m_session->useHostVideo(true));
        auto client = m_session->enterRoom(1003, 1003, QStringLiteral("live"));
        QVERIFY(client);
        const qint64 pid = client->processId();
        const QString log = QStringLiteral("live");

        // HalviLive runs as the client's child, the first host of the run.
        E2E_WAIT_COMPARE(ProcessTree::hostsOf(pid).size(), 1, kWaitMs);
        const QString commandLine = ProcessTree::hostsOf(pid).first();
        QCOMPARE(argumentOf(commandLine, QStringLiteral("flashid")), QStringLiteral("1"));
        QCOMPARE(argumentOf(commandLine, QStringLiteral("userid")), QStringLiteral("10001"));
        QCOMPARE(argumentOf(commandLine, QStringLiteral("gid")), QStringLiteral("1003"));
        const qulonglong pane = argumentOf(commandLine, QStringLiteral("flashparentwnd")).toULongLong();
        QVERIFY(pane != 0);

        // The host's Flash window is a child of the pane, at the pane's size.
        E2E_WAIT(flashWindow() != 0, kWaitMs);
        const QList<qulonglong> paneInfo = XTool::windowInfo(pane);
        QCOMPARE(paneInfo.size(), 5);
        E2E_WAIT(XTool::windowInfo(flashWindow()).value(0) == pane, kWaitMs);
        E2E_WAIT(XTool::windowInfo(flashWindow()).mid(3) == paneInfo.mid(3), kWaitMs);

        // The video connects: the play state goes to the engine, then 15 and 14; the anchor's video plays.
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines(),
                     { QStringLiteral("ZelAudioClientApp::appendOpertCode(10001, 1, "),
                         QStringLiteral("ZelAudioClientApp::appendOpertCode(10001, 15, 0)"),
                         QStringLiteral("ZelAudioClientApp::appendOpertCode(10001, 14, 0)") })
                     .isEmpty(),
            kWaitMs);
        E2E_WAIT(m_session->logs().logHas(log, QStringLiteral("InitGameSurface at C_VIDEO_DATA_START.")), kWaitMs);
        QVERIFY(
            m_session->logs().logHasPrefix(log, QStringLiteral("[gameplayLogic::InitGameSurface]m_vedioPalyState=")));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_live.png")));
        QVERIFY(m_session->logs().noEmptyTips());

        // A killed host counts once and a new one starts 3 s later and connects again. Each new host lives past
        // its first two heartbeats: the X server may give it the killed host's window ids, and it must not be
        // told to quit in the dead one's place. Three kills in a row, the video back each time.
        for (int round = 1; round <= 3; ++round) {
            const qint64 killed = ProcessTree::hostsOf(pid).firstKey();
            ::kill(pid_t(killed), SIGKILL);
            // Each kill counts on from the one before: a connected video does not forget them.
            E2E_WAIT_COMPARE(count(m_session->logs().logMessages(log),
                                 QStringLiteral("gameplayProxy::on_error, errortimes=%1.").arg(round - 1)),
                1, kWaitMs);
            E2E_WAIT(ProcessTree::hostsOf(pid).size() == 1 && ProcessTree::hostsOf(pid).firstKey() != killed, kWaitMs);
            const qint64 host = ProcessTree::hostsOf(pid).firstKey();
            QCOMPARE(
                argumentOf(ProcessTree::hostsOf(pid).first(), QStringLiteral("flashid")), QString::number(round + 1));
            E2E_WAIT_COMPARE(count(m_session->logs().callLogLines(),
                                 QStringLiteral("ZelAudioClientApp::appendOpertCode(10001, 15, 0)")),
                round + 1, kWaitMs);
            E2E_WAIT(XTool::windowInfo(flashWindow()).value(0) == pane, kWaitMs);
            E2E_WAIT(beatsSinceTheLastStart(log) >= 2, kWaitMs);
            QVERIFY2(ProcessTree::hostsOf(pid).keys() == QList<qint64> { host }, qPrintable(gameshowLog()));
            QCOMPARE(gameshowLog().count(QStringLiteral("gameshow quitcode=")), 0);
        }
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_live_restarted.png")));

        // Leaving the room tells the host to quit; it ends cleanly and no host is left.
        QCOMPARE(Journeys::clickLeaveRoom(QString::number(pid)), 0);
        E2E_WAIT(m_session->logs().logHas(log, QStringLiteral("gameplayProxy::send_ipcmsg, type=6.")), kWaitMs);
        E2E_WAIT(gameshowLog().contains(QStringLiteral("gameshow quitcode=0")), kWaitMs);
        E2E_WAIT(ProcessTree::hostsOf(pid).isEmpty(), kWaitMs);
    }

    // No host program: the box says the program is missing, nothing is started, the room goes on.
    void missingHostProgram()
    {
        QVERIFY(m_session->useHostVideo(false));
        auto client = m_session->enterRoom(1003, 1003, QStringLiteral("live"));
        QVERIFY(client);
        const qint64 pid = client->processId();
        E2E_WAIT(
            m_session->logs().logHas(QStringLiteral("live"), QStringLiteral("gameplayProxy::creatProxyWnd.")), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(QString::number(pid), QStringLiteral("e2e_room_live_missing.png")));
        QVERIFY(ProcessTree::hostsOf(pid).isEmpty());
        QVERIFY(client->state() == QProcess::Running);
        // The room still answers: the anchor's video data reaches the video area.
        E2E_WAIT(
            m_session->logs().logHas(QStringLiteral("live"), QStringLiteral("InitGameSurface at C_VIDEO_DATA_START.")),
            kWaitMs);
    }
};

HALVI_TEST_MAIN(e2e_room_live)
#include "e2e_room_live.moc"
