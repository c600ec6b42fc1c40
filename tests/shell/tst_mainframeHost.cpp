// The main window and the live-video host program: the host learns each new native id of the window, and is
// told to quit when the client quits. The host is the stand-in peer program, started as a child of the test
// and connected to the room view's proxy.

#include "ShellTestMain.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "live/gameplayProxy.h"
#include "platform/HostMessageTypes.h"
#include "room/roomWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/small/exittipWidget.h"
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "tests/platform/HostMessagePeerProcess.h"
#include "tests/shell/MainWindowAnswerer.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using halvi::test::app;
using halvi::test::EngineFixture;
using halvi::test::PageHarness;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);
// Sent through the proxy after the step under test: every message the step sent arrives before it.
const QByteArray kFence("fence");

using halvi::test::mainLog;

// The payload of IPM_SEND_HWND: the Flash window id, then the message window id.
QByteArray windowIds(qint64 flashWindow, qint64 messageWindow)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(kHostMessageStreamVersion);
    stream << flashWindow << messageWindow;
    return payload;
}

// "quit" as the host reads the close message's payload.
QByteArray quitPayload()
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(kHostMessageStreamVersion);
    stream << "quit";
    return payload;
}

QByteArray recvLine(quint32 type, const QByteArray &payload)
{
    return "RECV " + QByteArray::number(type) + ' ' + payload.toHex();
}

// Reads a window-changed line the way the host reads its payload: one signed 64-bit integer and nothing
// after it. False for any other line or a payload of another length.
bool readWindowChanged(const QByteArray &line, qint64 *windowId)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 3 || words.at(0) != "RECV" || words.at(1).toUInt() != IPS_CLIENTWIND_CHANGED)
        return false;
    const QByteArray payload = QByteArray::fromHex(words.at(2));
    QDataStream stream(payload);
    stream.setVersion(kHostMessageStreamVersion);
    stream >> *windowId;
    return stream.status() == QDataStream::Ok && stream.atEnd() && payload.size() == 8;
}

// Records the window's native id at each change, as the window's own event handler sees it.
class WinIdWatch : public QObject
{
public:
    explicit WinIdWatch(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    QList<qint64> ids;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WinIdChange)
            ids.append(qint64(m_window->internalWinId()));
        return false;
    }

private:
    QWidget *m_window;
};

// The main window with the native window's own calls open to the test, so its id can change on demand.
class NativeMainframe : public mainframe
{
public:
    using mainframe::mainframe;
    using QWidget::create;
    using QWidget::destroy;
};

} // namespace

