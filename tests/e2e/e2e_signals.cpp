// The signals that ask the real Halvi program to end: SIGTERM (a desktop's log-out, the machine's shut-down),
// SIGINT (Ctrl+C) and SIGHUP (the terminal went away). The client leaves by its normal quit road, as the tray
// menu's Exit does, without a question: exit code 0, its main log finished, its run recorded as a normal exit in
// Tarvo.ini, and the live-video host program it started told to quit. The host program alone ends the same way.
// A burst of signals is one request; a second signal after it, while the quit hangs, ends the client at once.
#include "E2eSession.h"
#include "E2eWait.h"
#include "ProcessTree.h"
#include "support/ProcessStatus.h"
#include "support/TestMain.h"

#include "platform/QuitSignalWatcher.h"
#include "support/MachinePace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>
#include <cstring>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::MachinePace;
using halvi::test::processGone;
using halvi::test::ProcessTree;

namespace {

constexpr int kWaitMs = 30000;
const QString kFinishLine = QStringLiteral("******** _finish ****************.");
const QString kEndLine = QStringLiteral("******** end ****************.");
// The client handled a heartbeat of its host: the host is connected and hears the client's quit message.
const QString kHostBeat = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=1007.");
const QString kLoginShown = QStringLiteral("bRunFormPlatform=0.");

enum class Stage { LoginWindow, LiveRoom };

// Where the client is when the signal comes, one of its pages still loading.
enum class Loading { LoginPage, LoginPageAfterFailedSignOn, Hall, RoomPanes };

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Loading)

class e2e_signals : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;

    // The client in the demo world's live room with its host program connected; the host's pid in host.
    std::unique_ptr<QProcess> enterLiveRoom(const QString &log, qint64 *host)
    {
        if (!m_session->useHostVideo(true))
            return nullptr;
        auto client = m_session->enterRoom(1003, 1003, log);
        if (!client)
            return nullptr;
        const qint64 pid = client->processId();
        if (!E2eWait::waitUntil(
                [&] { return ProcessTree::hostsOf(pid).size() == 1 && m_session->logs().logHas(log, kHostBeat); },
                kWaitMs))
            return nullptr;
        *host = ProcessTree::hostsOf(pid).firstKey();
        return client;
    }

    // The client ended by the signal's quit road: normally with code 0, its main log finished to the end line,
    // its run recorded as a normal exit.
    void checkQuitOnSignal(QProcess &client, const QString &log, int number)
    {
        QVERIFY2(client.waitForFinished(kWaitMs), "the client did not end");
        const QStringList messages = m_session->logs().logMessages(log);
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
            qPrintable(QStringLiteral("the client ended %1 with code %2; its main log ends with:\n  %3")
                           .arg(client.exitStatus() == QProcess::NormalExit ? QStringLiteral("normally")
                                                                            : QStringLiteral("by a crash"))
                           .arg(client.exitCode())
                           .arg(messages.mid(qMax(0, int(messages.size()) - 6)).join(QStringLiteral("\n  ")))));
        QVERIFY(messages.contains(QStringLiteral("quit on signal %1.").arg(number)));
        QVERIFY(messages.contains(kFinishLine));
        QCOMPARE(messages.value(messages.size() - 1), kEndLine);
        QCOMPARE(m_session->sandbox().exitResult(), QStringLiteral("1"));
    }

