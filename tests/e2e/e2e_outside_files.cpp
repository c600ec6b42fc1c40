// The real Halvi program started where every file it reads at start is no file: FIFOs with no writer stand for
// "Tarvo.ini", "version.ini", "registry.ini" and the sign-on file, and a log-folder argument is no Base64. The
// client reaches its login window and its main log names what it left alone. Under a limit on the size of the
// files it writes, the client reaches its login window all the same: the log stops at the limit.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::XTool;

namespace {

bool makeFifo(const QString &path)
{
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace

class e2e_outside_files : public QObject
{
    Q_OBJECT

private slots:
    void fifosDoNotStopTheStart()
    {
        E2eSession session;
        QVERIFY(session.isValid());
        const QString appDir = session.sandbox().appDir();
        const QString registry = session.sandbox().environment().value(QStringLiteral("XDG_CONFIG_HOME"))
            + QStringLiteral("/Tarvo/registry.ini");
        const QString signOn = session.sandbox().root() + QStringLiteral("/sso.ini");
        for (const QString &path :
            { appDir + QStringLiteral("/Tarvo.ini"), appDir + QStringLiteral("/version.ini"), registry, signOn })
            QVERIFY2(makeFifo(path), qPrintable(path));

        const QString log = QStringLiteral("fifos");
        // The bad log-folder argument comes first; the good one the session adds after it names the log.
        auto client = session.startUntilShown(
            { QStringLiteral("-entranceApp"), QStringLiteral("/logdir=C:\\Logs"),
                QStringLiteral("/configpath=") + QString::fromLatin1(signOn.toUtf8().toBase64()) },
            log, QStringLiteral("bRunFormPlatform=1."));
        if (!client) {
            (void)session.shots().saveScreen(QStringLiteral("e2e_outside_files_failed.png"));
            QFAIL("no login window");
        }
        QVERIFY(session.shots().saveStillScreen(XTool::pidOf(*client), QStringLiteral("e2e_outside_files.png")));

        QVERIFY(
            session.logs().logHas(log, QStringLiteral("the argument /logdir= is ignored: its value is not Base64")));
        QVERIFY(
            session.logs().logHas(log, appDir + QStringLiteral("/Tarvo.ini is not used: it is not a regular file")));
        QVERIFY(
            session.logs().logHas(log, appDir + QStringLiteral("/version.ini is not used: it is not a regular file")));
        QVERIFY(session.logs().logHas(log, registry + QStringLiteral(" was not read: not a regular file")));
        QVERIFY(session.logs().logHas(log, signOn + QStringLiteral(" was not read: not a regular file")));
        QVERIFY(session.logs().logHas(log, QStringLiteral("path no existed.")));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // "ulimit -f 1": the first write past 1024 bytes, a line of the main log, fails and no more; the client goes on.
    void aFileSizeLimitDoesNotEndTheClient()
    {
        E2eSession session;
        QVERIFY(session.isValid());
        const QString log = QStringLiteral("limited");
        constexpr qint64 kLimit = 1024;
        QProcess client;
        client.setProcessEnvironment(session.sandbox().environment());
        client.setWorkingDirectory(session.sandbox().root());
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.setStandardOutputFile(QProcess::nullDevice());
        // The limit holds for the program started, which takes the place of the tool that set it.
        client.start(QStringLiteral("prlimit"),
            { QStringLiteral("--fsize=%1").arg(kLimit), session.sandbox().appDir() + QStringLiteral("/Halvi"),
                QStringLiteral("-entranceApp"), session.sandbox().logDirArgument(log) });
        QVERIFY(client.waitForStarted());
        const QString pid = XTool::pidOf(client);
        E2E_WAIT(client.state() != QProcess::Running || XTool::xtool({ QStringLiteral("shown"), pid }) == 0,
            E2eSession::kStartTimeoutMs);
        QVERIFY2(client.state() == QProcess::Running,
            qPrintable(QStringLiteral("ended, exit status %1 (%2)")
                           .arg(client.exitCode())
                           .arg(client.exitStatus() == QProcess::CrashExit ? "a signal" : "an exit")));
        QVERIFY(session.shots().saveStillScreen(pid, QStringLiteral("e2e_outside_files_size_limit.png")));
        const QFileInfo mainLog(session.sandbox().mainLogPath(log));
        QVERIFY(mainLog.exists());
        QCOMPARE(mainLog.size(), kLimit);
        QCOMPARE(client.state(), QProcess::Running);
        client.kill();
        client.waitForFinished();
    }
};

HALVI_TEST_MAIN(e2e_outside_files)
#include "e2e_outside_files.moc"
