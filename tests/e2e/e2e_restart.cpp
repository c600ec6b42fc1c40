// A change of user in the real Halvi program, from the main menu or from the engine's notice that the account was
// signed in elsewhere. With a launcher beside the client the launcher is started for the new login; without one
// the client starts itself again: the old process ends, the new one shows the login window and is the one client
// that runs. Every client a case starts, the restarted one included, is ended by the case.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::HalviSandbox;
using halvi::test::MachinePace;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;

// The head tool bar of the 1024-pixel main window: the drop-down of the main menu, 12 pixels from the top.
constexpr int kMenuButtonX = 1024 - 193 + 87 + 9;
constexpr int kBarY = 12 + 9;
// The main menu's entries, 25 pixels each; changing the user is the sixth, above exit.
constexpr int kMenuEntryX = 40;
constexpr int kChangeUserY = 5 * 25 + 12;

const QString kOldLog = QStringLiteral("old");

} // namespace

class e2e_restart : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    QString program() const { return m_session->sandbox().appDir() + QStringLiteral("/Halvi"); }

    // The processes that run this sandbox's program, the ones the test did not start itself among them.
    QList<qint64> running() const
    {
        QList<qint64> found;
        const QString target = QFileInfo(program()).canonicalFilePath();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == target)
                found << pid;
        }
        return found;
    }

    // The client the old one started for the new login, as its main log names it; 0 while there is none.
    qint64 restartedPid() const
    {
        static const QRegularExpression line(QStringLiteral("^restart client for a change of user, pid=(\\d+), "));
        for (const QString &message : m_session->logs().logMessages(kOldLog)) {
            const QRegularExpressionMatch match = line.match(message);
            if (match.hasMatch())
                return match.captured(1).toLongLong();
        }
        return 0;
    }

    // The main log of the restarted client: it was given no "/logdir=", so it writes below the program's "Log".
    QStringList restartedLog() const
    {
        const QDir logs(m_session->sandbox().appDir() + QStringLiteral("/Log"));
        const QStringList folders = logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (folders.size() != 1)
            return {};
        return HalviSandbox::logMessages(logs.filePath(folders.first() + QStringLiteral("/main.log")));
    }

    // Opens the main menu under the tool bar's drop-down and picks changing the user; false when a step failed.
    bool pickChangeUser(const QString &pid) const
    {
        const QRect window = XTool::windowRect(pid);
        if (!window.isValid() || !XTool::click(pid, QPoint(kMenuButtonX, kBarY)))
            return false;
        QRect menu;
        if (!E2eWait::waitUntil([&] { return (menu = XTool::popupRect(pid)).isValid(); }, kWaitMs)) {
            qWarning("the main menu did not open");
            return false;
        }
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(kMenuEntryX, kChangeUserY);
        return XTool::click(pid, entry);
    }

    // Signs the demo user in to the hall of a fresh sandbox, with or without a launcher, and changes the user from
    // the main menu, the question answered yes and saved into the shot; false when a step failed.
    bool changeUser(bool withLauncher, const QString &shot)
    {
        m_session = std::make_unique<E2eSession>(withLauncher);
        if (!m_session->isValid() || !(m_client = m_session->enterHall(kOldLog)))
            return false;
        const QString pid = XTool::pidOf(*m_client);
        return m_session->shots().stillWindow(pid) && pickChangeUser(pid) && answerYes(pid, shot);
    }

    // Waits for the client's question and answers it with its focused Yes; false when a step failed.
    bool answerYes(const QString &pid, const QString &shot)
    {
        const QString box = QStringLiteral("-box");
        const auto boxShown = [&] { return XTool::xtool({ box, QStringLiteral("where"), pid }) == 0; };
        if (!E2eWait::waitUntil(boxShown, E2eSession::kStartTimeoutMs)) {
            qWarning("no question came");
            return false;
        }
        // The first picture of a run may find no folder for it yet.
        QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR));
        if (!XTool::act({ box, QStringLiteral("still"), pid, QStringLiteral(HALVI_SCREENSHOT_DIR "/") + shot }))
            return false;
        // The box goes with the key's press; its release finds no box.
        if (!XTool::act({ box, QStringLiteral("key"), pid, QStringLiteral("Return"), QStringLiteral("down") }))
            return false;
        (void)XTool::xtool({ box, QStringLiteral("key"), pid, QStringLiteral("Return"), QStringLiteral("up") });
        return true;
    }

    // After the user's yes: the old client ends cleanly, a new one starts with the restart's arguments, shows the
    // login window without signing in by itself, and takes the single-instance guard, so that a later start hands
    // it its arguments and ends.
    void checkRestarted(const QString &shot)
    {
        QVERIFY(m_client->waitForFinished(MachinePace::paced(kWaitMs)));
        QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_client->exitCode(), 0);
        const QStringList old = m_session->logs().logMessages(kOldLog);
        QVERIFY(old.contains(QStringLiteral("bRelogin=1, bNeverStartApp=0.")));
        QCOMPARE(old.filter(QRegularExpression(QStringLiteral("^no launcher installed at "))).size(), 1);
        QVERIFY(!m_session->logs().logHasPrefix(kOldLog, QStringLiteral("start Tarvo failed:")));
        QCOMPARE(old.last(), QStringLiteral("******** end ****************."));
        QVERIFY(!m_session->sandbox().launcherRan());

        const qint64 pid = restartedPid();
        QVERIFY2(pid > 0, qPrintable(old.join(QLatin1Char('\n'))));
        const QString target = QString::number(pid);
        E2E_WAIT(restartedLog().contains(QStringLiteral("show login wnd.")), kWaitMs);
        E2E_WAIT(XTool::xtool({ QStringLiteral("shown"), target }) == 0, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(target, shot));
        QCOMPARE(running(), QList<qint64> { pid });

        const QStringList log = restartedLog();
        const QString commandLine = log.filter(QRegularExpression(QStringLiteral("^platform cmdline:"))).value(0);
        QVERIFY2(commandLine.startsWith(QStringLiteral("platform cmdline:-entranceApp /configpath=")),
            qPrintable(commandLine));
        QVERIFY2(commandLine.endsWith(QStringLiteral(" -cause=0 -restartswitchuser")), qPrintable(commandLine));
        QVERIFY(!commandLine.contains(QStringLiteral("/logdir=")));
        QVERIFY(!log.contains(QStringLiteral("bRunFormPlatform=0.")));
        // The sign-on file is not used again: the new user signs in by hand.
        QCOMPARE(m_session->logs().callLogLines().filter(QStringLiteral("ZelAudioClientApp::ssoLogin(")).size(), 1);

        const QString note = QStringLiteral("-note=after the change");
        auto later = m_session->sandbox().start(
            { QStringLiteral("-entranceApp"), note, m_session->sandbox().logDirArgument(QStringLiteral("later")) });
        QVERIFY(later->waitForFinished(MachinePace::paced(kWaitMs)));
        QVERIFY(m_session->logs()
                    .logMessages(QStringLiteral("later"))
                    .contains(QStringLiteral("bRelogin=0, bNeverStartApp=1.")));
        E2E_WAIT(restartedLog().contains(QStringLiteral("proccess param: ") + note), kWaitMs);
        QCOMPARE(running(), QList<qint64> { pid });
    }

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_session)
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_restart_%1_failed.png").arg(QString::fromLatin1(QTest::currentTestFunction())));
        m_client.reset();
        // A client started by another one is no child of the test: it is ended here, by the program it runs.
        if (m_session) {
            for (const qint64 pid : running())
                ::kill(pid_t(pid), SIGKILL);
            QVERIFY(E2eWait::waitUntil([&] { return running().isEmpty(); }, kWaitMs));
        }
        m_session.reset();
    }

    // Changing the user from the main menu: with no launcher installed the client starts itself again for the new
    // login.
    void changeUserRestartsTheClient()
    {
        QVERIFY(changeUser(false, QStringLiteral("e2e_restart_change_user.png")));
        checkRestarted(QStringLiteral("e2e_restart_login.png"));
    }

    // With a launcher beside it the client hands the change of user to the launcher and starts nothing itself.
    void changeUserStartsTheLauncher()
    {
        QVERIFY(changeUser(true, QStringLiteral("e2e_restart_change_user_launcher.png")));
        QVERIFY(m_client->waitForFinished(MachinePace::paced(kWaitMs)));
        E2E_WAIT(m_session->sandbox().launcherRan(), kWaitMs);
        const QStringList arguments = m_session->sandbox().launcherArguments();
        QCOMPARE(arguments.mid(arguments.size() - 2),
            QStringList({ QStringLiteral("-cause=0"), QStringLiteral("-restartswitchuser") }));
        QVERIFY(m_session->logs().logHasPrefix(kOldLog, QStringLiteral("start Tarvo.exe, cmdline:")));
        QVERIFY(!m_session->logs().logHasPrefix(kOldLog, QStringLiteral("no launcher installed at ")));
        QCOMPARE(restartedPid(), 0);
        QVERIFY(running().isEmpty());
    }

    void reloginNoticeRestartsTheClient_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("signed in elsewhere (2000)") << 2000;
        QTest::newRow("second gate (6001)") << 6001;
    }

    // The engine says the account was signed in elsewhere; answered yes, the client starts itself again.
    void reloginNoticeRestartsTheClient()
    {
        QFETCH(int, code);
        m_session = std::make_unique<E2eSession>(false);
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("signedInElsewhere"), code } }));
        const QString signOn = m_session->signOnArgument();
        QVERIFY(!signOn.isEmpty());
        m_client = m_session->sandbox().start(
            { QStringLiteral("-entranceApp"), signOn, m_session->sandbox().logDirArgument(kOldLog) });
        QVERIFY(m_client->waitForStarted());
        QVERIFY(answerYes(XTool::pidOf(*m_client), QStringLiteral("e2e_restart_relogin_%1.png").arg(code)));
        checkRestarted(QStringLiteral("e2e_restart_relogin_login_%1.png").arg(code));
    }
};

HALVI_TEST_MAIN(e2e_restart)
#include "e2e_restart.moc"
