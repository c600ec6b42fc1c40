// Drives the real Halvi program as its own process: its command line, its main log, the stand-in launcher
// and the simulated engine it loads. Every client runs from a sandboxed application directory with fresh
// user folders.
#include "HalviSandbox.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

using halvi::test::HalviSandbox;

namespace {

const int kStartTimeoutMs = 30000;

QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Runs the test tool on the display the suite runs on; answers its exit code.
int xtool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), arguments);
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

QString pidOf(const QProcess &process)
{
    return QString::number(process.processId());
}

} // namespace

class e2e_Halvi : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HalviSandbox> m_sandbox;

    bool logHas(const QString &log, const QString &message) const
    {
        return HalviSandbox::logMessages(m_sandbox->mainLogPath(log)).contains(message);
    }
    bool logHasPrefix(const QString &log, const QString &prefix) const
    {
        const QStringList messages = HalviSandbox::logMessages(m_sandbox->mainLogPath(log));
        return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); });
    }

    void saveScreen(const QString &file)
    {
        QVERIFY(QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR)));
        QCOMPARE(xtool({ QStringLiteral("shot"), QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file }), 0);
    }

    // Starts a client with "-entranceApp" and waits until its login window is on the screen.
    std::unique_ptr<QProcess> startToLoginWindow(const QString &log, const QStringList &more = {})
    {
        auto client
            = m_sandbox->start(QStringList { QStringLiteral("-entranceApp"), m_sandbox->logDirArgument(log) } + more);
        if (!client->waitForStarted())
            return nullptr;
        // The login window shows itself once its page has loaded and chosen the manual road.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartTimeoutMs && client->state() == QProcess::Running) {
            if (logHas(log, QStringLiteral("bRunFormPlatform=0."))
                && xtool({ QStringLiteral("shown"), pidOf(*client) }) == 0)
                return client;
            QTest::qWait(50);
        }
        return nullptr;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<HalviSandbox>(QStringLiteral(HALVI_BIN_DIR));
        QVERIFY(m_sandbox->isValid());
    }

    void cleanup() { m_sandbox.reset(); }

    // Without the entrance switch the client logs its version and goes straight to the shut-down: no window,
    // no launcher, a clean exit mark.
    void launchGateStopsTheStart()
    {
        auto client
            = m_sandbox->start({ m_sandbox->logDirArgument(QStringLiteral("gate")), QStringLiteral("-debugview") });
        QVERIFY(client->waitForFinished(kStartTimeoutMs));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("gate")));
        const int version = log.indexOf(QStringLiteral("PlatForm ver=2.1.2.0120."));
        QVERIFY2(version >= 0, qPrintable(log.join(QLatin1Char('\n'))));
        const QStringList rest = log.mid(version + 1);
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
        saveScreen(QStringLiteral("e2e_login.png"));

        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*client) }), 0);
        QVERIFY(client->waitForFinished(kStartTimeoutMs));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(m_sandbox->launcherRan(), 10000);
        QCOMPARE(m_sandbox->launcherArguments(),
            QStringList({ QStringLiteral("-entranceApp"), withBlank, QStringLiteral("-cause=1") }));
        QCOMPARE(m_sandbox->exitResult(), QStringLiteral("1"));
        QVERIFY(!QFileInfo::exists(m_sandbox->root() + QStringLiteral("/gotcha")));
        QVERIFY(!QFileInfo::exists(m_sandbox->appDir() + QStringLiteral("/gotcha")));

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("quit")));
        QVERIFY(log.contains(QStringLiteral("bRelogin=0, bNeverStartApp=0.")));
        QCOMPARE(log.last(), QStringLiteral("******** end ****************."));
    }

    // Without a launcher beside it the client says so and still ends cleanly.
    void missingLauncherIsLogged()
    {
        m_sandbox = std::make_unique<HalviSandbox>(QStringLiteral(HALVI_BIN_DIR), false);
        QVERIFY(m_sandbox->isValid());
        auto client = startToLoginWindow(QStringLiteral("nolauncher"));
        QVERIFY(client);
        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*client) }), 0);
        QVERIFY(client->waitForFinished(kStartTimeoutMs));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);

        QVERIFY(logHasPrefix(QStringLiteral("nolauncher"), QStringLiteral("start Tarvo failed:")));
        QVERIFY(!logHasPrefix(QStringLiteral("nolauncher"), QStringLiteral("start Tarvo.exe, cmdline:")));
        QCOMPARE(HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("nolauncher"))).last(),
            QStringLiteral("******** end ****************."));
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
        QVERIFY(second->waitForFinished(kStartTimeoutMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("second")));
        QVERIFY(log.contains(QStringLiteral("--------check muti process----------------")));
        QVERIFY(log.contains(QStringLiteral("bRelogin=0, bNeverStartApp=1.")));
        QVERIFY(!log.contains(QStringLiteral("----start load dll.--------------------")));
        QVERIFY(!log.contains(QStringLiteral("show login wnd.")));
        QCOMPARE(log.last(), QStringLiteral("******** end ****************."));
        QVERIFY(!m_sandbox->launcherRan());

        QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("first"), QStringLiteral("proccess param: ") + url), 10000);
        QCOMPARE(first->state(), QProcess::Running);

        // The running client is still the one that restarts the launcher when it quits.
        QCOMPARE(xtool({ QStringLiteral("close"), pidOf(*first) }), 0);
        QVERIFY(first->waitForFinished(kStartTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(m_sandbox->launcherRan(), 10000);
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
        // Window points: the page view starts 35 px below the window's top; the account edit lies at (100, 32)
        // and the password edit at (100, 80) of the view, 188 by 24; the page's button at (99, 138), 212 by 30.
        QCOMPARE(xtool({ QStringLiteral("click"), pid, QStringLiteral("194"), QStringLiteral("79") }), 0);
        QCOMPARE(xtool({ QStringLiteral("type"), pid, QStringLiteral("demo") }), 0);
        QCOMPARE(xtool({ QStringLiteral("click"), pid, QStringLiteral("194"), QStringLiteral("127") }), 0);
        QCOMPARE(xtool({ QStringLiteral("type"), pid, QStringLiteral("demo123") }), 0);
        QTest::qWait(300); // let the edits paint before the picture
        saveScreen(QStringLiteral("e2e_login_typed.png"));
        QCOMPARE(xtool({ QStringLiteral("click"), pid, QStringLiteral("205"), QStringLiteral("188") }), 0);

        QTRY_VERIFY_WITH_TIMEOUT(
            logHas(QStringLiteral("signin"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")), kStartTimeoutMs);
        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("signin")));
        QVERIFY(log.contains(QStringLiteral("click login btn.")));
        QVERIFY(logHasPrefix(QStringLiteral("signin"), QStringLiteral("userinfo:demo(")));
        QFile raw(m_sandbox->mainLogPath(QStringLiteral("signin")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("demo123"));

        QTRY_COMPARE_WITH_TIMEOUT(xtool({ QStringLiteral("shown"), pid }), 0, 10000);
        QTest::qWait(500); // let the hall page paint before the picture
        saveScreen(QStringLiteral("e2e_signed_in_page.png"));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // The launcher's sign-on file signs the demo user in by itself: the client reaches the main window.
    void signOnReachesMainWindow()
    {
        const QString ini = m_sandbox->root() + QStringLiteral("/signon.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[userinfo]\r\nuserid=0\r\nusername=" + QByteArray("demo").toBase64()
            + "\r\nnickname=" + QByteArray("Demo").toBase64() + "\r\nruntype=0\r\n");
        file.close();

        auto client = m_sandbox->start({ QStringLiteral("-entranceApp"), QStringLiteral("/configpath=") + b64(ini),
            m_sandbox->logDirArgument(QStringLiteral("sso")) });
        QVERIFY(client->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            logHas(QStringLiteral("sso"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")), kStartTimeoutMs);
        const QStringList log = HalviSandbox::logMessages(m_sandbox->mainLogPath(QStringLiteral("sso")));
        QVERIFY(log.contains(QStringLiteral("bRunFormPlatform=1.")));
        QVERIFY(log.contains(QStringLiteral("pare auto logininfo finish.")));
        QVERIFY(!log.contains(QStringLiteral("ssoLogin failed.")));
        // The user the simulated engine signed in, as it reports it back.
        QVERIFY(logHasPrefix(QStringLiteral("sso"), QStringLiteral("userinfo:demo(")));
        QVERIFY(logHas(QStringLiteral("sso"), QStringLiteral("mainframe finish.")));

        QTRY_COMPARE_WITH_TIMEOUT(xtool({ QStringLiteral("shown"), pidOf(*client) }), 0, 10000);
        QTest::qWait(500); // let the hall page paint before the picture
        saveScreen(QStringLiteral("e2e_signed_in.png"));
        QCOMPARE(client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_Halvi)
#include "e2e_Halvi.moc"
