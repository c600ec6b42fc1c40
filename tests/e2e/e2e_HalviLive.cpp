// End to end under Xvfb: the real HalviLive, started by a stand-in client (e2e_live_client) that owns the channel,
// a main window and a video pane. The suite drives the client, watches the X windows and reads the host's log.
#include "platform/CrashHandler.h"
#include "platform/HostMessageTypes.h"
#include "platform/NativeWindows.h"
#include "support/TestUserFolders.h"
#include "support/TwoScreens.h"
#include "tests/platform/ReportingProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using halvi::test::TwoScreens;

namespace {

// The stand-in client as a child of the suite, with its report lines.
class LiveClient : public ReportingProcess
{
public:
    ~LiveClient()
    {
        if (m_hostPid > 0)
            ::kill(pid_t(m_hostPid), SIGKILL);
    }

    bool start(const QStringList &hostArguments)
    {
        m_process.start(QStringLiteral(HALVI_LIVE_CLIENT),
            QStringList { QStringLiteral(HALVI_BIN_DIR "/HalviLive") } + hostArguments);
        if (!m_process.waitForStarted(kWaitMs))
            return false;
        const QList<QByteArray> client = waitForLine("CLIENT ").split(' ');
        const QList<QByteArray> host = waitForLine("HOST ").split(' ');
        if (client.size() != 3 || host.size() != 2)
            return false;
        m_mainWindow = client.at(1).toULongLong();
        m_pane = client.at(2).toULongLong();
        m_hostPid = host.at(1).toLongLong();
        return true;
    }

    // The payload of the next message of the type.
    QByteArray waitForMessage(quint32 type, int timeoutMs = kWaitMs)
    {
        const QByteArray line = waitForLine("RECV " + QByteArray::number(type) + ' ', timeoutMs);
        return line.isEmpty() ? QByteArray() : QByteArray::fromHex(line.split(' ').value(2));
    }
    bool send(quint32 type, const QByteArray &payload)
    {
        command("send " + QByteArray::number(type) + ' ' + payload.toHex());
        return !waitForLine("SENT " + QByteArray::number(type)).isEmpty();
    }
    bool hostAlive() const { return m_hostPid > 0 && ::kill(pid_t(m_hostPid), 0) == 0; }
    void forgetHost() { m_hostPid = 0; }

