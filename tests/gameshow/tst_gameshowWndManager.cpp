/*
 * Runs the host program's windows inside the test process, with HostTestChannel playing the client
 * at the other end. A test builds a Host, feeds it client messages through the message window or
 * movie calls through the flash logic, and then checks three records: messages the client
 * received, native window calls, and log lines. The log, the recorded calls and the marks for
 * vanished windows belong to the whole process, so tests clear or reset them. To show that
 * something was not sent, a test sends a heartbeat after it and waits for that to arrive.
 */
#include "HostTestChannel.h"

#include "gameshow/CGlobalHelper.h"
#include "gameshow/VideoViewWidget.h"
#include "gameshow/eventFilterObj.h"
#include "gameshow/gameVideoFlashLogic.h"
#include "gameshow/ipcHanderWnd.h"
#include "gameshow/wndManager.h"
#include "platform/HostMessageTypes.h"

#include "flash/FlashInvoke.h"
#include "platform/HostMessageClient.h"
#include "platform/NativeWindows.h"
#include "support/TestUserFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <memory>

using ShockwaveFlashObjects::FlashInvoke;

namespace {

// The client's window and the pane have different ids, so a recorded call shows which of the two
// it was made for.
constexpr quint64 kClientWindow = 0x400001;
constexpr quint64 kPaneWindow = 0x400007;

// Every Qt message of the program under test, as the log would get it.
QMutex g_logMutex;
// Use it only with g_logMutex held, since Qt calls the message handler on whichever thread logs.
QStringList g_log;

// Keeps the text alone and passes nothing on, so captured messages do not appear in the test's
// output.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(message);
}

// Joins the messages in the order they came, so positions found in the result can be compared to
// check which was logged first.
QString logText()
{
    QMutexLocker lock(&g_logMutex);
    return g_log.join(QLatin1Char('\n'));
}

void clearLog()
{
    QMutexLocker lock(&g_logMutex);
    g_log.clear();
}

// An announced length of -2 means the cookie's real size. The default cannot be -1, because a row
// sends exactly that as a bad length.
QByteArray initPayload(const QString &groupName, const QByteArray &cookie, qint32 announced = -2)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kHostMessageStreamVersion);
    out << QStringLiteral("10.0.0.1:8000") << QStringLiteral("10.0.0.2:8001") << qint64(3)
        << (announced == -2 ? qint32(cookie.size()) : announced);
    out.writeRawData(cookie.constData(), cookie.size());
    // The quote and the tag in the account name would break JSON or XML that took them over
    // unescaped.
    out << QStringLiteral("alice\"<b>") << groupName;
    return payload;
}

// The explicit length 21 covers 19 readable characters and two control bytes. The readable part is
// what the log is searched for, and the control bytes need Base64 to travel as text.
const QByteArray kCookie = QByteArray("S3cr3t-Cookie-Bytes\x01\x02", 21);

// One host program in the test process: its settings, its client channel and its windows.
struct Host
{
    // The settings, the channel's name in the environment and the empty call record must all be in
    // place before wndManager is made, because it connects and sets up its windows from its
    // constructor on.
    explicit Host(bool windowMode = false, quint64 clientWindow = kClientWindow)
    {
        settings.windowMode = windowMode;
        settings.clientWindow = clientWindow;
        // In window mode there is no pane to sit in, so the parent id is 0.
        settings.flashParentWindow = windowMode ? 0 : kPaneWindow;
        settings.startNumber = 7;
        // Both 32-bit halves are set, 1 above and 2 below, so a group id cut to 32 bits shows.
        settings.groupId = Q_UINT64_C(0x100000002);
        settings.groupName = QStringLiteral("from the command line");
        qputenv(wndManager::kChannelVariable, channel.name().toUtf8());
        // Cleared before the windows are made, not after, so that the set-up's own parent and
        // focus calls can still be checked.
        NativeWindows::clearRecordedCalls();
        windows = std::make_unique<wndManager>(settings);
        QTRY_VERIFY(channel.hasHost());
        // Waiting for the first message too means that a later channel.clear() really leaves the
        // set-up behind; otherwise the window ids could still arrive after it.
        QTRY_VERIFY(!channel.messages().isEmpty());
    }

    ipcHanderWnd *ipc() const { return windows->messageWindow(); }
    gameVideoFlashLogic *logic() const { return windows->flashLogic(); }
    VideoViewWidget *flash() const { return windows->flashWidget(); }

    // Hands one message to the message window and handles it at once.
    void deliver(quint32 type, const QByteArray &payload)
    {
        // Queueing a message also posts an event for it. The one sent below handles the message
        // first, and the posted one later finds the queue empty and does nothing.
        ipc()->appendIpcCall(type, payload);
        QEvent event(static_cast<QEvent::Type>(ipcHanderWnd::kIpcCallEvent));
        QCoreApplication::sendEvent(ipc(), &event);
    }

    // Sends a heartbeat and waits until it arrives: everything the host sent before it has arrived too.
    bool fence()
    {
        // Counts the beats already there, because earlier ones, from the timer or another fence,
        // prove nothing about what was sent since. The result is false if no new beat comes within
        // 5 s.
        const int beats = channel.payloadsOf(IPM_HEART_BEAT).size();
        windows->send_heartbeat();
        return QTest::qWaitFor([&] { return channel.payloadsOf(IPM_HEART_BEAT).size() > beats; }, 5000);
    }

    // The types the host sent, heartbeats left out.
    QList<quint32> sentTypes() const
    {
        // Beats come from a timer as well as from fence(), so their place among the other messages
        // is not fixed and exact comparisons would fail at random.
        QList<quint32> types;
        for (const auto &message : channel.messages()) {
            if (message.first != IPM_HEART_BEAT)
                types.append(message.first);
        }
        return types;
    }