class tst_mainframeHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(HostMessagePeerProcess::program()));
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(EngineFixture::engine());
    }

    void cleanupTestCase()
    {
        registry()->removeAllWnd();
        app().uninitApp();
        CLogManager::SetApplicationDir(QString());
    }

    void init()
    {
        app().bRelogin = false;
        clientApp()->setExitRemembered(false);
        clientApp()->setExitOption(0);
        m_main = registry()->replaceWnd<NativeMainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QVERIFY(m_main);
        // The room's video page hands its plug-in's window to the engine as it loads, which makes the main
        // window native; each case starts once that is done, from a window without a native one.
        auto *pane = m_main->findChild<cusWebCtrl *>(QStringLiteral("play_view"));
        QVERIFY(pane);
        halvi::test::PageHarness page(pane);
        QVERIFY(page.waitLoaded());
        QTRY_VERIFY(m_main->internalWinId() != 0);
        m_main->destroy();
        QCOMPARE(m_main->internalWinId(), WId(0));
    }

    void cleanup()
    {
        endQuit();
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
        m_main = nullptr;
        app().bRelogin = false;
    }

    void windowIdChangeReachesHost_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("native window made") << "winId";
        QTest::newRow("window shown") << "show";
        QTest::newRow("native window made again") << "recreate";
    }

    // Each change reaches the host once, in order, as the window's id at that moment, in the stream form the
    // host reads.
    void windowIdChangeReachesHost()
    {
        QFETCH(QString, road);
        if (road == QLatin1String("recreate"))
            m_main->winId();
        const qint64 before = qint64(m_main->internalWinId());
        QCOMPARE(before != 0, road == QLatin1String("recreate"));

        HostMessagePeerProcess host;
        connectHost(host, 4242);
        if (QTest::currentTestFailed())
            return;
        WinIdWatch watch(m_main);
        if (road == QLatin1String("winId")) {
            m_main->winId();
        } else if (road == QLatin1String("show")) {
            m_main->show();
        } else {
            m_main->destroy();
            m_main->create();
        }

        const qint64 now = qint64(m_main->internalWinId());
        QVERIFY(now != 0);
        QVERIFY(now != before);
        QVERIFY(!watch.ids.isEmpty());
        QCOMPARE(watch.ids.last(), now);

        const QList<QByteArray> lines = receivedBeforeFence(host);
        QList<qint64> received;
        for (const QByteArray &line : lines) {
            qint64 id = 0;
            QVERIFY2(readWindowChanged(line, &id), line.constData());
            received.append(id);
        }
        QCOMPARE(received, watch.ids);
    }

    void windowIdChangeWithoutHost_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("channel not open") << "closed";
        QTest::newRow("host connected, window not named") << "unnamed";
        QTest::newRow("host gone") << "gone";
    }

    // Nothing is sent, nothing fails, and nothing is kept back for a host that comes later.
    void windowIdChangeWithoutHost()
    {
        QFETCH(QString, state);
        gameplayProxy *proxy = m_main->roomView()->getProxy();
        HostMessagePeerProcess host;
        if (state == QLatin1String("unnamed")) {
            QVERIFY(proxy->openChannel());
            QVERIFY(host.start(proxy->channelName(), { QStringLiteral("--window"), QStringLiteral("71") }));
        } else if (state == QLatin1String("gone")) {
            HostMessagePeerProcess earlier;
            connectHost(earlier, 71);
            if (QTest::currentTestFailed())
                return;
            earlier.command("quit");
            QVERIFY(earlier.waitForExit());
            QTRY_VERIFY(!proxy->isHostConnected());
        }
        QVERIFY(!proxy->isHostConnected());

        WinIdWatch watch(m_main);
        m_main->winId();
        m_main->destroy();
        m_main->create();
        QCOMPARE(watch.ids.size(), 3);
        QVERIFY(m_main->internalWinId() != 0);

        // The host of the window the proxy knows answers now; the changes before are not replayed to it.
        if (state == QLatin1String("unnamed")) {
            host.command("send 1002 " + windowIds(7, 71).toHex());
            QTRY_VERIFY(proxy->isHostConnected());
        } else {
            connectHost(host, 71);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(receivedBeforeFence(host).join('\n'), QByteArray());

        // And the next change reaches it.
        m_main->destroy();
        m_main->create();
        qint64 id = 0;
        const QList<QByteArray> lines = receivedBeforeFence(host);
        QCOMPARE(lines.size(), 2);
        QVERIFY(readWindowChanged(lines.last(), &id));
        QCOMPARE(id, qint64(m_main->internalWinId()));
    }

    void quitTellsHost_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("tray exit") << "exit" << true << QStringList();
        QTest::newRow("close, quit remembered") << "close" << true << QStringList();
        QTest::newRow("change user, yes")
            << "changeUser" << true << QStringList { "Sign out and sign in as another user?" };
        QTest::newRow("change user, no") << "changeUser" << false
                                         << QStringList { "Sign out and sign in as another user?" };
    }

    void quitTellsHost()
    {
        QFETCH(QString, road);
        QFETCH(bool, quits);
        QFETCH(QStringList, boxes);
        // A box's owner needs a native window: made now, its id is not among what the host is told below.
        m_main->winId();
        HostMessagePeerProcess host;
        connectHost(host, 4343);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy quitting(m_main, &mainframe::quitting);
        Answerer answer(quits);

        if (road == QLatin1String("exit")) {
            m_main->open_exit();
        } else if (road == QLatin1String("close")) {
            clientApp()->setExitRemembered(true);
            clientApp()->setExitOption(uint8_t(exittipWidget::kQuit));
            QVERIFY(m_main->close());
        } else {
            m_main->open_changeusr();
        }

        QCOMPARE(answer.texts, boxes);
        QCOMPARE(answer.tips, 0);
        QCOMPARE(quitting.count(), quits ? 1 : 0);
        const QByteArray told = quits ? recvLine(IPS_CLOSEFLASH_WINDOW, quitPayload()) : QByteArray();
        QCOMPARE(receivedBeforeFence(host).join('\n'), told);
    }

    // Quitting with no host connected only quits.
    void quitWithoutHost()
    {
        QSignalSpy quitting(m_main, &mainframe::quitting);
        m_main->open_exit();
        QCOMPARE(quitting.count(), 1);
        QVERIFY(mainLog().contains(QStringLiteral("gameplayProxy::closeProxyWnd, processsize=0.")));
    }

private:
    // Opens the room view's channel, starts the host as a child and lets it name its message window, the way
    // the host program does once it runs.
    void connectHost(HostMessagePeerProcess &host, qint64 messageWindow)
    {
        gameplayProxy *proxy = m_main->roomView()->getProxy();
        QVERIFY(proxy->openChannel());
        const QString window = QString::number(messageWindow);
        QVERIFY(host.start(proxy->channelName(), { QStringLiteral("--window"), window }));
        host.command("send 1002 " + windowIds(7, messageWindow).toHex());
        QTRY_VERIFY_WITH_TIMEOUT(proxy->isHostConnected(), kWait);
        QCOMPARE(proxy->hostMessageWindowId(), quint64(messageWindow));
    }

    // Every message the host received since the last fence, up to a new one sent now.
    QList<QByteArray> receivedBeforeFence(HostMessagePeerProcess &host)
    {
        m_main->roomView()->getProxy()->send_ipcmsg(IPS_SHOW_MINIMUM, kFence);
        const QByteArray fence = recvLine(IPS_SHOW_MINIMUM, kFence);
        QList<QByteArray> lines;
        for (;;) {
            const QByteArray line = host.waitForLine("RECV");
            if (line.isEmpty()) {
                lines.append("no fence");
                break;
            }
            if (line == fence)
                break;
            lines.append(line);
        }
        return lines;
    }

    // A quit asked of the application makes every later nested event loop return at once; a short run of the
    // application's own loop ends that state, as the program's end would.
    static void endQuit()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    QTemporaryDir m_appDir;
    NativeMainframe *m_main = nullptr;
};

HALVI_SHELL_TEST_MAIN(tst_mainframeHost)
#include "tst_mainframeHost.moc"