private slots:
    // The clients start as from a desktop, where no signal is ignored; a test runner may have started this suite
    // in the background, with SIGINT ignored, which its children would keep.
    void initTestCase()
    {
        struct sigaction standard;
        std::memset(&standard, 0, sizeof standard);
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (int number : { SIGTERM, SIGINT, SIGHUP })
            ::sigaction(number, &standard, nullptr);
    }
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }
    void cleanup() { m_session.reset(); }

    void clientQuitsOnSignal_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<int>("number");
        QTest::newRow("login window, SIGTERM") << Stage::LoginWindow << int(SIGTERM);
        QTest::newRow("live room, SIGTERM") << Stage::LiveRoom << int(SIGTERM);
        QTest::newRow("live room, SIGINT") << Stage::LiveRoom << int(SIGINT);
        QTest::newRow("live room, SIGHUP") << Stage::LiveRoom << int(SIGHUP);
    }
    void clientQuitsOnSignal()
    {
        QFETCH(Stage, stage);
        QFETCH(int, number);
        const QString log = QStringLiteral("signal");
        qint64 host = 0;
        std::unique_ptr<QProcess> client
            = stage == Stage::LiveRoom ? enterLiveRoom(log, &host) : m_session->startToLoginWindow(log, false);
        QVERIFY(client);
        QCOMPARE(m_session->sandbox().exitResult(), QStringLiteral("0"));

        QCOMPARE(::kill(pid_t(client->processId()), number), 0);
        checkQuitOnSignal(*client, log, number);
        if (QTest::currentTestFailed())
            return;
        if (stage == Stage::LiveRoom) {
            E2E_WAIT(processGone(host), kWaitMs);
            QVERIFY2(m_session->logs().hostLog(log).contains(QStringLiteral("gameshow quitcode=0")),
                qPrintable(m_session->logs().hostLog(log)));
        }
    }

    // The quit hangs in the engine's release; a second signal, after the burst of the first, ends the client at
    // once, by that signal, while the hold still lasts.
    void secondSignalEndsAHangingQuit_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void secondSignalEndsAHangingQuit()
    {
        QFETCH(int, number);
        const QString hold = m_session->sandbox().root() + QStringLiteral("/hold-release");
        QFile holdFile(hold);
        QVERIFY(holdFile.open(QIODevice::WriteOnly));
        holdFile.close();
        const auto release = qScopeGuard([&hold] { QFile::remove(hold); });
        m_session->sandbox().setEnvironmentVariable(QStringLiteral("HALVI_SIM_RELEASE_HOLD"), hold);
        const QString log = QStringLiteral("held");
        auto client = m_session->startUntilShown({ QStringLiteral("-entranceApp") }, log, kLoginShown);
        QVERIFY(client);
        const pid_t pid = pid_t(client->processId());

        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QCOMPARE(::kill(pid, number), 0);
        E2E_WAIT(m_session->logs().callLogLines().contains(QStringLiteral("release held")), kWaitMs);
        QTest::qWait(int(qMax<qint64>(0, QuitSignalWatcher::kBurstMs + 50 - sinceFirst.elapsed())));
        QCOMPARE(client->state(), QProcess::Running);

        QCOMPARE(::kill(pid, number), 0);
        QVERIFY2(client->waitForFinished(MachinePace::paced(5000)), "the second signal did not end the client");
        QVERIFY(QFileInfo::exists(hold));
        QCOMPARE(client->exitStatus(), QProcess::CrashExit);
        QCOMPARE(client->exitCode(), number);
        QVERIFY(m_session->logs().logMessages(log).contains(QStringLiteral("quit on signal %1.").arg(number)));
    }

    // A burst of signals of every kind, as a log-out or a closed terminal sends them, sent until the client is
    // gone: one request, and the client ends by its quit road to its end line, though the burst goes on while it
    // takes its objects down.
    void burstEndsByTheQuitRoad()
    {
        const QString log = QStringLiteral("burst");
        auto client = m_session->startUntilShown({ QStringLiteral("-entranceApp") }, log, kLoginShown);
        QVERIFY(client);
        const qint64 pid = client->processId();
        const int kinds[] = { SIGTERM, SIGINT, SIGHUP };
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        for (int sent = 0; sinceFirst.elapsed() < QuitSignalWatcher::kBurstMs / 2 && !processGone(pid); ++sent) {
            ::kill(pid_t(pid), kinds[sent % 3]);
            QThread::usleep(200);
        }
        QVERIFY2(client->waitForFinished(kWaitMs), "the client did not end");
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
        const QStringList messages = m_session->logs().logMessages(log);
        QCOMPARE(messages.filter(QStringLiteral("quit on signal")).size(), 1);
        QCOMPARE(messages.value(messages.size() - 1), kEndLine);
        QCOMPARE(m_session->sandbox().exitResult(), QStringLiteral("1"));
    }

    // The signal comes while a page of the client still loads (its pages ask for a picture that never comes):
    // the windows go with their page views mid-load, and the client still ends by its quit road. The sign-on
    // file that cannot be read leaves a call for the login page waiting for the load.
    void clientQuitsOnSignalWhileAPageLoads_data()
    {
        QTest::addColumn<Loading>("loading");
        QTest::addColumn<int>("number");
        QTest::newRow("login page, failed sign-on, SIGTERM") << Loading::LoginPageAfterFailedSignOn << int(SIGTERM);
        QTest::newRow("login page, failed sign-on, SIGINT") << Loading::LoginPageAfterFailedSignOn << int(SIGINT);
        QTest::newRow("login page, failed sign-on, SIGHUP") << Loading::LoginPageAfterFailedSignOn << int(SIGHUP);
        QTest::newRow("login page, SIGTERM") << Loading::LoginPage << int(SIGTERM);
        QTest::newRow("hall, SIGTERM") << Loading::Hall << int(SIGTERM);
        QTest::newRow("hall, SIGHUP") << Loading::Hall << int(SIGHUP);
        QTest::newRow("room panes, SIGTERM") << Loading::RoomPanes << int(SIGTERM);
        QTest::newRow("room panes, SIGINT") << Loading::RoomPanes << int(SIGINT);
    }
    void clientQuitsOnSignalWhileAPageLoads()
    {
        QFETCH(Loading, loading);
        QFETCH(int, number);
        const QString log = QStringLiteral("loading");
        QStringList pages;
        if (loading == Loading::Hall)
            pages << QStringLiteral("index.html");
        else if (loading == Loading::RoomPanes)
            pages << E2eSession::roomPanePages();
        else
            pages << QStringLiteral("login.html");
        QVERIFY(m_session->holdPages(pages));
        std::unique_ptr<QProcess> client;
        switch (loading) {
        case Loading::LoginPage:
        case Loading::LoginPageAfterFailedSignOn:
            client = m_session->startToLoginWindow(log, loading == Loading::LoginPageAfterFailedSignOn);
            break;
        case Loading::Hall:
            client = m_session->enterHall(log);
            break;
        case Loading::RoomPanes:
            client = m_session->enterRoom(1001, 1001001, log);
            break;
        }
        QVERIFY(client);
        // Every held page asked for its picture and waits for it.
        E2E_WAIT_COMPARE(m_session->heldRequests(), int(pages.size()), kWaitMs);
        QCOMPARE(::kill(pid_t(client->processId()), number), 0);
        checkQuitOnSignal(*client, log, number);
    }

    // The host program alone gets a SIGTERM (its session ends first): it ends by its own quit road.
    void hostQuitsOnSignal()
    {
        const QString log = QStringLiteral("host");
        qint64 host = 0;
        std::unique_ptr<QProcess> client = enterLiveRoom(log, &host);
        QVERIFY(client);
        QCOMPARE(::kill(pid_t(host), SIGTERM), 0);
        E2E_WAIT(m_session->logs().hostLog(log).contains(QStringLiteral("gameshow quitcode=0")), kWaitMs);
        QVERIFY(m_session->logs().hostLog(log).contains(QStringLiteral("quit on signal 15")));
        E2E_WAIT(processGone(host), kWaitMs);
    }
};

HALVI_TEST_MAIN(e2e_signals)
#include "e2e_signals.moc"