    bool loadMovie()
    {
        return QTest::qWaitFor([this] { return flash()->isMovieLoaded(); }, 10000);
    }

    // Runs the script in the movie's page at once, without waiting for it to load; a test that
    // needs the page calls loadMovie() first.
    QVariant evaluate(const QString &script)
    {
        return flash()->movieView()->page()->mainFrame()->evaluateJavaScript(script);
    }

    // Members are destroyed in reverse order, so the windows go first, while the settings they
    // write to and the channel they use still exist. Keep windows last.
    HostTestChannel channel;
    CGlobalHelper settings;
    std::unique_ptr<wndManager> windows;
};

// All three values must match. With other left at 0, a parent call into the pane is not found,
// since 0 there stands for no parent.
bool recorded(const QString &what, quint64 window, quint64 other = 0)
{
    for (const NativeWindows::Call &call : NativeWindows::recordedCalls()) {
        if (call.what == what && call.window == window && call.other == other)
            return true;
    }
    return false;
}

// The arguments go in as ready XML, so a test picks the type itself, such as <true/> against a
// string that says true. The two-argument arg() fills both places in one pass, so a percent sign
// in the arguments is left alone.
QString invoke(const QString &name, const QString &argumentsXml)
{
    return QStringLiteral("<invoke name=\"%1\" returntype=\"xml\"><arguments>%2</arguments></invoke>")
        .arg(name, argumentsXml);
}

} // namespace

