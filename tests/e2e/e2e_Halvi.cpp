// Drives the real Halvi program as its own process: its command line, its main log, the stand-in launcher
// and the simulated engine it loads. Every client runs from a sandboxed application directory with fresh
// user folders.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

using halvi::test::E2eSession;
using halvi::test::HalviSandbox;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::MachinePace;
using halvi::test::XTool;

namespace {

const int kStartTimeoutMs = E2eSession::kStartTimeoutMs;
// The engine holds the world's read at least this long while its hold file is there (6000 pauses of 10 ms).
constexpr int kWorldHoldMs = 60000;

int xtool(const QStringList &arguments)
{
    return XTool::xtool(arguments);
}

QString pidOf(const QProcess &process)
{
    return XTool::pidOf(process);
}

QStringList callLogLines(const QString &path)
{
    return LogReader::callLogLines(path);
}

int indexOfPrefix(const QStringList &lines, const QString &prefix)
{
    return LogReader::indexOfPrefix(lines, prefix);
}

QString inOrder(const QStringList &lines, const QStringList &prefixes)
{
    return LogReader::inOrder(lines, prefixes);
}

} // namespace

class e2e_Halvi : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    HalviSandbox *m_sandbox = nullptr;

    bool logHas(const QString &log, const QString &message) const { return m_session->logs().logHas(log, message); }
    bool logHasPrefix(const QString &log, const QString &prefix) const
    {
        return m_session->logs().logHasPrefix(log, prefix);
    }
    bool saveScreen(const QString &file) { return m_session->shots().saveScreen(file); }
    bool saveStillScreen(const QString &pid, const QString &file)
    {
        return m_session->shots().saveStillScreen(pid, file);
    }
    void newSandbox(bool withLauncher = true)
    {
        m_session = std::make_unique<E2eSession>(withLauncher);
        m_sandbox = &m_session->sandbox();
    }

    // Starts a client with "-entranceApp" and waits until its login window is on the screen.
    std::unique_ptr<QProcess> startToLoginWindow(const QString &log, const QStringList &more = {})
    {
        // The login window shows itself once its page has loaded and chosen the manual road.
        return m_session->startUntilShown(
            QStringList { QStringLiteral("-entranceApp") } + more, log, QStringLiteral("bRunFormPlatform=0."));
    }

    QString signOnArgument() const { return m_session->signOnArgument(); }

    // Makes the engines of clients started from now on hold the read of their world while the file lives, and their
    // call log go to the named file; the file's path, empty when it could not be made.
    QString holdWorldRead(const QString &callLog)
    {
        const QString hold = m_sandbox->root() + QStringLiteral("/hold-world");
        QFile holdFile(hold);
        if (!holdFile.open(QIODevice::WriteOnly))
            return QString();
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_WORLD_HOLD"), hold);
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), callLog);
        return hold;
    }

    // Window points of the login window: the page view starts 35 px below the window's top; the account edit
    // lies at (100, 32) and the password edit at (100, 80) of the view, 188 by 24; the page's button at
    // (99, 138), 212 by 30.
    static bool typeDemoAccount(const QString &pid)
    {
        return xtool({ QStringLiteral("click"), pid, QStringLiteral("194"), QStringLiteral("79") }) == 0
            && xtool({ QStringLiteral("type"), pid, QStringLiteral("demo") }) == 0
            && xtool({ QStringLiteral("click"), pid, QStringLiteral("194"), QStringLiteral("127") }) == 0
            && xtool({ QStringLiteral("type"), pid, QStringLiteral("demo123") }) == 0;
    }
    static bool clickSignIn(const QString &pid)
    {
        return xtool({ QStringLiteral("click"), pid, QStringLiteral("205"), QStringLiteral("188") }) == 0;
    }

    // Signs the demo user in without a link and saves the hall once its data are in: the client stays there.
    void hallWithoutLink(const QString &shot)
    {
        const QString calls = m_sandbox->root() + QStringLiteral("/calls-hall.log");
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), calls);
        const QString log = QStringLiteral("hall");
        const QString signOn = signOnArgument();
        QVERIFY(!signOn.isEmpty());
        auto client = m_sandbox->start({ QStringLiteral("-entranceApp"), signOn, m_sandbox->logDirArgument(log) });
        QVERIFY(client->waitForStarted());
        // The anchors' rooms are the hall's last data to arrive.
        E2E_WAIT(logHasPrefix(log, QStringLiteral("on get anchor roominfo(")), kStartTimeoutMs);
        E2E_WAIT_COMPARE(xtool({ QStringLiteral("shown"), pidOf(*client) }), 0, 10000);
        QVERIFY(saveStillScreen(pidOf(*client), shot));
        QCOMPARE(client->state(), QProcess::Running);
        QVERIFY(!logHasPrefix(log, QStringLiteral("webProtocal=")));
        QCOMPARE(indexOfPrefix(callLogLines(calls), QStringLiteral("ZelAudioClientApp::enterZone(")), -1);
        client->kill();
        QVERIFY(client->waitForFinished());
    }