    quint64 m_mainWindow = 0;
    quint64 m_pane = 0;
    qint64 m_hostPid = 0;
};

QString readLog(const QString &folder)
{
    QFile file(folder + QStringLiteral("/gameshow.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool shot(const QString &name)
{
    QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR));
    return QProcess::execute(QStringLiteral(HALVI_E2E_XTOOL),
               { QStringLiteral("shot"), QStringLiteral(HALVI_SCREENSHOT_DIR "/") + name })
        == 0;
}

QByteArray initPayload()
{
    HostMessage::Init init;
    init.gate1 = QStringLiteral("127.0.0.1:8000");
    init.gate2 = QStringLiteral("127.0.0.1:8001");
    init.cookieVersion = 2;
    init.cookie = QByteArray("e2e-cookie-bytes");
    init.accountName = QStringLiteral("alice");
    init.groupName = QStringLiteral("Live room \"1\" <test>");
    return HostMessage::encodeInit(init);
}

} // namespace

class e2e_HalviLive : public QObject
{
    Q_OBJECT

private slots:
    // Embedded in the pane; the client's data connects the movie; full screen and back; closed by the client.
    void embeddedRun()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("logdir=") + logs.path(), QStringLiteral("flashid=1"),
            QStringLiteral("gid=4294967298") }));
        HostMessage::WindowIds ids;
        QVERIFY(HostMessage::decodeWindowIds(client.waitForMessage(IPM_SEND_HWND), &ids));
        const quint64 flash = quint64(ids.flashWindow);
        QTRY_COMPARE(NativeWindows::parentOf(flash), client.m_pane);
        QTRY_COMPARE(NativeWindows::geometry(flash).size(), QSize(480, 360));

        QVERIFY(client.send(IPS_INIT, initPayload()));
        QCOMPARE(client.waitForMessage(IPM_VIDEO_CONNECTED), HostMessage::encodeLiteral(HostMessage::kVideoConnected));
        QVERIFY(shot(QStringLiteral("HalviLive_pane.png")));

        const quint64 root = NativeWindows::parentOf(client.m_mainWindow);
        QVERIFY(client.send(IPS_ENTER_FULSCN, QByteArray()));
        QCOMPARE(client.waitForMessage(IPM_FULLSCREEN), HostMessage::encodeBool(true));
        QTRY_COMPARE(NativeWindows::parentOf(flash), root);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTRY_COMPARE(NativeWindows::geometry(flash), QRect(QPoint(0, 0), screen));
        // The movie fills the screen: its far corner is not the bare (black) root window.
        const QString fullPath = QStringLiteral(HALVI_SCREENSHOT_DIR "/HalviLive_fullscreen.png");
        QTRY_VERIFY(shot(QStringLiteral("HalviLive_fullscreen.png"))
            && QImage(fullPath).pixel(screen.width() - 5, screen.height() - 5) != qRgb(0, 0, 0));

        QVERIFY(client.send(IPS_EXIT_FULSCN, HostMessage::encodeLiteral(HostMessage::kShowNormalize)));
        QCOMPARE(client.waitForMessage(IPM_FULLSCREEN), HostMessage::encodeBool(false));
        QTRY_COMPARE(NativeWindows::parentOf(flash), client.m_pane);
        QTRY_COMPARE(NativeWindows::geometry(flash).size(), QSize(480, 360));
        QVERIFY(shot(QStringLiteral("HalviLive_pane_again.png")));

        const qint64 hostPid = client.m_hostPid;
        QVERIFY(client.send(IPS_CLOSEFLASH_WINDOW, HostMessage::encodeLiteral(HostMessage::kQuit)));
        QCOMPARE(client.waitForLine("EXIT "), QByteArray("EXIT 0 normal"));
        client.forgetHost();
        const QRegularExpression head(
            QStringLiteral("^\\(pid=%1,\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\)").arg(hostPid));
        const QStringList lines = readLog(logs.path()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.first().endsWith(QStringLiteral(")gameshow started")));
        QVERIFY(lines.last().endsWith(QStringLiteral(")gameshow quitcode=0")));
        for (const QString &line : lines)
            QVERIFY2(head.match(line).hasMatch(), qPrintable(line));
        QVERIFY(!readLog(logs.path()).contains(QStringLiteral("e2e-cookie")));
    }

    // On two monitors (see the tests' CMakeLists), the client's window and its video pane on the second: full screen
    // fills the second monitor, the one the video was on, and back in the pane afterwards.
    void fullScreenOnTheSecondMonitor()
    {
        HALVI_NEED_TWO_SCREENS();
        QTemporaryDir logs;
        LiveClient client;
        const QPoint at = TwoScreens::kSecond.topLeft() + QPoint(100, 80);
        QVERIFY(client.start(
            { QStringLiteral("--at=%1,%2").arg(at.x()).arg(at.y()), QStringLiteral("logdir=") + logs.path() }));
        HostMessage::WindowIds ids;
        QVERIFY(HostMessage::decodeWindowIds(client.waitForMessage(IPM_SEND_HWND), &ids));
        const quint64 flash = quint64(ids.flashWindow);
        QTRY_COMPARE(NativeWindows::parentOf(flash), client.m_pane);
        QTRY_COMPARE(NativeWindows::geometry(flash).size(), QSize(480, 360));
        QVERIFY(client.send(IPS_INIT, initPayload()));
        QCOMPARE(client.waitForMessage(IPM_VIDEO_CONNECTED), HostMessage::encodeLiteral(HostMessage::kVideoConnected));

        QVERIFY(client.send(IPS_ENTER_FULSCN, QByteArray()));
        QCOMPARE(client.waitForMessage(IPM_FULLSCREEN), HostMessage::encodeBool(true));
        // Where the display server shows it, not only where its toolkit was told; a window manager frames the window,
        // so that its place in its parent is the frame's corner.
        QTRY_COMPARE(NativeWindows::screenPlace(flash), TwoScreens::kSecond);

        QVERIFY(client.send(IPS_EXIT_FULSCN, HostMessage::encodeLiteral(HostMessage::kShowNormalize)));
        QCOMPARE(client.waitForMessage(IPM_FULLSCREEN), HostMessage::encodeBool(false));
        QTRY_COMPARE(NativeWindows::parentOf(flash), client.m_pane);
        QTRY_COMPARE(NativeWindows::geometry(flash).size(), QSize(480, 360));
    }

    // The client dies at once: the host notices within a beat and ends cleanly.
    void clientKilled()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("logdir=") + logs.path() }));
        QVERIFY(!client.waitForMessage(IPM_SEND_HWND).isEmpty());
        client.process().kill();
        QVERIFY(client.waitForExit());
        QTRY_VERIFY_WITH_TIMEOUT(readLog(logs.path()).contains(QStringLiteral("gameshow quitcode=0")), 8000);
        const QString log = readLog(logs.path());
        QVERIFY(log.indexOf(QStringLiteral("Halvi quit then notify flash stop connectiong to server"))
            < log.indexOf(QStringLiteral("gameshow quitcode=0")));
        QTRY_VERIFY(!client.hostAlive());
        client.forgetHost();
    }

    // The host dies at once: the client's channel drops it.
    void hostKilled()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("logdir=") + logs.path() }));
        QVERIFY(!client.waitForMessage(IPM_SEND_HWND).isEmpty());
        ::kill(pid_t(client.m_hostPid), SIGKILL);
        QVERIFY(client.waitForAnyLine("PEERGONE"));
        QVERIFY(client.waitForAnyLine("EXIT " + QByteArray::number(SIGKILL) + " crash"));
        client.forgetHost();
    }

    // A fatal signal leaves a dump in the log folder and the process still dies of that signal.
    void crashLeavesADump()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("logdir=") + logs.path() }));
        QVERIFY(!client.waitForMessage(IPM_SEND_HWND).isEmpty());
        // The crash handler is installed right after the windows are set up.
        QTRY_VERIFY(readLog(logs.path()).contains(QStringLiteral("logdir=")));
        const qint64 host = client.m_hostPid;
        ::kill(pid_t(host), SIGSEGV);
        QCOMPARE(client.waitForLine("EXIT "), QByteArray("EXIT ") + QByteArray::number(SIGSEGV) + " crash");
        client.forgetHost();
        QTRY_COMPARE(QDir(logs.path()).entryList({ QStringLiteral("*.dmp") }, QDir::Files).size(), 1);
        // A note beside it names the dump for the client, which learns that the host ended by a signal.
        const QString dump = logs.path() + QLatin1Char('/')
            + QDir(logs.path()).entryList({ QStringLiteral("*.dmp") }, QDir::Files).first();
        QCOMPARE(CrashHandler::takeNote(CrashHandler::noteFor(logs.path(), host)), dump);
    }

    // Embedded without the client's window: the first beat ends the host.
    void embeddedWithoutClientWindowQuits()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("--no-hwnd"), QStringLiteral("logdir=") + logs.path() }));
        QCOMPARE(client.waitForLine("EXIT "), QByteArray("EXIT 0 normal"));
        client.forgetHost();
        QVERIFY(readLog(logs.path()).contains(QStringLiteral("Halvi quit then notify flash stop connectiong")));
    }

    // "ulimit -f": the log's first line goes past the limit; that write fails and no more, and the host ends as it
    // would without the limit.
    void aFileSizeLimitOnlyCutsTheLog()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start(
            { QStringLiteral("--fsize=1"), QStringLiteral("--no-hwnd"), QStringLiteral("logdir=") + logs.path() }));
        QCOMPARE(client.waitForLine("EXIT "), QByteArray("EXIT 0 normal"));
        client.forgetHost();
        QCOMPARE(QFileInfo(logs.path() + QStringLiteral("/gameshow.log")).size(), qint64(1));
    }

    // In window mode the host keeps beating, and closing its window ends it with 0.
    void windowModeCloses()
    {
        QTemporaryDir logs;
        LiveClient client;
        QVERIFY(client.start({ QStringLiteral("--no-parent"), QStringLiteral("-window"), QStringLiteral("flashid=4"),
            QStringLiteral("logdir=") + logs.path() }));
        QVERIFY(!client.waitForMessage(IPM_SEND_HWND).isEmpty());
        for (int beat = 0; beat < 2; ++beat) {
            HostMessage::HeartBeat read;
            QVERIFY(HostMessage::decodeHeartBeat(client.waitForMessage(IPM_HEART_BEAT), &read));
            QCOMPARE(read.startNumber, 4);
        }
        QVERIFY(client.hostAlive());
        QTRY_COMPARE(QProcess::execute(QStringLiteral(HALVI_E2E_XTOOL),
                         { QStringLiteral("shown"), QString::number(client.m_hostPid) }),
            0);
        QVERIFY(shot(QStringLiteral("HalviLive_window.png")));
        QCOMPARE(QProcess::execute(
                     QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("close"), QString::number(client.m_hostPid) }),
            0);
        QCOMPARE(client.waitForLine("EXIT "), QByteArray("EXIT 0 normal"));
        client.forgetHost();
    }
};

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders folders;
    QApplication app(argc, argv);
    e2e_HalviLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_HalviLive.moc"