class tst_gameshowWndManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qInstallMessageHandler(captureMessage); }

    void init()
    {
        // Runs before each test and each data row. The mark for a vanished window outlives the
        // Host that was tested with it, and a later embedded host would quit at its first beat.
        clearLog();
        NativeWindows::setWindowGone(kClientWindow, false);
    }

    // The set-up announces the message window on the channel, then sends the two window ids first of all.
    void setUpSendsWindowIdsFirst()
    {
        Host host;
        const auto first = host.channel.messages().first();
        QCOMPARE(first.first, quint32(IPM_SEND_HWND));
        // Two ids of 64 bits each, the video window's first and the message window's second.
        QCOMPARE(first.second.size(), 16);
        HostMessage::WindowIds ids;
        QVERIFY(HostMessage::decodeWindowIds(first.second, &ids));
        QCOMPARE(quint64(ids.flashWindow), quint64(host.flash()->winId()));
        QCOMPARE(quint64(ids.messageWindow), quint64(host.ipc()->winId()));
        // The client can learn the message window from the channel itself or from the message, and
        // both must name the same one.
        QCOMPARE(host.channel.announcedWindowId(), quint64(ids.messageWindow));
        QVERIFY(ids.flashWindow != ids.messageWindow);

        QCOMPARE(host.windows->object(QStringLiteral("msg.run")), host.ipc());
        QCOMPARE(host.windows->object(QStringLiteral("play.view")), host.flash());
        QCOMPARE(host.flash()->objectName(), QStringLiteral("VideoViewWidget"));
        QVERIFY(host.flash()->isVisible());
        QVERIFY(!host.ipc()->isVisible());
        // The mask keeps the window type and the lowest hint bits, leaving out higher ones that Qt
        // may add. In the pane the value is 0x813, in full screen 0x811.
        QCOMPARE(int(host.flash()->windowFlags()) & 0xFFF, 0x813);
        QVERIFY(recorded(QStringLiteral("parent"), host.flash()->winId(), kPaneWindow));
        QVERIFY(recorded(QStringLiteral("focus"), kClientWindow));
        QCOMPARE(host.ipc()->m_clientWindow, kClientWindow);
        QCOMPARE(host.ipc()->m_groupInfo.groupId, Q_UINT64_C(0x100000002));
        const QString log = logText();
        QVERIFY(log.indexOf(QStringLiteral("Invok started")) < log.indexOf(QStringLiteral("msg_type:1002")));
        QVERIFY(log.indexOf(QStringLiteral("msg_type:1002")) < log.indexOf(QStringLiteral("invoke end")));
    }

    // Without a client the video is a top-level window of its own, 800 by 600, and is not put into
    // the pane.
    void windowModeWindow()
    {
        Host host(true, 0);
        QCOMPARE(host.flash()->size(), QSize(800, 600));
        QVERIFY(host.flash()->isWindow());
        QVERIFY(!recorded(QStringLiteral("parent"), host.flash()->winId(), kPaneWindow));
    }

    // A second entry into full screen takes the style kept at the first, whatever the window's style became since.
    void secondFullScreenReusesKeptStyle()
    {
        Host host;
        const quint64 flashWindow = host.flash()->winId();
        // The style in full screen differs by losing 0x40000000 and gaining 0x80000000, the rest
        // being kept: 0x56000000 becomes 0x96000000.
        NativeWindows::setStyle(flashWindow, 0x56000000);
        host.logic()->changeFullScreen(true);
        QVERIFY(gameVideoFlashLogic::isStyleKept());
        QCOMPARE(gameVideoFlashLogic::keptStyle(), 0x56000000u);
        QCOMPARE(NativeWindows::style(host.flash()->winId()), 0x96000000u);
        host.logic()->changeFullScreen(false);
        QCOMPARE(NativeWindows::style(host.flash()->winId()), 0x56000000u);

        // Worked out from this new style, full screen would give 0x90000000. The 0x96000000
        // expected below can only come from the style kept at the first entry.
        NativeWindows::setStyle(host.flash()->winId(), 0x10000000);
        host.logic()->changeFullScreen(true);
        QCOMPARE(NativeWindows::style(host.flash()->winId()), 0x96000000u);
        host.logic()->changeFullScreen(false);
    }

    void fullScreenLeavesThePaneAndComesBack()
    {
        Host host;
        // The set-up already put the video into the pane and set the focus, so its calls must not
        // be mistaken for those of the change to full screen.
        NativeWindows::clearRecordedCalls();
        host.deliver(IPS_ENTER_FULSCN, QByteArray());
        QVERIFY(host.logic()->isFullScreen());
        QVERIFY(host.flash()->isFullScreen());
        QCOMPARE(int(host.flash()->windowFlags()) & 0xFFF, 0x811);
        QVERIFY(recorded(QStringLiteral("parent"), host.flash()->winId(), 0));
        QVERIFY(recorded(QStringLiteral("hide"), kClientWindow));
        QVERIFY(host.fence());
        // The whole list is compared, so a second notice for the same change would fail here.
        QCOMPARE(host.channel.payloadsOf(IPM_FULLSCREEN), QList<QByteArray> { HostMessage::encodeBool(true) });

        NativeWindows::clearRecordedCalls();
        // Leaving full screen carries a literal, while entering it has an empty payload; each form
        // is checked by the handler.
        host.deliver(IPS_EXIT_FULSCN, HostMessage::encodeLiteral(HostMessage::kShowNormalize));
        QVERIFY(!host.logic()->isFullScreen());
        QCOMPARE(int(host.flash()->windowFlags()) & 0xFFF, 0x813);
        QVERIFY(recorded(QStringLiteral("parent"), host.flash()->winId(), kPaneWindow));
        QVERIFY(recorded(QStringLiteral("show"), kClientWindow));
        // The keyboard goes back to the client's pane, not to the video window inside it.
        QVERIFY(recorded(QStringLiteral("focus"), kPaneWindow));
        QVERIFY(!recorded(QStringLiteral("focus"), host.flash()->winId()));
        QVERIFY(host.fence());
        QCOMPARE(host.channel.payloadsOf(IPM_FULLSCREEN).last(), HostMessage::encodeBool(false));
        QVERIFY(logText().contains(QStringLiteral("msg_type=IPS_ENTER_FULSCN")));
        QVERIFY(logText().contains(QStringLiteral("msg_type=IPS_EXIT_FULSCN")));
    }

    // The keys typed with the pointer resting on the video are the client's while the video sits in its pane: the
    // video window there selects none, so the X server hands them on to the pane, in their order among the keys the
    // client gets straight. In full screen the window is the user's own and takes its keys (Escape leaves full
    // screen); back in the pane it leaves them again, after the window's flags, which make Qt select them anew.
    void theVideoLeavesItsKeysToThePane_data()
    {
        QTest::addColumn<bool>("windowMode");
        QTest::newRow("in the client's pane") << false;
        QTest::newRow("a window of its own") << true;
    }

    void theVideoLeavesItsKeysToThePane()
    {
        QFETCH(bool, windowMode);
        Host host(windowMode);
        // The recorded calls name windows by id, and only those for the video window matter here.
        const quint64 video = host.flash()->winId();
        // The last word on the video window's keys among the recorded calls; -1 for none, and where it came
        // before the last reparenting, which brings Qt's selection.
        const auto lastKeys = [&] {
            int takes = -1;
            for (const NativeWindows::Call &call : NativeWindows::recordedCalls()) {
                if (call.what == QLatin1String("keys") && call.window == video)
                    takes = int(call.other);
                else if (call.what == QLatin1String("parent") && call.window == video)
                    takes = -1;
            }
            return takes;
        };
        // 0 means that the video was told to take no keys. In window mode there is no such call,
        // so -1 is expected and Qt's own selection stands.
        QCOMPARE(lastKeys(), windowMode ? -1 : 0);

        NativeWindows::clearRecordedCalls();
        host.logic()->changeFullScreen(true);
        // Full screen takes the keys in both modes, also for a window that never sat in a pane.
        QCOMPARE(lastKeys(), 1);

        NativeWindows::clearRecordedCalls();
        host.logic()->changeFullScreen(false);
        // The window mode row expects no call about keys here either; only a video that returns to
        // a pane gives them up.
        QCOMPARE(lastKeys(), windowMode ? -1 : 0);
    }

    // Alt+F4 never reaches the movie in full screen; elsewhere keys pass.
    void altF4InFullScreenMissesTheMovie()
    {
        Host host;
        QVERIFY(host.loadMovie());
        // The listener collects the code of each key release that gets as far as the movie's page.
        host.evaluate(QStringLiteral("window.seenKeys = []; document.addEventListener('keyup', function (e) {"
                                     " seenKeys.push(e.keyCode); });"));
        // True means that the key goes on to the movie. 0x73 is 115, the code of F4; together with
        // 0x105 it is held back in full screen only, while with 0x101 it passes there too.
        QVERIFY(host.flash()->translateKeyEvent(0x105, 0x73));
        host.logic()->changeFullScreen(true);
        QVERIFY(!host.flash()->translateKeyEvent(0x105, 0x73));
        QVERIFY(host.flash()->translateKeyEvent(0x101, 0x73));
        QTest::keyClick(host.flash()->movieView(), Qt::Key_F4, Qt::AltModifier);
        // B is typed last as a marker: once its 66 is in the list, a release of F4 that had been
        // let through would be there as well.
        QTest::keyClick(host.flash()->movieView(), Qt::Key_B);
        // Alt's own release still reaches the movie; F4's (115) does not.
        QTRY_COMPARE(host.evaluate(QStringLiteral("seenKeys.join(',')")).toString(), QStringLiteral("18,66"));
        // Alt+F4 must not have closed the video window either.
        QVERIFY(host.flash()->isVisible());
        host.logic()->changeFullScreen(false);
    }

    // Escape in the movie's full screen brings the video back into its pane and tells the client; the movie's
    // button offers full screen again. In the pane Escape changes nothing.
    void escapeLeavesFullScreen()
    {
        Host host;
        QVERIFY(host.loadMovie());
        // Full screen is entered by the movie's own button, so that its caption has changed and
        // the return to the first caption can be seen.
        host.evaluate(QStringLiteral("document.getElementById('maximize').click()"));
        QVERIFY(host.logic()->isFullScreen());
        QTest::keyClick(host.flash()->movieView(), Qt::Key_Escape);
        QTRY_VERIFY(!host.logic()->isFullScreen());
        QVERIFY(!host.flash()->isFullScreen());
        QCOMPARE(host.evaluate(QStringLiteral("document.getElementById('maximize').textContent")).toString(),
            QStringLiteral("Full screen"));
        // This Escape comes in the pane. After the fence, a list of exactly one true and one false
        // shows that it sent nothing.
        QTest::keyClick(host.flash()->movieView(), Qt::Key_Escape);
        QVERIFY(host.fence());
        QCOMPARE(host.channel.payloadsOf(IPM_FULLSCREEN),
            (QList<QByteArray> { HostMessage::encodeBool(true), HostMessage::encodeBool(false) }));
        QVERIFY(!host.logic()->isFullScreen());
    }

    // Two messages that arrive before the first event are handled in order, one per event; spare events do nothing.
    void messagesInOrderOnePerEvent()
    {
        Host host;
        host.ipc()->appendIpcCall(IPS_CLIENTWIND_CHANGED, HostMessage::encodeWindowId(11));
        host.ipc()->appendIpcCall(IPS_CLIENTWIND_CHANGED, HostMessage::encodeWindowId(22));
        // No event has been handled between the two calls, so both messages are still waiting.
        QCOMPARE(host.ipc()->pendingIpcCallCount(), 2);
        QEvent event(static_cast<QEvent::Type>(ipcHanderWnd::kIpcCallEvent));
        QCoreApplication::sendEvent(host.ipc(), &event);
        QCOMPARE(host.ipc()->m_clientWindow, 11u);
        // The change goes into the settings as well as the message window, because the settings
        // are what the rest of the program reads.
        QCOMPARE(host.settings.clientWindow, 11u);
        QCoreApplication::sendEvent(host.ipc(), &event);
        QCOMPARE(host.ipc()->m_clientWindow, 22u);
        QCOMPARE(host.ipc()->pendingIpcCallCount(), 0);
        // The first spare event meets an empty queue, and processEvents() then runs those that
        // were posted while queueing. The window id must stay at 22 through all of them.
        QCoreApplication::sendEvent(host.ipc(), &event);
        QCoreApplication::processEvents();
        QCOMPARE(host.settings.clientWindow, 22u);
        QVERIFY(logText().contains(QStringLiteral("msg_type=IPS_CLIENTWIND_CHANGED clientwinid=22")));
    }

    void queueIsBounded()
    {
        Host host;
        // Five messages more than the queue takes, added without letting an event run in between,
        // must give five drop lines in the log.
        for (int i = 0; i < ipcHanderWnd::kMaxQueued + 5; ++i)
            host.ipc()->appendIpcCall(IPS_SHOW_STATE, HostMessage::encodeBool(true));
        QCOMPARE(host.ipc()->pendingIpcCallCount(), ipcHanderWnd::kMaxQueued);
        QCOMPARE(logText().count(QStringLiteral("queue full, dropped type=11 size=1")), 5);
        // An event takes one message only, so the queue can run empty here only if queueing posted
        // enough events for all that were kept.
        QTRY_COMPARE(host.ipc()->pendingIpcCallCount(), 0);
    }

    // A message that does not decode whole changes nothing and is logged with its type and size.
    void refusedMessagesChangeNothing_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("cookie length -1") << quint32(IPS_INIT) << initPayload("g", QByteArray(), -1);
        QTest::newRow("cookie length 513") << quint32(IPS_INIT) << initPayload("g", QByteArray(513, 'c'));
        QTest::newRow("fewer bytes") << quint32(IPS_INIT) << initPayload("g", kCookie).chopped(5);
        // 2000 characters are 4000 bytes of UTF-16, and with the other fields the payload comes to
        // 4119 bytes, more than a message may have.
        QTest::newRow("4097 bytes") << quint32(IPS_INIT) << initPayload(QString(2000, 'g'), kCookie);
        QTest::newRow("short client window")
            << quint32(IPS_CLIENTWIND_CHANGED) << HostMessage::encodeWindowId(5).left(4);
        // A type that is defined without a payload is refused when a single byte comes with it.
        QTest::newRow("enter with a payload") << quint32(IPS_ENTER_FULSCN) << QByteArray(1, '\0');
        QTest::newRow("app state short") << quint32(IPS_APP_STATE) << QByteArray(2, '\0');
    }
    void refusedMessagesChangeNothing()
    {
        QFETCH(quint32, type);
        QFETCH(QByteArray, payload);
        Host host;
        QVERIFY(host.loadMovie());
        // Cleared once the movie has loaded, so that what is checked below can only come from the
        // refused message.
        host.channel.clear();
        clearLog();
        host.deliver(type, payload);
        QCOMPARE(host.ipc()->m_clientWindow, kClientWindow);
        QCOMPARE(host.settings.clientWindow, kClientWindow);
        // The first gate decodes before the bad part is reached in these IPS_INIT rows, so it
        // would show up here if fields were stored as they are read.
        QVERIFY(host.ipc()->m_config.gate1.isEmpty());
        QVERIFY(host.ipc()->m_config.cookie.isEmpty());
        QCOMPARE(host.ipc()->m_groupInfo.groupName, QStringLiteral("from the command line"));
        QVERIFY(!host.logic()->isFullScreen());
        QVERIFY2(logText().contains(QStringLiteral("dropped a message: type=%1 size=%2").arg(type).arg(payload.size())),
            qPrintable(logText()));
        QVERIFY(!logText().contains(QStringLiteral("setParam")));
        // Without the fence the list might be empty only because a message is still on its way.
        QVERIFY(host.fence());
        QCOMPARE(host.sentTypes(), QList<quint32>());
    }

    void typesWithoutHandler_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<bool>("logged");
        // These types are logged as unknown. The ones in the second loop are known but have
        // nothing to do here, so only the general line about the call is logged.
        for (quint32 type : { 0u, 3u, 14u, 1001u })
            QTest::newRow(qPrintable(QString::number(type))) << type << true;
        for (quint32 type : { 1u, 9u, 10u, 11u, 12u })
            QTest::newRow(qPrintable(QString::number(type))) << type << false;
    }
    void typesWithoutHandler()
    {
        QFETCH(quint32, type);
        QFETCH(bool, logged);
        Host host;
        host.channel.clear();
        host.deliver(type, HostMessage::encodeBool(true));
        QCOMPARE(logText().contains(QStringLiteral("msg_type=unknown message type")), logged);
        QVERIFY(logText().contains(QStringLiteral("ipcHanderWnd::invokeMethod type=%1").arg(type)));
        QVERIFY(host.fence());
        QCOMPARE(host.sentTypes(), QList<quint32>());
        QVERIFY(!host.logic()->isFullScreen());
    }

    // The application became active: the Flash window goes back into the pane without telling the client.
    void appStateActiveShowsNormalQuietly()
    {
        Host host;
        host.channel.clear();
        // Becoming active logs the return to normal, and the inactive state sent afterwards must
        // not add a second line.
        host.deliver(IPS_APP_STATE, HostMessage::encodeInt32(Qt::ApplicationActive));
        QVERIFY(logText().contains(QStringLiteral("shownormal!")));
        host.deliver(IPS_APP_STATE, HostMessage::encodeInt32(Qt::ApplicationInactive));
        QCOMPARE(logText().count(QStringLiteral("shownormal!")), 1);
        QVERIFY(host.fence());
        // A movie's maxWindow with false logs the same shownormal! line but does tell the client;
        // here nothing may be sent.
        QCOMPARE(host.sentTypes(), QList<quint32>());
    }

    // A row gives the movie's request, the message types the client should get, the payload of the
    // first of them, and a text the log must hold. An empty log text means that the log is not
    // checked.
    void movieCalls_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<quint32>>("sent");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("maxWindow true") << invoke("maxWindow", "<true/>") << QList<quint32> { IPM_FULLSCREEN }
                                        << HostMessage::encodeBool(true) << "fullscreen: true";
        QTest::newRow("maxWindow false") << invoke("maxWindow", "<false/>") << QList<quint32> { IPM_FULLSCREEN }
                                         << HostMessage::encodeBool(false) << "shownormal!";
        // Only the element <true/> counts as true. The string is taken as false, and the client is
        // still told so.
        QTest::newRow("maxWindow string true")
            << invoke("maxWindow", "<string>true</string>") << QList<quint32> { IPM_FULLSCREEN }
            << HostMessage::encodeBool(false) << "fullscreen: false";
        QTest::newRow("connected true") << invoke("ConnectVideoChannelSuccess", "<true/>")
                                        << QList<quint32> { IPM_VIDEO_CONNECTED }
                                        << HostMessage::encodeLiteral(HostMessage::kVideoConnected)
                                        << "connectToVideoChannelSuccess";
        QTest::newRow("connected false") << invoke("ConnectVideoChannelSuccess", "<false/>") << QList<quint32> {}
                                         << QByteArray() << "";
        // This call treats the same string differently from maxWindow: it is logged as an unknown
        // parameter and nothing is sent.
        QTest::newRow("connected other") << invoke("ConnectVideoChannelSuccess", "<string>true</string>")
                                         << QList<quint32> {} << QByteArray()
                                         << "ConnectVideoChannelSuccess:Unknown parameter";
        QTest::newRow("speed test") << invoke("onLiveNetSpeedTest", "") << QList<quint32> { IPM_NET_SPEED_TEST }
                                    << HostMessage::encodeText(QString::fromLatin1(HostMessage::kNetSpeedTest))
                                    << "IPM_NET_SPEED_TEST";
        QTest::newRow("gift") << invoke("showStartGiftSpef", "<string>rocket</string>") << QList<quint32> {}
                              << QByteArray() << "showStartGiftSpef rocket";
        QTest::newRow("console") << invoke("console.log", "<string>hi</string>") << QList<quint32> {} << QByteArray()
                                 << "<string>hi</string>";
        // The root element must be invoke; a request of the same shape under another name has no
        // effect.
        QTest::newRow("not an invoke") << QStringLiteral(
            "<call name=\"maxWindow\"><arguments><true/></arguments></call>")
                                       << QList<quint32> {} << QByteArray() << "";
        QTest::newRow("no name") << QStringLiteral("<invoke><arguments><true/></arguments></invoke>")
                                 << QList<quint32> {} << QByteArray() << "";
        QTest::newRow("unknown function") << invoke("reboot", "<true/>") << QList<quint32> {} << QByteArray() << "";
    }
    void movieCalls()
    {
        QFETCH(QString, request);
        QFETCH(QList<quint32>, sent);
        QFETCH(QByteArray, payload);
        QFETCH(QString, logLine);
        Host host;
        host.channel.clear();
        clearLog();
        host.logic()->FlashCall(request);
        QVERIFY(host.fence());
        QCOMPARE(host.sentTypes(), sent);
        // first() needs at least one message, so rows that expect none skip this check.
        if (!sent.isEmpty())
            QCOMPARE(host.channel.payloadsOf(sent.first()).first().toHex(' '), payload.toHex(' '));
        if (!logLine.isEmpty())
            QVERIFY2(logText().contains(logLine), qPrintable(logText()));
        // Only the row with <true/> ends in full screen; it goes back to normal before its Host is
        // destroyed.
        if (host.logic()->isFullScreen())
            host.logic()->changeFullScreen(false);
    }

    // A movie that makes every call the bridge knows: each one has its effect, in the movie's order, and the others
    // are passed over.
    void everyMovieCall()
    {
        Host host;
        // The spy is set before the movie is loaded, so that the signal cannot come before anyone
        // listens for it.
        QSignalSpy loaded(host.flash()->movieView(), &QWebView::loadFinished);
        host.flash()->LoadMovie(0, QStringLiteral(HALVI_TEST_SOURCE_DIR "/flash/movie/TestMovie.swf"));
        QVERIFY(loaded.wait(10000));
        host.channel.clear();
        clearLog();
        host.flash()->CallFunction(FlashInvoke::toXml(QStringLiteral("callEverything"), {}));
        QVERIFY(host.fence());
        // The log below must hold the maxWindow call, yet no full screen message is expected here
        // and the window must not be in full screen at the end.
        QCOMPARE(host.sentTypes(), (QList<quint32> { IPM_VIDEO_CONNECTED, IPM_NET_SPEED_TEST }));
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("showStartGiftSpef rocket")));
        QVERIFY(log.contains(QStringLiteral("<string>test movie says hi</string>")));
        QVERIFY(log.contains(QStringLiteral("gameVideoFlashLogic::maxWindow true")));
        QVERIFY(!log.contains(QStringLiteral("hello")));
        QVERIFY(!host.logic()->isFullScreen());
    }

    void setParamJson()
    {
        tagConfig config;
        config.gate1 = "10.0.0.1:8000";
        config.gate2 = "10.0.0.2:8001";
        config.cookieVersion = 3;
        config.cookie = kCookie;
        GroupInfo group;
        // The movie gets this id in three forms: the high half 1, the low half 2, and the whole as
        // 4294967298, which is 1 * 2^32 + 2.
        group.groupId = Q_UINT64_C(0x100000002);
        // The largest 64-bit value. Ids are written as JSON strings because a JavaScript number is
        // exact only up to 2^53 and would round this one.
        group.userId = 18446744073709551615u;
        group.secondUserId = 5;
        group.zoneId = 4294967295u;
        group.serverId = 9;
        group.userName = QStringLiteral("a\"b");
        group.groupName = QStringLiteral("<script>x</script>\"");
        group.testFlag = 1;
        group.videoPort = 65535;
        const QString json = gameVideoFlashLogic::setParamJson(config, group);
        // Comparing the text fixes the order of the keys and the quotes around numbers, which a
        // comparison of parsed objects would partly miss.
        QCOMPARE(json,
            QStringLiteral("{\"gate2ip0\":\"10.0.0.1:8000\",\"gate2ip1\":\"10.0.0.2:8001\",\"cookieversion\":\"3\","
                           "\"cookie\":\"%1\",\"groupname\":\"<script>x</script>\\\"\",\"serverid\":\"9\","
                           "\"usrid\":\"18446744073709551615\",\"usridkem\":\"5\",\"usrname\":\"a\\\"b\","
                           "\"groupidhigh\":\"1\",\"groupidlow\":\"2\",\"groupid\":\"4294967298\","
                           "\"zoneid\":\"4294967295\",\"flashtestsentry\":\"1\",\"videoport\":\"65535\"}")
                .arg(QString::fromLatin1(kCookie.toBase64())));
        // Reading the JSON back shows that the escaped quotes give the names again exactly as they
        // were.
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(parsed.value(QStringLiteral("groupname")).toString(), group.groupName);
        QCOMPARE(parsed.value(QStringLiteral("usrname")).toString(), group.userName);
    }

    // IPS_INIT reaches the movie: names come out exactly, the movie connects and the client hears of it; the cookie
    // never reaches the log, raw or in Base64.
    void initConnectsTheMovie()
    {
        Host host;
        QVERIFY(host.loadMovie());
        host.channel.clear();
        clearLog();
        // The name goes through both JSON and the XML of a movie call. Left unescaped in either,
        // its closing tag would end the argument early and its quotes would end the string.
        const QString groupName = QStringLiteral("</string>\"<b>名' & \"");
        host.deliver(IPS_INIT, initPayload(groupName, kCookie));
        QCOMPARE(host.ipc()->m_config.cookie, kCookie);
        QCOMPARE(host.ipc()->m_groupInfo.userName, QStringLiteral("alice\"<b>"));
        QCOMPARE(host.evaluate(QStringLiteral("document.getElementById('title').textContent")).toString(), groupName);
        // The movie reports its connection in its own time, so this waits, while the stored fields
        // above are there as soon as the message is handled.
        QTRY_COMPARE(host.sentTypes(), QList<quint32> { IPM_VIDEO_CONNECTED });
        QVERIFY(logText().contains(
            QStringLiteral("msg_type=IPS_INIT:receive data: "
                           "gate2address1=10.0.0.1:8000,gate2address2=10.0.0.2:8001,cookie_version=3")));
        QVERIFY(logText().contains(QStringLiteral("setParam: connecting")));
        const QString log = logText();
        // The first 12 bytes are readable text, and in Base64 they are the first 16 characters.
        // Looking for these pieces and the full Base64 also finds a cookie that was logged
        // shortened.
        QVERIFY(!log.contains(QString::fromLatin1(kCookie.left(12))));
        QVERIFY(!log.contains(QString::fromLatin1(kCookie.toBase64())));
        QVERIFY(!log.contains(QString::fromLatin1(kCookie.toBase64().left(16))));
    }

    // The client answers the host's first message at once, possibly before the movie's page is ready: the
    // connection data waits for the page and the video still connects.
    void initBeforeTheMovieLoadedStillConnects()
    {
        Host host;
        QVERIFY(host.loadMovie());
        host.channel.clear();
        // The same movie loaded again is a movie still loading.
        host.flash()->LoadMovie(
            0, QApplication::applicationDirPath() + QStringLiteral("/flash/gameLiveVideo/WebPlayer.swf"));
        // Makes sure that the case is the one meant: the connection data arrives while the page is
        // not ready yet.
        QVERIFY(!host.flash()->isMovieLoaded());
        host.deliver(IPS_INIT, initPayload(QStringLiteral("studio"), kCookie));
        QTRY_COMPARE(host.sentTypes(), QList<quint32> { IPM_VIDEO_CONNECTED });
        QCOMPARE(host.evaluate(QStringLiteral("document.getElementById('title').textContent")).toString(),
            QStringLiteral("studio"));
        QVERIFY(host.fence());
        // Checked again after a fence, so that data handed to the movie twice, once on arrival and
        // once after loading, would show as a second connection.
        QCOMPARE(host.sentTypes(), QList<quint32> { IPM_VIDEO_CONNECTED });
    }

    void initWithoutGatesDoesNotConnect()
    {
        Host host;
        QVERIFY(host.loadMovie());
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kHostMessageStreamVersion);
        // The payload decodes whole, so it is not refused as a message; it is the movie that finds
        // the two empty gates and reports a failure.
        out << QString() << QString() << qint64(0) << qint32(0) << QString() << QString();
        QSignalSpy connected(host.logic(), &gameVideoFlashLogic::connectVideoChannelSuccess);
        host.deliver(IPS_INIT, payload);
        QTRY_COMPARE(connected.count(), 1);
        // The signal is emitted for a failed connection too, with false, and only a successful one
        // may reach the client.
        QCOMPARE(connected.first().first().toBool(), false);
        QVERIFY(logText().contains(QStringLiteral("setParam: incomplete data")));
        QVERIFY(host.fence());
        QVERIFY(!host.sentTypes().contains(IPM_VIDEO_CONNECTED));
    }

    void closeFlashWindowQuits()
    {
        Host host;
        QSignalSpy quit(host.windows.get(), &wndManager::quitRequested);
        host.deliver(IPS_CLOSEFLASH_WINDOW, HostMessage::encodeLiteral(HostMessage::kQuit));
        // The host only asks to quit through this signal, which is why the test can go on and look
        // at its windows afterwards.
        QCOMPARE(quit.count(), 1);
        QVERIFY(!host.flash()->isVisible());
        // Hiding the window is not enough: playback must have stopped as well.
        QVERIFY(!host.flash()->isPlaying());
        QVERIFY(logText().contains(QStringLiteral("msg_type=IPS_CLOSEFLASH_WINDOW stop connect and quit")));
    }

    void messageWindowIdChangeIsAnnounced()
    {
        Host host;
        host.channel.clear();
        NativeWindows::clearRecordedCalls();
        // The event is sent by hand and the id itself stays the same. The event alone must make
        // the host send both ids again.
        QEvent change(QEvent::WinIdChange);
        QCoreApplication::sendEvent(host.ipc(), &change);
        QVERIFY(host.fence());
        QCOMPARE(host.sentTypes(), QList<quint32> { IPM_HWND_CHANGED });
        QCOMPARE(host.channel.messages().first().second.size(), 16);
        // The calls were cleared above, so this shows that the video was put into the pane once
        // more.
        QVERIFY(recorded(QStringLiteral("parent"), host.flash()->winId(), kPaneWindow));
        QVERIFY(logText().contains(QStringLiteral("msg_type:IPM_HWND_CHANGED play.view.winid=")));
    }

    // Each beat tests the client's window (embedded) and then sends the heartbeat, quitting or not.
    void watchdog_data()
    {
        QTest::addColumn<bool>("windowMode");
        QTest::addColumn<quint64>("clientWindow");
        QTest::addColumn<bool>("windowGone");
        QTest::addColumn<bool>("channelDropped");
        QTest::addColumn<bool>("quits");
        QTest::newRow("client there") << false << kClientWindow << false << false << false;
        QTest::newRow("client window gone") << false << kClientWindow << true << false << true;
        QTest::newRow("channel dropped") << false << kClientWindow << false << true << true;
        // An embedded host given no window id has no client to live for and quits at the beat, as
        // if the window had vanished.
        QTest::newRow("embedded without a window") << false << quint64(0) << false << false << true;
        QTest::newRow("window mode without a window") << true << quint64(0) << false << false << false;
        // In window mode the client's window is not watched, so its end has no effect.
        QTest::newRow("window mode, window gone") << true << kClientWindow << true << false << false;
    }
    void watchdog()
    {
        QFETCH(bool, windowMode);
        QFETCH(quint64, clientWindow);
        QFETCH(bool, windowGone);
        QFETCH(bool, channelDropped);
        QFETCH(bool, quits);
        Host host(windowMode, clientWindow);
        QSignalSpy quit(host.windows.get(), &wndManager::quitRequested);
        NativeWindows::setWindowGone(kClientWindow, windowGone);
        if (channelDropped) {
            host.channel.dropHost();
            // The host must have noticed the loss itself, because tick() asks the host's end of
            // the connection and not the test's.
            QTRY_VERIFY(!host.windows->channel()->isConnected());
        }
        host.channel.clear();
        // Called directly, so that a row does not have to wait for the timer.
        host.windows->tick();
        QCOMPARE(quit.count(), quits ? 1 : 0);
        QCOMPARE(logText().contains(QStringLiteral("Halvi quit then notify flash stop connectiong to server")), quits);
        // With the connection gone no heartbeat can arrive. In the other rows one must, also in
        // those where the host asks to quit.
        if (!channelDropped) {
            QTRY_COMPARE(host.channel.payloadsOf(IPM_HEART_BEAT).size(), 1);
            HostMessage::HeartBeat beat;
            QVERIFY(HostMessage::decodeHeartBeat(host.channel.payloadsOf(IPM_HEART_BEAT).first(), &beat));
            QCOMPARE(beat.startNumber, 7);
            QCOMPARE(quint64(beat.messageWindow), quint64(host.ipc()->winId()));
        }
    }

    // After the client's window changes, the new one is watched.
    void newClientWindowIsWatched()
    {
        Host host;
        QSignalSpy quit(host.windows.get(), &wndManager::quitRequested);
        host.deliver(IPS_CLIENTWIND_CHANGED, HostMessage::encodeWindowId(0x500003));
        // The old window vanishes after the change, and the beat must take no notice of it.
        NativeWindows::setWindowGone(kClientWindow, true);
        host.windows->tick();
        QCOMPARE(quit.count(), 0);
        NativeWindows::setWindowGone(0x500003, true);
        host.windows->tick();
        QCOMPARE(quit.count(), 1);
        // init() resets only the first client window's mark, so this one has to be undone here.
        NativeWindows::setWindowGone(0x500003, false);
        // Full screen now hides the new window.
        NativeWindows::clearRecordedCalls();
        host.logic()->changeFullScreen(true);
        QVERIFY(recorded(QStringLiteral("hide"), 0x500003));
        host.logic()->changeFullScreen(false);
    }

    // Beats go out every 3 s, the first 3 s after the start. The timer is a coarse one, which may fire up to 5 %
    // early.
    void beatsEveryThreeSeconds()
    {
        // With 3 s between beats this is 2700 ms, which leaves more room than a coarse timer
        // needs.
        constexpr qint64 kEarliest = wndManager::kBeatIntervalMs * 9 / 10;
        QElapsedTimer clock;
        clock.start();
        // Window mode without a client window, so that no beat asks to quit while the test waits.
        Host host(true, 0);
        QTRY_COMPARE_WITH_TIMEOUT(host.channel.payloadsOf(IPM_HEART_BEAT).size(), 1, 10000);
        // The clock started before the Host was made, so this includes the set-up time, which can
        // only lengthen it and does not disturb a lower limit.
        const qint64 first = clock.elapsed();
        QVERIFY2(first >= kEarliest, qPrintable(QString::number(first)));
        QTRY_COMPARE_WITH_TIMEOUT(host.channel.payloadsOf(IPM_HEART_BEAT).size(), 2, 10000);
        QVERIFY(clock.elapsed() - first >= kEarliest);
        QCOMPARE(host.channel.messages().first().first, quint32(IPM_SEND_HWND));
    }

    // Embedded, no close request closes a window of the host; in window mode it closes and ends the program.
    void closeEvents()
    {
        {
            Host host;
            eventFilterObj filter(false);
            // Installed on the application, the filter sees the close requests of all windows, not
            // of a single one.
            qApp->installEventFilter(&filter);
            QSignalSpy quit(host.windows.get(), &wndManager::quitRequested);
            // close() returns false when the close event is refused, and the window then stays
            // open.
            QVERIFY(!host.flash()->close());
            QVERIFY(host.flash()->isVisible());
            QCOMPARE(quit.count(), 0);
            // The application outlives this block, and the next one must run with its own filter
            // alone.
            qApp->removeEventFilter(&filter);
        }
        {
            Host host(true, 0);
            eventFilterObj filter(true);
            qApp->installEventFilter(&filter);
            QSignalSpy quit(host.windows.get(), &wndManager::quitRequested);
            QVERIFY(host.flash()->close());
            QCOMPARE(quit.count(), 1);
            qApp->removeEventFilter(&filter);
        }
    }

    // The white areas of the movie are left out of the window.
    void whiteIsMaskedOut()
    {
        // In window mode the video is 800 by 600, so the two points tested below both lie inside
        // it.
        Host host(true, 0);
        QVERIFY(host.loadMovie());
        // The movie's page is replaced by a black one with a white square of 100 by 100 pixels in
        // its corner. The point 50,50 is in the white and 400,300 in the black.
        host.evaluate(QStringLiteral("document.body.innerHTML = '';"
                                     "document.body.style.background = '#000';"
                                     "var w = document.createElement('div');"
                                     "w.style.cssText = 'position:absolute;left:0;top:0;width:100px;height:100px;"
                                     "background:#fff';"
                                     "document.body.appendChild(w);"));
        // The mask follows the picture at most every kMaskIntervalMs; repaints go on until it has.
        QTRY_VERIFY((host.flash()->movieView()->repaint(), !host.flash()->mask().isEmpty())
            && !host.flash()->mask().contains(QPoint(50, 50)));
        const QRegion mask = host.flash()->mask();
        // In Qt an empty mask means that none is set and the whole window shows. It contains no
        // point either, so the next check alone would pass without any masking.
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(50, 50)));
        QVERIFY(mask.contains(QPoint(400, 300)));
    }
};

// Written out instead of using a QtTest macro, because the folders and the log folder must be set
// before the application object exists.
int main(int argc, char **argv)
{
    halvi::test::TestUserFolders folders;
    // The host's log goes to the test's own folder, never to the build's application directory.
    globalHelper().logDir = folders.home() + QStringLiteral("/Log");
    QApplication app(argc, argv);
    // Registers the resources compiled into the program, which Qt requires to be done by hand when
    // they are linked in from a static library.
    Q_INIT_RESOURCE(gameshow);
    tst_gameshowWndManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gameshowWndManager.moc"
