#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/TestClock.h"

#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "live/gameplayProxy.h"
#include "live/onLiveVideoNetWorkSpeedTest.h"
#include "platform/CrashHandler.h"
#include "platform/HostMessageClient.h"
#include "platform/HostMessageTypes.h"
#include "platform/NativeWindows.h"
#include "tests/platform/HostMessagePeerProcess.h"

#include "engine/include/CustomEvents.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <csignal>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using halvi::test::EngineFixture;
using halvi::test::mainLog;

// The small test world with gate addresses, so the connection record has them.
QString gateWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "gate": {"hosts": ["127.0.0.1", "10.0.0.2"], "ports": [9101, 9102]},
        "videoPort": 9311,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "zones": [{"zoneId": 1, "serverId": 11, "name": "Lobby",
                   "groups": [{"groupId": 1, "name": "Stage", "default": true}]}]
    })");
}

QByteArray windowIds(qint64 flashWindow, qint64 messageWindow)
{
    return HostMessage::encodeWindowIds({ flashWindow, messageWindow });
}

QByteArray heartBeat(quint32 flashId, quint64 window)
{
    return HostMessage::encodeHeartBeat({ qint32(flashId), qint64(window) });
}

// Hands the proxy exactly one host-message event, as the event loop would.
void deliverOneEvent(gameplayProxy &proxy, QEvent::Type type = EVENT_HOST_MESSAGE)
{
    QEvent event(type);
    QCoreApplication::sendEvent(&proxy, &event);
}

// Queues the message and handles it at once.
void handle(gameplayProxy &proxy, uint type, const QByteArray &payload)
{
    proxy.appendIpcMsg(type, payload);
    deliverOneEvent(proxy);
}

void watchdogTick(gameplayProxy &proxy)
{
    QTimerEvent tick(proxy.heartBeatTimerId());
    QCoreApplication::sendEvent(&proxy, &tick);
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

QList<NativeWindows::Call> geometryCalls()
{
    QList<NativeWindows::Call> calls;
    for (const NativeWindows::Call &call : NativeWindows::recordedCalls()) {
        if (call.what == QLatin1String("geometry"))
            calls.append(call);
    }
    return calls;
}

// The main window, the room view in it and the video pane, as the room lays them out for the proxy.
struct Windows
{
    QWidget main;
    QWidget *room = new QWidget(&main);
    QWidget *pane = new QWidget(room);
    Windows()
    {
        main.resize(640, 480);
        room->setGeometry(0, 0, 640, 480);
        pane->setGeometry(80, 60, 480, 360);
    }
};

} // namespace

