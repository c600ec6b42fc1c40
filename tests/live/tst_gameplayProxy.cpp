#include "support/MainLog.h"
#include "support/TestMain.h"

#include "app/CLogManager.h"
#include "live/gameplayProxy.h"
#include "platform/HostMessageClient.h"
#include "platform/HostMessageTypes.h"
#include "tests/platform/HostMessagePeerProcess.h"

#include "engine/include/CustomEvents.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The payload of IPM_SEND_HWND and IPM_HWND_CHANGED: the Flash window id, then the message window id.
QByteArray windowIds(qint64 flashWindow, qint64 messageWindow)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(kHostMessageStreamVersion);
    stream << flashWindow << messageWindow;
    return payload;
}

// Hands the proxy exactly one host-message event, as the event loop would.
void deliverOneEvent(gameplayProxy &proxy, QEvent::Type type = EVENT_HOST_MESSAGE)
{
    QEvent event(type);
    QCoreApplication::sendEvent(&proxy, &event);
}

using halvi::test::mainLog;

} // namespace

class tst_gameplayProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(HostMessagePeerProcess::program()));
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
    }
    void cleanupTestCase() { CLogManager::SetApplicationDir(QString()); }

    void messagesBeforeSetUpAreDropped()
    {
        gameplayProxy proxy;
        QVERIFY(!proxy.isSetUp());
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(1, 2));
        QCOMPARE(proxy.pendingIpcMsgCount(), 0);
        QCoreApplication::processEvents();
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 0u);
    }

    void eachEventHandlesOneMessageInOrder()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        QVERIFY(proxy.isSetUp());
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(1, 11));
        proxy.appendIpcMsg(IPM_NET_SPEED_TEST, QByteArray());
        proxy.appendIpcMsg(IPM_HWND_CHANGED, windowIds(2, 22));
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(3, 33));
        QCOMPARE(proxy.pendingIpcMsgCount(), 4);

        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 11u);
        QCOMPARE(proxy.pendingIpcMsgCount(), 3);
        // Other event types take nothing from the queue.
        deliverOneEvent(proxy, EVENT_IMAGE_DATA);
        QCOMPARE(proxy.pendingIpcMsgCount(), 3);
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 11u);
        QCOMPARE(proxy.pendingIpcMsgCount(), 2);
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 22u);
        QCOMPARE(proxy.pendingIpcMsgCount(), 1);

        // The posted events handle the rest; the surplus ones find the queue empty and do nothing.
        QTRY_COMPARE(proxy.pendingIpcMsgCount(), 0);
        QCOMPARE(proxy.hostMessageWindowId(), 33u);
        QCoreApplication::processEvents();
        QCOMPARE(proxy.hostMessageWindowId(), 33u);
    }

    // A message too short for its fields reads the missing ones as zero.
    void shortWindowMessageReadsAsZero()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        proxy.appendIpcMsg(IPM_SEND_HWND, windowIds(1, 44));
        proxy.appendIpcMsg(IPM_HWND_CHANGED, windowIds(5, 6).left(12));
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 44u);
        deliverOneEvent(proxy);
        QCOMPARE(proxy.hostMessageWindowId(), 0u);
    }

    void closeTellsTheConnectedHostToQuit()
    {
        gameplayProxy proxy;
        QVERIFY(proxy.openChannel());
        HostMessagePeerProcess host;
        QVERIFY(host.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("4242") }));
        host.command("send 1002 " + windowIds(7, 4242).toHex());
        QTRY_VERIFY(proxy.isHostConnected());
        QCOMPARE(proxy.hostMessageWindowId(), 4242u);

        proxy.errortimes = 4;
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
        // "quit" as a QDataStream literal: its length with the closing zero, then the bytes and the zero.
        QCOMPARE(host.waitForLine("RECV"), QByteArray("RECV 6 000000057175697400"));

        const QString log = mainLog();
        QVERIFY(log.contains(QStringLiteral("gameplayProxyPrivate::invokeMethod, type=1002.")));
        QVERIFY(log.contains(QStringLiteral("gameplayProxy::closeProxyWnd, processsize=1.")));
        QVERIFY(log.contains(QStringLiteral("gameplayProxy::send_ipcmsg, type=6.")));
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

        // A host that is connected but has not yet named its message window is not told either.
        QVERIFY(proxy.openChannel());
        HostMessagePeerProcess host;
        QVERIFY(host.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("51") }));
        proxy.errortimes = 2;
        proxy.closeProxyWnd();
        QCOMPARE(proxy.errortimes, 0u);
        host.command("send 1002 " + windowIds(7, 51).toHex());
        QTRY_VERIFY(proxy.isHostConnected());
        proxy.send_ipcmsg(IPS_SHOW_MINIMUM, "m");
        QCOMPARE(host.waitForLine("RECV"), "RECV 9 " + QByteArray("m").toHex());
    }

    void sendWithNothingConnectedIsHarmless()
    {
        gameplayProxy proxy;
        proxy.send_ipcmsg(IPS_CLIENTWIND_CHANGED, windowIds(0, 1));
        QVERIFY(proxy.openChannel());
        proxy.send_ipcmsg(IPS_CLIENTWIND_CHANGED, windowIds(0, 1));
        QVERIFY(!proxy.isHostConnected());

        // The host named its window, then went away: the window id is known, the endpoint is not.
        {
            HostMessagePeerProcess host;
            QVERIFY(host.start(proxy.channelName(), { QStringLiteral("--window"), QStringLiteral("61") }));
            host.command("send 1002 " + windowIds(7, 61).toHex());
            QTRY_VERIFY(proxy.isHostConnected());
            host.command("quit");
            QVERIFY(host.waitForExit());
        }
        QTRY_VERIFY(!proxy.isHostConnected());
        QCOMPARE(proxy.hostMessageWindowId(), 61u);
        proxy.send_ipcmsg(IPS_CLIENTWIND_CHANGED, windowIds(0, 1));
        proxy.closeProxyWnd();
    }

private:
    QTemporaryDir m_appDir;
};

HALVI_TEST_MAIN(tst_gameplayProxy)
#include "tst_gameplayProxy.moc"