private slots:
    void init()
    {
        newSandbox();
        QVERIFY(m_session->isValid());
    }

    void cleanup()
    {
        m_sandbox = nullptr;
        m_session.reset();
    }

    // Without the entrance switch the client logs its version and goes straight to the shut-down: no window,
    // no launcher, a clean exit mark.
    void launchGateStopsTheStart()
    {
        auto client
            = m_sandbox->start({ m_sandbox->logDirArgument(QStringLiteral("gate")), QStringLiteral("-debugview") });
        QVERIFY(client->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("gate")));
        const int version = log.indexOf(QStringLiteral("PlatForm ver=2.1.2.0120."));
        QVERIFY2(version >= 0, qPrintable(log.join(QLatin1Char('\n'))));
        // Where a crash would write its dump is told once the handler stands, before anything else is done.
        QStringList rest = log.mid(version + 1);
        QVERIFY2(!rest.isEmpty() && rest.takeFirst().startsWith(QStringLiteral("a crash writes its dump to ")),
            qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(rest,
            QStringList({ QStringLiteral("******** _finish ****************."),
                QStringLiteral("bRelogin=0, bNeverStartApp=1."), QStringLiteral("******** end ****************.") }));
        QVERIFY(!m_sandbox->launcherRan());
        QCOMPARE(m_sandbox->exitResult(), QStringLiteral("1"));
        // "/logdir=" is where the logs went, and nothing else was written beside the program.
        QVERIFY(!QFileInfo::exists(m_sandbox->appDir() + QStringLiteral("/Log")));
    }

    // Closing the login window quits; the launcher is started with the saved arguments and "-cause=1", each
    // argument whole (no shell splits the one with a blank), "/logdir=" left out.
    void normalQuitRestartsLauncher()
    {
        const QString withBlank = QStringLiteral("-note=two words; $(touch gotcha)");
        auto client = startToLoginWindow(QStringLiteral("quit"), { withBlank });
        QVERIFY(client);
        QCOMPARE(m_sandbox->exitResult(), QStringLiteral("0"));
        QVERIFY(saveScreen(QStringLiteral("e2e_login.png")));

        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*client) }), 0);
        QVERIFY(client->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        E2E_WAIT(m_sandbox->launcherRan(), 10000);
        QCOMPARE(m_sandbox->launcherArguments(),
            QStringList({ QStringLiteral("-entranceApp"), withBlank, QStringLiteral("-cause=1") }));
        QCOMPARE(m_sandbox->exitResult(), QStringLiteral("1"));
        QVERIFY(!QFileInfo::exists(m_sandbox->root() + QStringLiteral("/gotcha")));
        QVERIFY(!QFileInfo::exists(m_sandbox->appDir() + QStringLiteral("/gotcha")));

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("quit")));
        QVERIFY(log.contains(QStringLiteral("bRelogin=0, bNeverStartApp=0.")));
        QCOMPARE(log.last(), QStringLiteral("******** end ****************."));
    }

    // Without a launcher beside it a normal quit starts nothing; the client says once that none is installed,
    // which is no failure, and ends cleanly.
    void missingLauncherIsLogged()
    {
        newSandbox(false);
        QVERIFY(m_session->isValid());
        auto client = startToLoginWindow(QStringLiteral("nolauncher"));
        QVERIFY(client);
        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*client) }), 0);
        QVERIFY(client->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("nolauncher")));
        const int flags = log.indexOf(QStringLiteral("bRelogin=0, bNeverStartApp=0."));
        QVERIFY2(flags >= 0, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.size(), flags + 3);
        QCOMPARE(log.at(flags + 1),
            QStringLiteral("no launcher installed at %1/Tarvo.")
                .arg(QFileInfo(m_sandbox->appDir()).canonicalFilePath()));
        QCOMPARE(log.last(), QStringLiteral("******** end ****************."));
        QCOMPARE(m_sandbox->exitResult(), QStringLiteral("1"));
    }

    // A second start hands its arguments to the running client and ends without a window or a launcher.
    void secondStartHandsOver()
    {
        auto first = startToLoginWindow(QStringLiteral("first"));
        QVERIFY(first);

        const QString url = QStringLiteral("url=zelaudio://action=EnterZone&zoneid=1001&name=a b");
        auto second = m_sandbox->start(
            { QStringLiteral("-entranceApp"), url, m_sandbox->logDirArgument(QStringLiteral("second")) });
        QVERIFY(second->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("second")));
        QVERIFY(log.contains(QStringLiteral("--------check muti process----------------")));
        QVERIFY(log.contains(QStringLiteral("bRelogin=0, bNeverStartApp=1.")));
        QVERIFY(!log.contains(QStringLiteral("----start load dll.--------------------")));
        QVERIFY(!log.contains(QStringLiteral("show login wnd.")));
        QCOMPARE(log.last(), QStringLiteral("******** end ****************."));
        QVERIFY(!m_sandbox->launcherRan());

        E2E_WAIT(logHas(QStringLiteral("first"), QStringLiteral("proccess param: ") + url), 10000);
        QCOMPARE(first->state(), QProcess::Running);

        // The running client is still the one that restarts the launcher when it quits.
        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*first) }), 0);
        QVERIFY(first->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        E2E_WAIT(m_sandbox->launcherRan(), 10000);
        QCOMPARE(m_sandbox->launcherArguments(),
            QStringList({ QStringLiteral("-entranceApp"), QStringLiteral("-cause=1") }));
    }

    // The user signs in through the login page's own controls: types into the native account and password
    // edits and clicks the page's sign-in button. The client reaches the main window and logs no password.
    void pageSignInReachesMainWindow()
    {
        auto client = startToLoginWindow(QStringLiteral("signin"));
        QVERIFY(client);
        const QString pid = pidOf(*client);
        QVERIFY(typeDemoAccount(pid));
        QVERIFY(saveStillScreen(pid, QStringLiteral("e2e_login_typed.png")));
        QVERIFY(clickSignIn(pid));

        E2E_WAIT(
            logHas(QStringLiteral("signin"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")), kStartTimeoutMs);
        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("signin")));
        QVERIFY(log.contains(QStringLiteral("click login btn.")));
        QVERIFY(logHasPrefix(QStringLiteral("signin"), QStringLiteral("userinfo:demo(")));
        QFile raw(m_sandbox->mainLogPath(QStringLiteral("signin")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("demo123"));

        E2E_WAIT_COMPARE(xtool({ QStringLiteral("shown"), pid }), 0, 10000);
        QVERIFY(saveStillScreen(pid, QStringLiteral("e2e_signed_in_page.png")));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // The room's video page loads with the main window, hidden behind the login window, and asks for its video to
    // show: no play bar of it may come on screen then. On a small screen the pointer, in the screen's middle, lies
    // where the hidden video would be, so a bar shown there was not folded away (a black bar with a full-screen
    // button beside the login window). Only the login window is on the screen, before and after typing in it.
    void noVideoBarBesideTheLoginWindow()
    {
        const QString log = QStringLiteral("small");
        auto client = startToLoginWindow(log);
        QVERIFY(client);
        const QString pid = pidOf(*client);
        // As the video shows, it hands its window to the main window, which passes it on to the live-video host.
        E2E_WAIT(logHas(log, QStringLiteral("gameplayProxy::send_ipcmsg, type=5.")), kStartTimeoutMs);
        QVERIFY(typeDemoAccount(pid));
        const QRect login = XTool::windowRect(pid);
        QVERIFY(login.isValid());
        QVERIFY(saveStillScreen(pid, QStringLiteral("e2e_login_small_screen.png")));
        QCOMPARE(XTool::viewableWindows(pid), QList<QRect> { login });
        QCOMPARE(client->state(), QProcess::Running);
        client->kill();
        QVERIFY(client->waitForFinished());
    }

    // A world file the simulated engine cannot use is named in the main log with the place at fault and what is
    // wrong there; signing in then answers that the world could not be loaded, not that the password is wrong.
    void brokenWorldIsNamedAndSignInSaysSo()
    {
        QVERIFY(m_session->changeWorld([](QJsonObject &world) {
            QJsonArray zones = world.value(QStringLiteral("zones")).toArray();
            QJsonObject first = zones.at(0).toObject();
            first.insert(QStringLiteral("zoneId"), -1001);
            zones.replace(0, first);
            world.insert(QStringLiteral("zones"), zones);
        }));
        const QString calls = m_sandbox->root() + QStringLiteral("/calls-noworld.log");
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), calls);
        const QString log = QStringLiteral("noworld");
        auto client = startToLoginWindow(log);
        QVERIFY(client);
        // The engine reads its world beside the window, and says so once it has.
        E2E_WAIT(
            logHas(log,
                QStringLiteral("simulated engine: the world %1/data/simworld.json cannot be used: zones[0].zoneId: "
                               "-1001 is not a whole number from 0 up")
                    .arg(m_sandbox->appDir())),
            kStartTimeoutMs);
        const QString pid = pidOf(*client);
        QVERIFY(typeDemoAccount(pid));
        QVERIFY(clickSignIn(pid));
        const QString answer = QStringLiteral("notice %1 result %2").arg(C_LOGIN_MSG).arg(SIM_WORLD_NOT_LOADED);
        E2E_WAIT(callLogLines(calls).contains(answer), kStartTimeoutMs);
        QVERIFY(saveStillScreen(pid, QStringLiteral("e2e_login_no_world.png")));
        QVERIFY(!logHas(log, QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // A world of a million users is read beside the login window, not before it: the window comes while the
    // engine still holds the world's read, a sign-in started then waits for the world, and is answered on it.
    void millionUserWorldComesAfterTheLoginWindow()
    {
        QFile shipped(m_sandbox->shippedWorldPath());
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray world = QJsonDocument::fromJson(shipped.readAll()).toJson(QJsonDocument::Compact);
        const int users = world.indexOf("\"users\":[");
        QVERIFY(users > 0);
        QByteArray crowd;
        crowd.reserve(50 * 1000000);
        for (int i = 0; i < 1000000; ++i)
            crowd += "{\"userId\":" + QByteArray::number(3000000 + i) + ",\"nickname\":\"User " + QByteArray::number(i)
                + "\"},";
        world.insert(users + int(qstrlen("\"users\":[")), crowd);
        crowd = QByteArray();
        QVERIFY(m_sandbox->setWorld(world));
        world = QByteArray();

        const QString calls = m_sandbox->root() + QStringLiteral("/calls-bigworld.log");
        const QString hold = holdWorldRead(calls);
        QVERIFY(!hold.isEmpty());
        auto client = startToLoginWindow(QStringLiteral("bigworld"));
        // The hold ends with the test, whatever happens, so the client is not left waiting.
        const auto release = qScopeGuard([&hold] { QFile::remove(hold); });
        QVERIFY(client);
        const QString pid = pidOf(*client);
        QVERIFY(indexOfPrefix(callLogLines(calls), QStringLiteral("world read:")) < 0);
        QVERIFY(typeDemoAccount(pid));
        QVERIFY(clickSignIn(pid));
        E2E_WAIT(indexOfPrefix(callLogLines(calls), QStringLiteral("ZelAudioClientApp::login(")) >= 0, kStartTimeoutMs);
        // The page's busy sign turns while the sign-in waits: the screen is never still.
        QVERIFY(saveScreen(QStringLiteral("e2e_login_waits_for_world.png")));
        QVERIFY(QFile::remove(hold));

        E2E_WAIT(logHas(QStringLiteral("bigworld"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")),
            kStartTimeoutMs * 4);
        const QStringList lines = callLogLines(calls);
        const QString order = inOrder(lines,
            { QStringLiteral("ZelAudioClientApp::login("), QStringLiteral("world read: 10000"),
                QStringLiteral("notice %1 result 0").arg(C_LOGIN_MSG) });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // Closing the login window while the engine still reads its world ends the client soon: the read stops when
    // the engine goes, rather than holding the process until the world is in (here: as long as the hold lasts).
    void closingDuringTheWorldReadQuitsAtOnce()
    {
        const QString calls = m_sandbox->root() + QStringLiteral("/calls-closeread.log");
        const QString hold = holdWorldRead(calls);
        QVERIFY(!hold.isEmpty());
        auto client = startToLoginWindow(QStringLiteral("closeread"));
        const auto release = qScopeGuard([&hold] { QFile::remove(hold); });
        QVERIFY(client);
        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*client) }), 0);
        QElapsedTimer sinceClose;
        sinceClose.start();
        // The wait for the ending process stretches with the machine's pace; the bound on the client's own waiting
        // does not: whatever the pace, it ends well within half of the hold, so it did not wait for the hold.
        QVERIFY(client->waitForFinished(MachinePace::paced(kStartTimeoutMs)));
        QVERIFY2(sinceClose.elapsed() < kWorldHoldMs / 2,
            qPrintable(QStringLiteral("the client ended %1 ms after the close").arg(sinceClose.elapsed())));
        QVERIFY(QFileInfo::exists(hold));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
        QVERIFY(indexOfPrefix(callLogLines(calls), QStringLiteral("world read:")) < 0);
    }

    // The launcher's sign-on file signs the demo user in by itself: the client reaches the main window.
    void signOnReachesMainWindow()
    {
        const QString signOn = signOnArgument();
        QVERIFY(!signOn.isEmpty());
        auto client = m_sandbox->start(
            { QStringLiteral("-entranceApp"), signOn, m_sandbox->logDirArgument(QStringLiteral("sso")) });
        QVERIFY(client->waitForStarted());
        E2E_WAIT(logHas(QStringLiteral("sso"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")), kStartTimeoutMs);
        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("sso")));
        QVERIFY(log.contains(QStringLiteral("bRunFormPlatform=1.")));
        QVERIFY(log.contains(QStringLiteral("pare auto logininfo finish.")));
        QVERIFY(!log.contains(QStringLiteral("ssoLogin failed.")));
        // The user the simulated engine signed in, as it reports it back.
        QVERIFY(logHasPrefix(QStringLiteral("sso"), QStringLiteral("userinfo:demo(")));
        QVERIFY(logHas(QStringLiteral("sso"), QStringLiteral("mainframe finish.")));

        E2E_WAIT_COMPARE(xtool({ QStringLiteral("shown"), pidOf(*client) }), 0, 10000);
        QVERIFY(saveStillScreen(pidOf(*client), QStringLiteral("e2e_signed_in.png")));
        QCOMPARE(client->state(), QProcess::Running);
    }

    void actionLinkEntersTheZone_data()
    {
        QTest::addColumn<bool>("signOnFile");
        QTest::addColumn<QString>("signInCall");
        QTest::addColumn<QString>("hallShot");
        QTest::addColumn<QString>("roomShot");
        QTest::addColumn<bool>("leave");
        QTest::newRow("sign-on file") << true << QStringLiteral("ZelAudioClientApp::ssoLogin(ptr,")
                                      << QStringLiteral("e2e_hall.png") << QStringLiteral("e2e_room_layout.png")
                                      << true;
        QTest::newRow("login page") << false << QStringLiteral(R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***,)")
                                    << QString() << QStringLiteral("e2e_room_login_page.png") << false;
    }

    // Started with an action link, the client signs in, loads the hall and enters the zone and group the link
    // names: the engine sees the sign-in, the channel list, the second gate's logins and the entry in their
    // order, the entry's answers are handled in theirs, and the window ends in the room.
    void actionLinkEntersTheZone()
    {
        QFETCH(bool, signOnFile);
        QFETCH(QString, signInCall);
        QFETCH(QString, hallShot);
        QFETCH(QString, roomShot);
        QFETCH(bool, leave);

        // The link enters before the hall could be seen, so the hall is shown by a run without it.
        if (!hallShot.isEmpty()) {
            hallWithoutLink(hallShot);
            if (QTest::currentTestFailed())
                return;
            newSandbox();
            QVERIFY(m_session->isValid());
        }

        const QString calls = m_sandbox->root() + QStringLiteral("/calls.log");
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), calls);
        // Zone 1001 of the demo world, its group "Music corner", where Sofia is.
        const QString link = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=1001;groupid=1001001;");
        const QString log = QStringLiteral("link");
        std::unique_ptr<QProcess> client;
        if (signOnFile) {
            const QString signOn = signOnArgument();
            QVERIFY(!signOn.isEmpty());
            client = m_sandbox->start({ QStringLiteral("-entranceApp"), signOn, link, m_sandbox->logDirArgument(log) });
            QVERIFY(client->waitForStarted());
        } else {
            client = startToLoginWindow(log, { link });
            QVERIFY(client);
            QVERIFY(typeDemoAccount(pidOf(*client)));
            QVERIFY(clickSignIn(pidOf(*client)));
        }

        // The complete user list of the group (2007) is the last step into the room: its handler reports the
        // time the entry took, then reads the list, Sofia and the user.
        const QStringList entered { QStringLiteral("ZelAudioClientApp::reportEvent(11,"),
            QStringLiteral("ZelAudioClientApp::getGroupUserList(2,") };
        E2E_WAIT(inOrder(callLogLines(calls), entered).isEmpty(), kStartTimeoutMs);
        E2E_WAIT_COMPARE(xtool({ QStringLiteral("shown"), pidOf(*client) }), 0, 10000);
        QVERIFY(saveStillScreen(pidOf(*client), roomShot));
        QCOMPARE(client->state(), QProcess::Running);

        const QStringList lines = callLogLines(calls);
        // The second gate's login is asked for in the hall's set-up, before the link is run; its answer (6000)
        // comes later and brings the message-server login, so that call has no fixed place against the entry.
        QString order = inOrder(lines,
            { signInCall, QStringLiteral("ZelAudioClientApp::reqChannelList()"),
                QStringLiteral("ZelAudioApp::setGateLoginInfo(ptr, ptr)"), QStringLiteral("ZelAudioApp::gateLogin()"),
                QStringLiteral("ZelAudioApp::msgsrvLogin()") });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        // The entry's answers, seen by what their handlers ask of the engine: the room read on 1002, the hall's
        // recent list read again on 2005, and the user list on 2007. (1004 asks nothing.)
        order = inOrder(lines,
            QStringList { QStringLiteral("ZelAudioApp::gateLogin()"),
                QStringLiteral("ZelAudioClientApp::getZoneInfo(1001,"),
                QStringLiteral("ZelAudioClientApp::enterZone(11, 1001, 1001001, null, 0)"),
                QStringLiteral("ZelAudioClientApp::getCurRoomInfo(ptr)"),
                QStringLiteral("ZelAudioClientApp::getRecentZoneCount()") }
                + entered);
        QVERIFY2(order.isEmpty(), qPrintable(order));
        // The engine's answers to the entry, as it handed them over: zone, group, zone entered, the group's users.
        order = inOrder(lines,
            { QStringLiteral("ZelAudioClientApp::enterZone("), QStringLiteral("notice 1002 result 0"),
                QStringLiteral("notice 1004 result 0"), QStringLiteral("notice 2005 result 0"),
                QStringLiteral("notice 2007 result 0") });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        // Entered once: the link is not run again.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ZelAudioClientApp::enterZone\\("))).size(), 1);

        const QStringList messages = HalviSandbox::logMessages(m_sandbox->mainLogPath(log));
        order = inOrder(messages,
            { QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG."), QStringLiteral("loadHallInfo."),
                QStringLiteral("webProtocal=") + link + QLatin1Char('.'),
                QStringLiteral("enterzone: id=1001, groupid=1001001, serverid=11."),
                QStringLiteral("receive msg:C_ENTER_ZOON_MSG"),
                QStringLiteral("roomWidget::onmsg_enterzone_msg, code=0."), QStringLiteral("get_recentzone_count ") });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        QVERIFY(!logHasPrefix(log, QStringLiteral("webProtocal refused")));
        QVERIFY(!logHasPrefix(log, QStringLiteral("EnterZone timeout")));

        QFile callFile(calls);
        QVERIFY(callFile.open(QIODevice::ReadOnly));
        QVERIFY(!callFile.readAll().contains("demo123"));
        QFile mainLog(m_sandbox->mainLogPath(log));
        QVERIFY(mainLog.open(QIODevice::ReadOnly));
        QVERIFY(!mainLog.readAll().contains("demo123"));
        // The room view was built once, with the main window.
        order = inOrder(messages,
            { QStringLiteral("roomWidget."), QStringLiteral("roomWidget finish."),
                QStringLiteral("mainframe finish.") });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        if (leave)
            leaveTheRoom(*client, calls, log);
    }

private:
    void leaveTheRoom(QProcess &client, const QString &calls, const QString &log)
    {
        QCOMPARE(Journeys::clickLeaveRoom(pidOf(client)), 0);
        E2E_WAIT(indexOfPrefix(callLogLines(calls), QStringLiteral("ZelAudioClientApp::exitZone(1001)")) >= 0, 10000);
        QVERIFY(logHas(log, QStringLiteral("mainframe::on_logoutRoom")));
        QVERIFY(logHasPrefix(log, QStringLiteral("roomWidget::on_exit2hall, zone=1001.")));
        QVERIFY(saveStillScreen(pidOf(client), QStringLiteral("e2e_room_left.png")));
        QCOMPARE(client.state(), QProcess::Running);
        client.kill();
        QVERIFY(client.waitForFinished());
    }
};

HALVI_TEST_MAIN(e2e_Halvi)
#include "e2e_Halvi.moc"