class tst_gameplayProxy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_hostLog;

    // The stand-in host under the host program's name, started by the proxy itself.
    QString hostProgram() const { return m_dir.filePath(QStringLiteral("HalviLive")); }

    void attach(gameplayProxy &proxy, Windows &windows)
    {
        proxy.setRoomWidget(windows.room);
        proxy.setProxyView(windows.pane);
        proxy.setHostProgram(hostProgram());
        connect(&proxy, &gameplayProxy::get_zoneid, this, [] { return 1u; });
        connect(&proxy, &gameplayProxy::get_groupid, this, [] { return qulonglong(1); });
    }

    // The lines the stand-in hosts appended, each "<pid> <what> ...".
    QStringList hostLines() const
    {
        QFile file(m_hostLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList hostLines(const QString &what) const
    {
        QStringList lines;
        for (const QString &line : hostLines()) {
            if (line.section(QLatin1Char(' '), 1, 1) == what)
                lines.append(line);
        }
        return lines;
    }
    // The peer sends the message through its own connection; true once the proxy has handled it.
    static bool sendThrough(gameplayProxy &proxy, HostMessagePeerProcess &peer, uint type, const QByteArray &payload)
    {
        const QString handled = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=%1.").arg(type);
        const int before = mainLog().count(handled);
        peer.command("send " + QByteArray::number(type) + ' ' + payload.toHex());
        return QTest::qWaitFor(
            [&] { return mainLog().count(handled) > before && proxy.pendingIpcMsgCount() == 0; }, 10000);
    }
    static bool beat(gameplayProxy &proxy, HostMessagePeerProcess &peer, quint32 flashId, quint64 window)
    {
        return sendThrough(proxy, peer, IPM_HEART_BEAT, heartBeat(flashId, window));
    }
    static bool announce(gameplayProxy &proxy, HostMessagePeerProcess &peer, qint64 flashWindow, qint64 messageWindow)
    {
        return sendThrough(proxy, peer, IPM_SEND_HWND, windowIds(flashWindow, messageWindow));
    }

    // Waits for a host to have sent IPM_SEND_HWND and for the proxy to have handled it.
    bool waitForHost(gameplayProxy &proxy)
    {
        return QTest::qWaitFor([&] { return proxy.isHostConnected() && proxy.pendingIpcMsgCount() == 0; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(HostMessagePeerProcess::program()));
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::link(HostMessagePeerProcess::program(), hostProgram()));
        m_hostLog = m_dir.filePath(QStringLiteral("hosts.log"));
        CLogManager::SetApplicationDir(m_dir.path());
        QVERIFY(CLogManager::Init(QString()));
        qputenv("HALVI_PEER_LOG", m_hostLog.toUtf8());
        QVERIFY(EngineFixture::signedIn(gateWorld()));
    }

    void init()
    {
        QFile::remove(m_hostLog);
        qunsetenv("HALVI_PEER_BEAT");
        qunsetenv("HALVI_PEER_CONNECT");
        NativeWindows::clearRecordedCalls();
        EngineFixture::engine()->clearCallLog();
    }

    void cleanup() { halvi::test::closeBoxes(); }
    void cleanupTestCase() { CLogManager::SetApplicationDir(QString()); }

    void messagesBeforeSetUpAreDropped()
    {
        gameplayProxy proxy;
        QVERIFY(!proxy.isSetUp());
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(1, 2));
        QCOMPARE(proxy.pendingIpcMsgCount(), 0);
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 0u);
    }

    void eachEventHandlesOneMessageInOrder()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(1, 11));
        proxy.appendIpcMsg(IPM_HWND_CHANGED, windowIds(2, 22));
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(3, 33));
        QCOMPARE(proxy.pendingIpcMsgCount(), 3);

        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 11u);
        // Other event types take nothing from the queue.
        deliverOneEvent(proxy, EVENT_IMAGE_DATA);
        QCOMPARE(proxy.pendingIpcMsgCount(), 2);
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 22u);
        // The posted events handle the rest; the surplus ones find the queue empty and do nothing.
        QTRY_COMPARE(proxy.pendingIpcMsgCount(), 0);
        QCOMPARE(proxy.hostMessageWindowId(), 33u);
    }

    // A payload that does not decode is logged and dropped: the ids stay, nothing is fitted.
    void undecodablePayloadsAreDropped_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("short window ids") << uint(IPM_SEND_HWND) << windowIds(5, 6).left(12);
        QTest::newRow("short window change") << uint(IPM_HWND_CHANGED) << windowIds(5, 6).left(12);
        QTest::newRow("long window ids") << uint(IPM_SEND_HWND) << windowIds(5, 6) + "x";
        QTest::newRow("full screen not a bool") << uint(IPM_FULLSCREEN) << QByteArray("\x02", 1);
        QTest::newRow("heartbeat without its text") << uint(IPM_HEART_BEAT) << heartBeat(99, 5).left(12);
    }
    void undecodablePayloadsAreDropped()
    {
        QFETCH(uint, type);
        QFETCH(QByteArray, payload);
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        QVERIFY(proxy.openChannel());
        handle(proxy, IPM_SEND_HWND, windowIds(0x51, 0x52));
        NativeWindows::clearRecordedCalls();
        const quint32 newest = gameplayProxy::newestFlashId();
        handle(proxy, type, payload);
        QCOMPARE(proxy.flashWindowId(), 0x51u);
        QCOMPARE(proxy.hostMessageWindowId(), 0x52u);
        QCOMPARE(gameplayProxy::newestFlashId(), newest);
        QVERIFY(geometryCalls().isEmpty());
        QVERIFY(mainLog().contains(QStringLiteral("dropped type=%1 of %2 bytes.").arg(type).arg(payload.size())));
    }

    // The host's window is fitted to the pane by its id; the same ids again, or a pane without size, fit nothing.
    void fittingFollowsThePane()
    {
        Windows windows;
        // A hidden widget gets its resize events only when shown.
        windows.main.show();
        gameplayProxy proxy;
        attach(proxy, windows);
        QVERIFY(proxy.openChannel());
        handle(proxy, IPM_SEND_HWND, windowIds(0x61, 0x62));
        QCOMPARE(geometryCalls().size(), 1);
        QCOMPARE(geometryCalls().at(0).window, quint64(0x61));
        QCOMPARE(geometryCalls().at(0).rect, QRect(0, 0, 480, 360));

        NativeWindows::clearRecordedCalls();
        handle(proxy, IPM_HWND_CHANGED, windowIds(0x61, 0x62));
        QVERIFY(geometryCalls().isEmpty());
        handle(proxy, IPM_HWND_CHANGED, windowIds(0x63, 0x62));
        QCOMPARE(geometryCalls().size(), 1);
        QCOMPARE(geometryCalls().at(0).window, quint64(0x63));

        // The pane's own moves and sizes, and the main window's, fit again.
        NativeWindows::clearRecordedCalls();
        windows.pane->resize(400, 300);
        QCOMPARE(geometryCalls().size(), 1);
        QCOMPARE(geometryCalls().at(0).rect, QRect(0, 0, 400, 300));
        windows.main.move(20, 20);
        windows.main.resize(700, 500);
        QVERIFY(geometryCalls().size() >= 2);

        NativeWindows::clearRecordedCalls();
        windows.pane->resize(0, 0);
        handle(proxy, IPM_HWND_CHANGED, windowIds(0x64, 0x62));
        QVERIFY(geometryCalls().isEmpty());

        // Leaving full screen: the window style of an embedded window, then one pixel more and the exact size.
        windows.pane->resize(320, 240);
        NativeWindows::clearRecordedCalls();
        handle(proxy, IPM_FULLSCREEN, HostMessage::encodeBool(false));
        QCOMPARE(NativeWindows::style(0x64), 0x96000000u);
        const QList<NativeWindows::Call> calls = geometryCalls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).rect, QRect(0, 0, 321, 241));
        QCOMPARE(calls.at(1).rect, QRect(0, 0, 320, 240));

        // A window that is gone is not fitted.
        NativeWindows::setWindowGone(0x64, true);
        NativeWindows::clearRecordedCalls();
        windows.pane->resize(200, 100);
        QVERIFY(geometryCalls().isEmpty());
        NativeWindows::setWindowGone(0x64, false);
    }

    void fullScreenHidesAndRestoresTheMainWindow()
    {
        Windows windows;
        windows.main.show();
        gameplayProxy proxy;
        attach(proxy, windows);
        QVERIFY(proxy.openChannel());
        handle(proxy, IPM_FULLSCREEN, HostMessage::encodeBool(true));
        QVERIFY(!windows.main.isVisible());
        handle(proxy, IPM_FULLSCREEN, HostMessage::encodeBool(false));
        QVERIFY(windows.main.isVisible());
    }

    // Back from full screen, the main window gives the keyboard back to the widget of it that had it (the chat
    // box): the window itself holding it, the keys typed next would be lost. A widget of the window that took the
    // keyboard meanwhile keeps it; a widget that is gone leaves it to the window.
    void fullScreenGivesTheKeysBack_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("keys");
        QTest::newRow("nothing") << "nothing"
                                 << "box";
        QTest::newRow("another widget took the keyboard") << "other"
                                                          << "other";
        QTest::newRow("the box went") << "gone"
                                      << "window";
    }

    void fullScreenGivesTheKeysBack()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, keys);
        Windows windows;
        QPointer<QLineEdit> box = new QLineEdit(windows.room);
        auto *other = new QLineEdit(windows.room);
        windows.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), box.data());
        gameplayProxy proxy;
        attach(proxy, windows);
        QVERIFY(proxy.openChannel());

        handle(proxy, IPM_FULLSCREEN, HostMessage::encodeBool(true));
        QVERIFY(!windows.main.isVisible());
        // The host's full-screen window has the keyboard.
        QWidget fullScreen;
        fullScreen.show();
        fullScreen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fullScreen));
        if (meanwhile == QLatin1String("other"))
            other->setFocus();
        else if (meanwhile == QLatin1String("gone"))
            delete box;
        fullScreen.hide();
        handle(proxy, IPM_FULLSCREEN, HostMessage::encodeBool(false));
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        QWidget *expected = keys == QLatin1String("box") ? box.data()
            : keys == QLatin1String("other")             ? static_cast<QWidget *>(other)
                                                         : &windows.main;
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }

    // A host that ends while another window is active brings the main window forward with its keyboard where it
    // was.
    void hostEndKeepsTheKeysWhereTheyWere()
    {
        Windows windows;
        auto *box = new QLineEdit(windows.room);
        windows.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        box->setFocus();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!windows.main.isActiveWindow());
        proxy.closeProxyWnd();
        QTRY_COMPARE(proxy.hostCount(), 0);
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        QTRY_COMPARE(QApplication::focusWidget(), box);
    }

    // The host's arguments in their order; every start takes the next flash id, a missing program too, which
    // shows its box and starts nothing.
    void startsHostWithItsArguments()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        const quint32 first = gameplayProxy::startCounter() + 1;
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_COMPARE(hostLines(QStringLiteral("START")).size(), 1);
        const QStringList arguments
            = hostLines(QStringLiteral("START")).at(0).section(QLatin1Char(' '), 3).split(QLatin1Char('\t'));
        const QStringList expected { hostProgram(), QStringLiteral("hwnd=%1").arg(windows.main.winId()),
            QStringLiteral("flashparentwnd=%1").arg(windows.pane->winId()), QStringLiteral("userid=10001"),
            QStringLiteral("zid=1"), QStringLiteral("gid=1"),
            QStringLiteral("logdir=%1").arg(CLogManager::GetLogPath(false)), QStringLiteral("testflash=0"),
            QStringLiteral("videoport=9311"), QStringLiteral("flashid=%1").arg(first) };
        QCOMPARE(arguments, expected);
        QCOMPARE(proxy.hostCount(), 1);
        QVERIFY(windows.pane->testAttribute(Qt::WA_NativeWindow));

        proxy.setHostProgram(m_dir.filePath(QStringLiteral("missing")));
        proxy.creatProxyWnd();
        tipsWidget *box = halvi::test::waitForBox();
        QVERIFY(box);
        QCOMPARE(halvi::test::boxText(box), GetString(QStringLiteral("IDS_PROGRAM_NOCOMPLETED")));
        QCOMPARE(gameplayProxy::startCounter(), first + 1);
        QCOMPARE(proxy.hostCount(), 1);
        QCOMPARE(proxy.errortimes, 0u);
        QVERIFY(!proxy.isRestartPending());

        proxy.setHostProgram(hostProgram());
        proxy.creatProxyWnd();
        QTRY_COMPARE(hostLines(QStringLiteral("START")).size(), 2);
        QVERIFY(hostLines(QStringLiteral("START")).at(1).contains(QStringLiteral("flashid=%1").arg(first + 2)));
    }

    // IPS_INIT carries the gate addresses, the cookie, the account and the group's name; the cookie never reaches
    // the log.
    void initFeedsTheHost()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_COMPARE(hostLines(QStringLiteral("RECV")).size(), 1);
        const QStringList words = hostLines(QStringLiteral("RECV")).at(0).split(QLatin1Char(' '));
        QCOMPARE(words.value(2), QStringLiteral("4"));
        HostMessage::Init init;
        QVERIFY(HostMessage::decodeInit(QByteArray::fromHex(words.value(3).toLatin1()), &init));
        QCOMPARE(init.gate1, QStringLiteral("127.0.0.1:9101"));
        QCOMPARE(init.gate2, QStringLiteral("10.0.0.2:9102"));
        QCOMPARE(init.cookie.size(), 32);
        QVERIFY(init.cookieVersion != 0);
        QCOMPARE(init.accountName, QStringLiteral("demo"));
        QCOMPARE(init.groupName, QStringLiteral("Stage"));
        QVERIFY(!mainLog().contains(QString::fromLatin1(init.cookie)));
        // The window is fitted as soon as it is named.
        QCOMPARE(geometryCalls().size(), 1);
        QCOMPARE(geometryCalls().at(0).rect, QRect(0, 0, 480, 360));
    }

    void initNeedsACookieThatFitsItsField_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("fills the field") << 512 << true;
        QTest::newRow("overruns the field") << 600 << false;
    }

    // A record whose cookie overruns its field makes no IPS_INIT; either way the cookie never reaches the log.
    void initNeedsACookieThatFitsItsField()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        // The next session gets a fresh cookie of the usual size again.
        const auto freshSession = qScopeGuard([] { QVERIFY(EngineFixture::signedIn(gateWorld())); });
        const QByteArray cookie = QByteArray("k7Qz").repeated(length / 4);
        QVERIFY(EngineFixture::engine()->setSessionCookie(cookie));
        const QString refused = QStringLiteral("the cookie is longer than its field");
        const int refusedBefore = mainLog().count(refused);

        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        if (sent) {
            QTRY_COMPARE(hostLines(QStringLiteral("RECV")).size(), 1);
            const QStringList words = hostLines(QStringLiteral("RECV")).at(0).split(QLatin1Char(' '));
            QCOMPARE(words.value(2), QStringLiteral("4"));
            HostMessage::Init init;
            QVERIFY(HostMessage::decodeInit(QByteArray::fromHex(words.value(3).toLatin1()), &init));
            QCOMPARE(init.cookie, cookie);
            QCOMPARE(init.gate1, QStringLiteral("127.0.0.1:9101"));
            QCOMPARE(init.groupName, QStringLiteral("Stage"));
        } else {
            QTRY_COMPARE(mainLog().count(refused), refusedBefore + 1);
            // A message already on its way would have reached the host by now.
            QTest::qWait(300);
            QVERIFY(hostLines(QStringLiteral("RECV")).isEmpty());
        }
        QVERIFY(!mainLog().contains(QString::fromLatin1(cookie.left(64))));
    }

    // A play-state code set before the video connects reaches the engine once, at the connection, followed by 15
    // and 14 and the connection report; later codes go straight on.
    void playStateWaitsForTheConnection()
    {
        Windows windows;
        halvi::test::TestClock clock;
        clock.setTicks(1000);
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.appendOpertCode(10001, 1, 2);
        proxy.appendOpertCode(10001, 1, 3);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QVERIFY(EngineFixture::calls(QStringLiteral("appendOpertCode")).isEmpty());
        clock.advance(500);
        handle(proxy, IPM_VIDEO_CONNECTED, HostMessage::encodeLiteral(HostMessage::kVideoConnected));
        QVERIFY(proxy.isVideoConnected());
        QCOMPARE(EngineFixture::calls(QStringLiteral("appendOpertCode")),
            QStringList({ QStringLiteral("(10001, 1, 3)"), QStringLiteral("(10001, 15, 0)"),
                QStringLiteral("(10001, 14, 0)") }));
        QCOMPARE(EngineFixture::calls(QStringLiteral("reportEvent")),
            QStringList { QStringLiteral("(13, 1000, 1000, 1500)") });
        handle(proxy, IPM_VIDEO_CONNECTED, HostMessage::encodeLiteral(HostMessage::kVideoConnected));
        QCOMPARE(EngineFixture::calls(QStringLiteral("reportEvent")).size(), 1);
        proxy.appendOpertCode(10001, 1, 4);
        QCOMPARE(EngineFixture::calls(QStringLiteral("appendOpertCode")).last(), QStringLiteral("(10001, 1, 4)"));
        // Closing ends the connection: codes wait again.
        proxy.closeProxyWnd();
        QVERIFY(!proxy.isVideoConnected());
        proxy.appendOpertCode(10001, 1, 0);
        QCOMPARE(EngineFixture::calls(QStringLiteral("appendOpertCode")).size(), 7);
    }

    // A silent host dies at the second watchdog tick; one heartbeat between two ticks saves it. The killed host
    // counts as a failure and a new one follows.
    void silentHostIsKilled()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.m_bNoRestart = false;
        qputenv("HALVI_PEER_BEAT", "once");
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_VERIFY(proxy.heartBeatTimerId() != 0);
        QTRY_COMPARE(proxy.aliveMark(), 255);
        const qint64 pid = proxy.hostProcessIds().value(0);

        watchdogTick(proxy);
        QCOMPARE(proxy.aliveMark(), 0);
        handle(proxy, IPM_HEART_BEAT, heartBeat(gameplayProxy::newestFlashId(), gameplayProxy::newestFlashWindow()));
        watchdogTick(proxy);
        QCOMPARE(proxy.hostCount(), 1);
        watchdogTick(proxy);
        QCOMPARE(proxy.hostCount(), 0);
        QVERIFY(mainLog().contains(QStringLiteral("gameplayProxy::terminateGameShowAndRenewProcess.")));
        QTRY_COMPARE(proxy.errortimes, 1u);
        QVERIFY(processGone(pid));
        QVERIFY(proxy.isRestartPending());
        // With nothing listed, a later tick only logs.
        watchdogTick(proxy);
        watchdogTick(proxy);
        QCOMPARE(proxy.errortimes, 1u);
    }

    // Six failures in a row each start a new host; the seventh gives up. Closing in between forgets the count.
    void restartsUpToTheLimit()
    {
        Windows windows;
        halvi::test::TestClock clock;
        clock.setSpeedUp(100);
        const QString failing = m_dir.filePath(QStringLiteral("failing"));
        QFile script(failing);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 1\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.setHostProgram(failing);
        proxy.m_bNoRestart = false;
        QSignalSpy captions(&proxy, &gameplayProxy::process_vimolive_start_fail);
        const quint32 first = gameplayProxy::startCounter() + 1;
        proxy.creatProxyWnd();
        QTRY_COMPARE_WITH_TIMEOUT(proxy.errortimes, 7u, 20000);
        QTest::qWait(100);
        QCOMPARE(proxy.errortimes, 7u);
        QCOMPARE(gameplayProxy::startCounter(), first + 6);
        QCOMPARE(captions.size(), 8);
        QCOMPARE(captions.at(6).at(0).toString(), QStringLiteral("正在加载..."));
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("直播崩溃了，请退出房间重进试试"));
        QVERIFY(!proxy.isRestartPending());
        QCOMPARE(proxy.hostCount(), 0);

        // Closed, the count starts over; from here restarts wait their real time.
        clock.setSpeedUp(1);
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
        captions.clear();
        proxy.creatProxyWnd();
        QTRY_COMPARE(proxy.errortimes, 1u);
        QCOMPARE(captions.size(), 1);
        QVERIFY(proxy.isRestartPending());
        // Closing also drops the restart that was waiting.
        proxy.closeProxyWnd();
        QVERIFY(!proxy.isRestartPending());

        // Without restarts the first failure gives up.
        proxy.m_bNoRestart = true;
        captions.clear();
        proxy.creatProxyWnd();
        QTRY_COMPARE(captions.size(), 2);
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("直播崩溃了，请退出房间重进试试"));
        QVERIFY(!proxy.isRestartPending());
    }

    // A program that cannot be started counts as one failure, is no clean exit and is restarted like a crash.
    void failedStartCountsOnce()
    {
        Windows windows;
        const QString unstartable = m_dir.filePath(QStringLiteral("unstartable"));
        QFile file(unstartable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.setHostProgram(unstartable);
        proxy.m_bNoRestart = false;
        proxy.creatProxyWnd();
        QTRY_COMPARE(proxy.errortimes, 1u);
        QTRY_VERIFY(proxy.heartBeatTimerId() != 0);
        QTest::qWait(50);
        QCOMPARE(proxy.errortimes, 1u);
        QCOMPARE(proxy.hostCount(), 0);
        QVERIFY(proxy.isRestartPending());
        proxy.closeProxyWnd();
    }

    // A host that connects its video and then dies, again and again, is restarted six times and the seventh death
    // gives up with the caption: a connected video does not forget the failures before it.
    void hostDyingAfterEachConnectionGivesUp()
    {
        Windows windows;
        halvi::test::TestClock clock;
        // Restarts after 300 ms; the hosts beat far more often than the watchdog looks.
        clock.setSpeedUp(10);
        qputenv("HALVI_PEER_CONNECT", "1");
        qputenv("HALVI_PEER_BEAT", "100");
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.m_bNoRestart = false;
        QSignalSpy captions(&proxy, &gameplayProxy::process_vimolive_start_fail);
        const QString connected
            = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=%1.").arg(IPM_VIDEO_CONNECTED);
        const QString gaveUp = QStringLiteral("gameplayProxy::countFailure, gave up, errortimes=%1.")
                                   .arg(gameplayProxy::kMaxRestarts + 1);
        const int gaveUpBefore = mainLog().count(gaveUp);
        const quint32 first = gameplayProxy::startCounter() + 1;
        int connections = mainLog().count(connected);
        qint64 dead = 0;
        proxy.creatProxyWnd();
        for (uint death = 1; death <= gameplayProxy::kMaxRestarts + 1; ++death) {
            QTRY_VERIFY_WITH_TIMEOUT(mainLog().count(connected) > connections && proxy.hostCount() == 1
                    && proxy.hostProcessIds().value(0) != dead,
                20000);
            connections = mainLog().count(connected);
            QVERIFY(proxy.isVideoConnected());
            dead = proxy.hostProcessIds().value(0);
            ::kill(pid_t(dead), SIGKILL);
            QTRY_COMPARE_WITH_TIMEOUT(proxy.errortimes, death, 20000);
        }
        QTRY_COMPARE(proxy.hostCount(), 0);
        QCOMPARE(gameplayProxy::startCounter(), first + gameplayProxy::kMaxRestarts);
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("直播崩溃了，请退出房间重进试试"));
        // The log says so too, once: the restart benchmark waits for this line.
        QCOMPARE(mainLog().count(gaveUp), gaveUpBefore + 1);
        QVERIFY(!proxy.isRestartPending());
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
    }

    // A clean exit of the last host stops the watchdog and clears the count; with another host listed it runs on.
    void cleanExitOfTheLastHostStopsTheWatchdog()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        proxy.creatProxyWnd();
        QTRY_COMPARE(hostLines(QStringLiteral("START")).size(), 2);
        QTRY_VERIFY(proxy.heartBeatTimerId() != 0);
        QTRY_COMPARE(hostLines(QStringLiteral("RECV")).size(), 2);
        const QList<qint64> pids = proxy.hostProcessIds();
        QCOMPARE(pids.size(), 2);

        // "quit" goes to the host that named its window last; the other stays, and so does the watchdog.
        proxy.closeProxyWnd();
        QTRY_COMPARE(proxy.hostCount(), 1);
        QVERIFY(proxy.heartBeatTimerId() != 0);
        // The remaining host named again through its own connection, it is the one told next; its clean exit is
        // the last one.
        const qint64 remaining = proxy.hostProcessIds().at(0);
        const QString renamed = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=%1.").arg(IPM_HWND_CHANGED);
        const int before = mainLog().count(renamed);
        ::kill(pid_t(remaining), SIGUSR1);
        QTRY_VERIFY(mainLog().count(renamed) > before && proxy.pendingIpcMsgCount() == 0);
        QCOMPARE(proxy.hostMessageWindowId(), quint64(remaining * 4 + 1));
        proxy.errortimes = 2;
        proxy.closeProxyWnd();
        proxy.errortimes = 2;
        QTRY_COMPARE(proxy.hostCount(), 0);
        QCOMPARE(proxy.heartBeatTimerId(), 0);
        QCOMPARE(proxy.errortimes, 0u);
        QCOMPARE(proxy.aliveMark(), 0);
        QVERIFY(processGone(pids.at(0)) && processGone(pids.at(1)));
    }

    // A host ended by a signal did not exit cleanly: the watchdog runs on.
    void signalEndIsNoCleanExit()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_VERIFY(proxy.heartBeatTimerId() != 0);
        ::kill(pid_t(proxy.hostProcessIds().at(0)), SIGTERM);
        QTRY_COMPARE(proxy.hostCount(), 0);
        QVERIFY(proxy.heartBeatTimerId() != 0);
        QTRY_COMPARE(proxy.errortimes, 1u);
    }

    // A host that ends by a fatal signal is named in the main log with the dump its crash handler wrote, as its note
    // in the log folder the client gave names it; a dump elsewhere is not vouched for, and a host that left no note
    // is named all the same.
    void aCrashedHostIsNamedWithItsDump_data()
    {
        QTest::addColumn<QString>("dumpFolder");
        QTest::addColumn<bool>("named");
        QTest::newRow("a dump in the log folder") << "log" << true;
        QTest::newRow("a dump outside the log folder") << "elsewhere" << false;
        QTest::newRow("no crash handler") << "" << false;
    }
    void aCrashedHostIsNamedWithItsDump()
    {
        QFETCH(QString, dumpFolder);
        QFETCH(bool, named);
        const QString logFolder = CLogManager::GetLogPath(false);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString folder = dumpFolder == QLatin1String("log") ? logFolder
            : dumpFolder.isEmpty()                                ? QString()
                                                                  : elsewhere.path();
        qputenv("HALVI_PEER_DUMP_FOLDER", folder.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("HALVI_PEER_DUMP_FOLDER"); });
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        const qint64 pid = proxy.hostProcessIds().value(0);
        // The stand-in installs its handler before it connects.
        ::kill(pid_t(pid), SIGSEGV);
        QTRY_COMPARE(proxy.hostCount(), 0);

        const QString ended
            = QStringLiteral("gameplayProxy: the live-video host (process %1) ended by signal %2 (%3); ")
                  .arg(pid)
                  .arg(SIGSEGV)
                  .arg(QString::fromLocal8Bit(::strsignal(SIGSEGV)));
        const QStringList dumps = QDir(folder).entryList({ QStringLiteral("crash-*.dmp") }, QDir::Files);
        if (!folder.isEmpty())
            QCOMPARE(dumps.size(), 1);
        const QString told = named ? ended + QStringLiteral("its crash dump is %1/%2.").arg(logFolder, dumps.value(0))
                                   : ended + QStringLiteral("it named no crash dump in %1.").arg(logFolder);
        QVERIFY2(mainLog().contains(told), qPrintable(mainLog().right(2000)));
        // The note is taken: it tells of one end only.
        QVERIFY(!QFileInfo::exists(CrashHandler::noteFor(logFolder, pid)));
        for (const QString &dump : dumps)
            QFile::remove(QDir(folder).filePath(dump));
    }

    void quitEndsTheHostCleanly()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_VERIFY(proxy.heartBeatTimerId() != 0);
        const qint64 pid = proxy.hostProcessIds().value(0);
        proxy.errortimes = 3;
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
        QTRY_COMPARE(proxy.hostCount(), 0);
        QCOMPARE(proxy.heartBeatTimerId(), 0);
        QCOMPARE(proxy.errortimes, 0u);
        QVERIFY(!proxy.isRestartPending());
        QVERIFY(processGone(pid));
        QVERIFY(hostLines(QStringLiteral("RECV")).last().endsWith(QStringLiteral(" 6 000000057175697400")));
        QVERIFY(mainLog().contains(QStringLiteral("gameplayProxy::normalizedExit, code=0, status=0, errortimes=0.")));
    }

    // What happens to the main window and the pane is passed on to a listed host.
    void windowEventsReachTheHost_data()
    {
        QTest::addColumn<bool>("onPane");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("expected");
        const QString on = QStringLiteral("01");
        const QString off = QStringLiteral("00");
        QTest::newRow("pane shown") << true << 0 << QStringList { "11 " + on, "10 " + on };
        QTest::newRow("pane hidden") << true << 1 << QStringList { "11 " + off, "10 " + off };
        QTest::newRow("main shown") << false << 0 << QStringList { "11 " + on, "10 " + on };
        QTest::newRow("main hidden") << false << 1 << QStringList { "11 " + off, "10 " + off };
        QTest::newRow("main minimised") << false << 2
                                        << QStringList { QStringLiteral("9 ")
                                               + HostMessage::encodeLiteral(HostMessage::kShowMinimum).toHex() };
        QTest::newRow("main normal") << false << 3 << QStringList { "11 " + on };
    }
    void windowEventsReachTheHost()
    {
        QFETCH(bool, onPane);
        QFETCH(int, action);
        QFETCH(QStringList, expected);
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        proxy.creatProxyWnd();
        QVERIFY(waitForHost(proxy));
        QTRY_COMPARE(hostLines(QStringLiteral("RECV")).size(), 1);
        QWidget *target = onPane ? windows.pane : &windows.main;
        QEvent::Type type = QEvent::Show;
        if (action == 1)
            type = QEvent::Hide;
        if (action >= 2) {
            // The state is changed quietly; the one event sent below is the change the proxy sees.
            windows.main.overrideWindowState(action == 2 ? Qt::WindowMinimized : Qt::WindowNoState);
            type = QEvent::WindowStateChange;
        }
        const int before = hostLines(QStringLiteral("RECV")).size();
        QEvent event(type);
        QCoreApplication::sendEvent(target, &event);
        const auto got = [&] {
            QStringList lines;
            for (const QString &line : hostLines(QStringLiteral("RECV")).mid(before))
                lines.append(line.section(QLatin1Char(' '), 2));
            return lines;
        };
        if (action < 2) {
            QTRY_COMPARE(got(), expected);
        } else {
            // A state change of a real window also hides or shows it; the state's own message is among them.
            QTRY_VERIFY(got().contains(expected.first()));
        }
    }

    // Without a listed host nothing is sent for window events; the room widget's own events are not watched.
    void windowEventsWithoutAHostSendNothing()
    {
        Windows windows;
        gameplayProxy proxy;
        attach(proxy, windows);
        QVERIFY(proxy.openChannel());
        HostMessagePeerProcess host;
        QVERIFY(host.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("81") }));
        host.command("send 1002 " + windowIds(7, 81).toHex());
        QTRY_VERIFY(proxy.isHostConnected());
        QEvent show(QEvent::Show);
        QCoreApplication::sendEvent(windows.pane, &show);
        proxy.send_ipcmsg(IPS_SHOW_MINIMUM, "m");
        // After the connection record, the next message the host gets is the direct one.
        QVERIFY(host.waitForLine("RECV").startsWith("RECV 4 "));
        QCOMPARE(host.waitForLine("RECV"), "RECV 9 " + QByteArray("m").toHex());
    }

    // The host's request for the speed test asks the window registry for it.
    void speedTestRequestOpensTheWindow()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        wndManager *windows = AudioApplication::instance()->getWndManager();
        int asked = 0;
        windows->showLiveSpeedTestWnd.setFactory([&asked]() -> onLiveVideoNetWorkSpeedTest * {
            ++asked;
            return nullptr;
        });
        handle(proxy, IPM_NET_SPEED_TEST, HostMessage::encodeText(QString::fromLatin1(HostMessage::kNetSpeedTest)));
        windows->showLiveSpeedTestWnd.setFactory({});
        QCOMPARE(asked, 1);
    }

    // The proxy's end closes the channel and kills and reaps the hosts still running.
    void destructionEndsTheHosts()
    {
        qint64 pid = 0;
        {
            Windows windows;
            gameplayProxy proxy;
            attach(proxy, windows);
            proxy.creatProxyWnd();
            QVERIFY(waitForHost(proxy));
            pid = proxy.hostProcessIds().value(0);
            QVERIFY(pid > 0);
        }
        QVERIFY(processGone(pid));
        QCOMPARE(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);
    }

    // Only the client's own children may talk to it; anyone else is cut off and written to the log.
    void strangersAreRefusedAndLogged()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        HostMessageClient stranger;
        QSignalSpy ended(&stranger, &HostMessageClient::disconnected);
        stranger.connectToServer(proxy.channelName());
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(mainLog().contains(QStringLiteral("refused a connection from process %1,").arg(::getpid())));
        QCOMPARE(proxy.pendingIpcMsgCount(), 0);
    }

    void closeWithoutAHostSendsNothing()
    {
        gameplayProxy proxy;
        proxy.errortimes = 3;
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
        QVERIFY(mainLog().contains(QStringLiteral("gameplayProxy::closeProxyWnd, processsize=0.")));
    }

    // Heartbeats (last, since they move the newest flash id of the run far ahead): a lower flash id is told to
    // quit through its own connection, a higher one is adopted and the older told to quit through its own.
    void heartbeatsSortOutStaleHosts()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        HostMessagePeerProcess older;
        HostMessagePeerProcess newer;
        QVERIFY(older.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("9001") }));
        QVERIFY(newer.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("9002") }));
        const quint32 base = gameplayProxy::newestFlashId() + 100;

        QVERIFY(beat(proxy, older, base + 10, 9001));
        QCOMPARE(gameplayProxy::newestFlashId(), base + 10);
        QCOMPARE(gameplayProxy::newestFlashWindow(), quint64(9001));
        QCOMPARE(proxy.aliveMark(), 255);

        watchdogTick(proxy);
        proxy.startHeartBeat();
        watchdogTick(proxy);
        QCOMPARE(proxy.aliveMark(), 0);
        QVERIFY(beat(proxy, newer, base + 5, 9002));
        QCOMPARE(newer.waitForLine("RECV"), QByteArray("RECV 6 000000057175697400"));
        QCOMPARE(gameplayProxy::newestFlashId(), base + 10);
        QCOMPARE(gameplayProxy::newestFlashWindow(), quint64(9001));
        QCOMPARE(proxy.aliveMark(), 0);

        QVERIFY(beat(proxy, newer, base + 20, 9002));
        QCOMPARE(older.waitForLine("RECV"), QByteArray("RECV 6 000000057175697400"));
        QCOMPARE(gameplayProxy::newestFlashId(), base + 20);
        QCOMPARE(gameplayProxy::newestFlashWindow(), quint64(9002));
        QCOMPARE(proxy.aliveMark(), 255);
        // The newest host heard nothing more.
        QVERIFY(newer.waitForLine("RECV", 300).isEmpty());
    }

    // A host that replaces a killed one may get the very same window ids from the X server: its heartbeats and
    // the room's leaving reach it, and it is never told to quit in place of the dead one.
    void replacingHostWithTheSameWindowsRunsOn()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        const quint32 base = gameplayProxy::newestFlashId() + 100;
        const QStringList window { QStringLiteral("--window"), QStringLiteral("9101") };
        {
            HostMessagePeerProcess killed;
            QVERIFY(killed.start(proxy.channelName(), window));
            QVERIFY(announce(proxy, killed, 9100, 9101));
            QVERIFY(beat(proxy, killed, base + 1, 9101));
            ::kill(pid_t(killed.processId()), SIGKILL);
            QVERIFY(killed.waitForExit());
            QTRY_VERIFY(!proxy.isHostConnected());
        }
        HostMessagePeerProcess replacing;
        QVERIFY(replacing.start(proxy.channelName(), window));
        QVERIFY(announce(proxy, replacing, 9100, 9101));
        QVERIFY(proxy.isHostConnected());
        QVERIFY(beat(proxy, replacing, base + 2, 9101));
        QVERIFY(beat(proxy, replacing, base + 2, 9101));
        QCOMPARE(gameplayProxy::newestFlashId(), base + 2);
        QVERIFY(!replacing.waitForAnyLine("RECV 6 ", 300));

        proxy.closeProxyWnd();
        QCOMPARE(replacing.waitForLine("RECV 6 "), QByteArray("RECV 6 000000057175697400"));
    }
};

HALVI_APP_TEST_MAIN(tst_gameplayProxy)
#include "tst_gameplayProxy.moc"
