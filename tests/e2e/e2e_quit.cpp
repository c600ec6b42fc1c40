// Quitting the real Halvi program under a window manager while an input box of a page has the keyboard focus: the
// room chat's box (the chat page's plug-in), the live stage's chat box, the room notice's editor, a private chat's
// box and the room broadcast box. Each row takes one road out: the main window's close button or the window
// manager's close or Alt+F4 with "Quit the program" remembered, the main menu's Exit, Change user, or the
// service's sign-out answered with signing in again. The same roads, and the login window's close, are taken while
// a page still loads: the login page's, the hall's, the room's panes, a private chat's, the room broadcast
// window's. Whatever the road, the client ends with exit code 0, writes no crash dump and finishes its main log.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::MachinePace;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kLog = QStringLiteral("quit");
const QString kEndLine = QStringLiteral("******** end ****************.");

enum class Road {
    // The close button of the main window's title bar, the close question's "Quit" remembered.
    CloseButton,
    // The window manager asks the main window to close (a task bar's close), "Quit" remembered.
    WindowManagerClose,
    // Alt+F4 typed on the keyboard: the window manager closes the active window, "Quit" remembered.
    AltF4,
    // The main menu's Exit.
    MenuExit,
    // The main menu's Change user, the question answered yes.
    ChangeUser,
    // The close button with "Minimise to the system tray" remembered, then the tray icon's menu's Exit.
    TrayExit,
    // The service says the account was signed in elsewhere: the client leaves the room and asks whether to sign
    // in again, answered yes.
    ServiceSignOut,
    // The window manager asks the login window to close.
    LoginWindowClose,
};

enum class Box { RoomChat, LiveChat, NoticeEditor, PrivateChat, Broadcast };

// The page still loading when the road is taken.
enum class Loading { LoginPage, LoginPageAfterFailedSignOn, Hall, RoomPanes, PrivateChat, BroadcastWindow };

// The 1024 x 768 main window on the test screen: the title bar's close button (the right-most, 30 pixels wide,
// inside the frame's 3-pixel right margin), the room tool bar's drop-down of the main menu (left of the leave
// button) and the menu's entries, 25 pixels each: Change user the sixth, Exit the seventh.
constexpr QPoint kCloseButton { 1024 - 3 - 15, 12 };
constexpr QPoint kMenuButton { 898, 12 + 9 };
constexpr int kMenuEntryX = 40;
constexpr int kChangeUserY = 5 * 25 + 12;
constexpr int kExitY = 6 * 25 + 12;
// The tray icon's menu's second entry, Exit.
constexpr int kTrayExitY = 25 + 12;

// The room's input boxes in the main window as the room lays them out on the test screen.
constexpr QPoint kRoomChatInput { 500, 700 };
constexpr QPoint kLiveChatInput { 830, 700 };
// The live stage's video, left of its chat, never stands still.
constexpr QRect kLiveVideo { 0, 0, 690, 768 };
// The bottom bar's sound levels move while anyone speaks.
constexpr QRect kBottomBar { 0, 735, 1024, 33 };
// The notice pane's edit link, then its editor in the pane's head.
constexpr QPoint kNoticeEdit { 1000, 60 };
constexpr QPoint kNoticeInput { 300, 65 };
// The room bar's unread button, the popup's first item and the private chat window's input.
constexpr QPoint kMessages { 725, 749 };
constexpr QPoint kUnreadItem { 100, 47 };
constexpr QPoint kPrivateInput { 150, 350 };
const QString kPrivateWindow = QStringLiteral("@432x377");
// The Music corner's row in the room tree, its menu's third entry (the room broadcast) and the compose window's
// input.
constexpr QPoint kGroupRow { 88, 238 };
constexpr int kBroadcastEntryY = 62;
constexpr QPoint kBroadcastInput { 100, 240 };
const QString kBroadcastWindow = QStringLiteral("@554x377");

const QString kPrivateLine = QStringLiteral("Are you coming to the open mic tonight?");

// Nobody comes, goes or chats, so nothing but the test moves the focus; in the private chat's row, Sofia writes
// once shortly after the entry; on the service's road, its sign-out comes once the test lets the engine's script go
// on (scriptHold), when the box has the focus.
void stillWorld(QJsonObject &world, bool privateLine, Road road)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    world.remove(QStringLiteral("sysPops"));
    QJsonArray script;
    if (road == Road::ServiceSignOut) {
        world.insert(QStringLiteral("chatScriptPaceMs"), 500);
        script.append(QJsonObject { { QStringLiteral("kind"), QStringLiteral("signOut") } });
    } else if (privateLine) {
        world.insert(QStringLiteral("chatScriptPaceMs"), 500);
        script.append(
            QJsonObject { { QStringLiteral("kind"), QStringLiteral("private") }, { QStringLiteral("group"), 1001001 },
                { QStringLiteral("from"), 20006 }, { QStringLiteral("text"), kPrivateLine } });
    }
    world.insert(QStringLiteral("chatScript"), script);
}

QString roadName(Road road)
{
    switch (road) {
    case Road::CloseButton:
        return QStringLiteral("close button");
    case Road::WindowManagerClose:
        return QStringLiteral("window manager close");
    case Road::AltF4:
        return QStringLiteral("Alt+F4");
    case Road::MenuExit:
        return QStringLiteral("menu exit");
    case Road::ChangeUser:
        return QStringLiteral("change user");
    case Road::TrayExit:
        return QStringLiteral("tray exit");
    case Road::ServiceSignOut:
        return QStringLiteral("service sign-out");
    case Road::LoginWindowClose:
        return QStringLiteral("login window close");
    }
    return QStringLiteral("unknown");
}

QString point(int value)
{
    return QString::number(value);
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(Loading)

class e2e_quit : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    static bool clickAt(const QString &target, const QPoint &at)
    {
        return XTool::xtool({ QStringLiteral("move"), target, point(at.x()), point(at.y()) }) == 0
            && XTool::click(target, at);
    }

    // Types a word into the target's window, then a space: the box that has the focus takes it.
    static bool typeInto(const QString &target, const QString &word)
    {
        return XTool::act({ QStringLiteral("type"), target, word }) && XTool::press(target, QStringLiteral("space"));
    }

    // The row's name as a part of a file name.
    static QString rowName()
    {
        return QString::fromLatin1(QTest::currentDataTag())
            .remove(QLatin1Char(','))
            .replace(QLatin1Char(' '), QLatin1Char('_'));
    }

    // The crash dumps the client wrote into its log folder.
    QStringList crashDumps() const
    {
        QStringList dumps;
        QDirIterator it(m_session->sandbox().root() + QStringLiteral("/logs"), { QStringLiteral("crash-*.dmp") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            dumps << it.next();
        return dumps;
    }

    // Opens the main menu under the tool bar's drop-down and picks the entry at that height; empty, or what went
    // wrong.
    static QString pickMenuEntry(const QString &pid, int entryY)
    {
        const QRect window = XTool::windowRect(pid);
        if (!window.isValid())
            return QStringLiteral("the main window was not on the screen");
        if (!clickAt(pid, kMenuButton))
            return QStringLiteral("the click on the main menu's button failed");
        QRect menu;
        if (!E2eWait::waitUntil([&] { return (menu = XTool::popupRect(pid)).isValid(); }, kWaitMs))
            return QStringLiteral("the main menu did not open");
        if (!clickAt(pid, menu.topLeft() - window.topLeft() + QPoint(kMenuEntryX, entryY)))
            return QStringLiteral("the click on the menu's entry failed");
        return QString();
    }

    // Gives the box the keyboard focus as a user's hand does, and types into it; false when a step failed.
    bool focusBox(const QString &pid, Box box, uint32_t zone, qulonglong group)
    {
        switch (box) {
        case Box::RoomChat: {
            if (!clickAt(pid, kRoomChatInput) || !XTool::act({ QStringLiteral("type"), pid, QStringLiteral("hello") }))
                return false;
            // The line goes out with Return and the box keeps the focus for the next one.
            if (!XTool::press(pid, QStringLiteral("Return")))
                return false;
            const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(%1, %2, \"hello\")").arg(zone).arg(group);
            if (!E2eWait::waitUntil([&] { return m_session->logs().callLogLines().contains(sent); }, kWaitMs)) {
                qWarning("the line typed into the room chat was not sent");
                return false;
            }
            return typeInto(pid, QStringLiteral("bye"));
        }
        case Box::LiveChat:
            return clickAt(pid, kLiveChatInput) && typeInto(pid, QStringLiteral("hello"));
        case Box::NoticeEditor:
            return clickAt(pid, kNoticeEdit) && clickAt(pid, kNoticeInput) && typeInto(pid, QStringLiteral("news"));
        case Box::PrivateChat: {
            const QString window = pid + kPrivateWindow;
            return openPrivateChat(pid) && clickAt(window, kPrivateInput) && typeInto(window, QStringLiteral("hello"));
        }
        case Box::Broadcast: {
            const QString window = pid + kBroadcastWindow;
            return openBroadcast(pid) && clickAt(window, kBroadcastInput)
                && typeInto(window, QStringLiteral("openmic"));
        }
        }
        return false;
    }

    // Opens the private chat with the line that came, from the room bar's unread button and its popup, until
    // the chat window is on the screen; false when a step failed.
    static bool openPrivateChat(const QString &pid)
    {
        const QString popup = pid + QStringLiteral("@258x170");
        return E2eWait::waitUntil(
                   [&] {
                       return clickAt(pid, kMessages)
                           && E2eWait::waitUntil(
                               [&] {
                                   return XTool::xtool({ QStringLiteral("where"), popup }) == 0;
                               },
                               3000);
                   },
                   kWaitMs)
            && clickAt(popup, kUnreadItem) && windowComes(pid + kPrivateWindow);
    }

    // Opens the room broadcast's compose window from the Music corner's menu in the room tree, until it is on
    // the screen; false when a step failed.
    static bool openBroadcast(const QString &pid)
    {
        const QRect main = XTool::windowRect(pid);
        const QRect menu = XTool::openMenu(pid, kGroupRow, kWaitMs);
        return main.isValid() && menu.isValid()
            && clickAt(pid, menu.topLeft() - main.topLeft() + QPoint(40, kBroadcastEntryY))
            && windowComes(pid + kBroadcastWindow);
    }

    static bool windowComes(const QString &window)
    {
        return E2eWait::waitUntil([&] { return XTool::xtool({ QStringLiteral("where"), window }) == 0; }, kWaitMs);
    }

    // Takes the road out; empty, or the step that went wrong.
    QString takeRoad(const QString &pid, Road road)
    {
        switch (road) {
        case Road::CloseButton:
            return clickAt(pid, kCloseButton) ? QString() : QStringLiteral("the click on the close button failed");
        case Road::WindowManagerClose:
            return XTool::act({ QStringLiteral("close"), pid + QStringLiteral("@1024x768") })
                ? QString()
                : QStringLiteral("the window manager's close failed");
        case Road::AltF4:
            return XTool::act({ QStringLiteral("keys"), QStringLiteral("Alt_L"), QStringLiteral("F4") })
                ? QString()
                : QStringLiteral("Alt+F4 could not be typed");
        case Road::MenuExit:
            return pickMenuEntry(pid, kExitY);
        case Road::ChangeUser: {
            const QString fault = pickMenuEntry(pid, kChangeUserY);
            if (!fault.isEmpty())
                return fault;
            if (!E2eWait::waitUntil([&] { return XTool::boxShown(pid); }, kWaitMs))
                return QStringLiteral("no question came");
            return XTool::boxKey(pid, "Return") ? QString() : QStringLiteral("the question could not be answered");
        }
        case Road::TrayExit: {
            if (!clickAt(pid, kCloseButton))
                return QStringLiteral("the click on the close button failed");
            if (!E2eWait::waitUntil(
                    [&] { return !XTool::windowRect(pid + QStringLiteral("@1024x768")).isValid(); }, kWaitMs))
                return QStringLiteral("the main window did not go into the tray");
            if (!E2eWait::waitUntil([&] { return XTool::windowRect(pid + Journeys::kTrayIcon).isValid(); }, kWaitMs))
                return QStringLiteral("no tray icon came");
            return Journeys::pickTrayMenuEntry(*m_session, kLog, pid, QPoint(kMenuEntryX, kTrayExitY))
                ? QString()
                : QStringLiteral("the tray menu's Exit did not end the client");
        }
        case Road::ServiceSignOut:
            if (XTool::boxShown(pid))
                return QStringLiteral("the sign-out came before the box had the focus");
            if (!QFile::remove(scriptHold()))
                return QStringLiteral("the engine's script could not be let go on");
            if (!E2eWait::waitUntil([&] { return XTool::boxShown(pid); }, kWaitMs))
                return QStringLiteral("the sign-in-again question never came");
            return XTool::boxKey(pid, "Return") ? QString() : QStringLiteral("the question could not be answered");
        case Road::LoginWindowClose:
            return XTool::act({ QStringLiteral("close"), pid }) ? QString()
                                                                : QStringLiteral("the window manager's close failed");
        }
        return QStringLiteral("no such road");
    }

    // While this file exists, the simulated engine holds its chat script.
    QString scriptHold() const { return m_session->sandbox().root() + QStringLiteral("/script-hold"); }

    // What the client showed when a check of its end failed: whether it still runs or how it ended, its windows
    // and an open box, the last messages of its main log and any crash dump.
    QString seen(const QString &pid) const
    {
        QStringList parts;
        if (m_client->state() != QProcess::NotRunning) {
            QStringList places;
            for (const QRect &place : XTool::viewableWindows(pid))
                places << QStringLiteral("%1x%2 at %3,%4")
                              .arg(place.width())
                              .arg(place.height())
                              .arg(place.x())
                              .arg(place.y());
            parts << QStringLiteral("the client still runs, its windows on the screen: %1")
                         .arg(places.isEmpty() ? QStringLiteral("none") : places.join(QStringLiteral(", ")));
            if (XTool::boxShown(pid))
                parts << QStringLiteral("a box is open");
        } else {
            parts << QStringLiteral("the client ended %1 with code %2")
                         .arg(m_client->exitStatus() == QProcess::NormalExit ? QStringLiteral("normally")
                                                                             : QStringLiteral("by a crash"))
                         .arg(m_client->exitCode());
        }
        const QStringList log = m_session->logs().logMessages(kLog);
        parts << QStringLiteral("its main log ends with:\n  %1")
                     .arg(log.mid(qMax(0, int(log.size()) - 6)).join(QStringLiteral("\n  ")));
        const QStringList dumps = crashDumps();
        if (!dumps.isEmpty())
            parts << QStringLiteral("crash dumps: %1").arg(dumps.join(QStringLiteral(", ")));
        return parts.join(QStringLiteral("; "));
    }

    // A failure's message on the row's road: the road, what went wrong and what was seen.
    QString onRoad(Road road, const QString &pid, const QString &fault) const
    {
        return QStringLiteral("road \"%1\": %2; seen: %3").arg(roadName(road), fault, seen(pid));
    }

    // A session whose world stands still, with "Quit" remembered ("Minimise to the system tray" on the tray's
    // road) and the daily sign-in tip, a window of its own that would take the focus, already seen; on the
    // service's road, the engine holds its sign-out until the test lets it go.
    void startSession(Road road, bool privateLine)
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(
            m_session->changeWorld([privateLine, road](QJsonObject &world) { stillWorld(world, privateLine, road); }));
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("exitRemembered"), true },
            { QStringLiteral("exitOption"), road == Road::TrayExit ? 1 : 0 },
            { QStringLiteral("signInTipShown"), true } }));
        if (road == Road::ServiceSignOut) {
            QFile hold(scriptHold());
            QVERIFY(hold.open(QIODevice::WriteOnly));
            m_session->sandbox().setEnvironmentVariable(QStringLiteral("HALVI_SIM_SCRIPT_HOLD"), scriptHold());
        }
    }

    // Takes the road out and checks that the client ended well: code 0, no crash dump, its main log finished to
    // the end line, and on the roads of a new login the launcher started.
    void takeRoadToTheEnd(const QString &pid, Road road)
    {
        const QString fault = takeRoad(pid, road);
        QVERIFY2(fault.isEmpty(), qPrintable(onRoad(road, pid, fault)));
        const bool ended = E2eWait::waitUntil([&] { return m_client->state() == QProcess::NotRunning; }, kWaitMs);
        QVERIFY2(ended, qPrintable(onRoad(road, pid, QStringLiteral("the client did not end"))));
        QVERIFY2(m_client->exitStatus() == QProcess::NormalExit && m_client->exitCode() == 0,
            qPrintable(onRoad(road, pid, QStringLiteral("the client did not end well"))));
        QVERIFY2(crashDumps().isEmpty(), qPrintable(onRoad(road, pid, QStringLiteral("a crash dump was written"))));
        const QStringList log = m_session->logs().logMessages(kLog);
        QVERIFY2(log.contains(QStringLiteral("******** _finish ****************.")),
            qPrintable(onRoad(road, pid, QStringLiteral("the main log does not tell of the finish"))));
        QVERIFY2(log.value(log.size() - 1) == kEndLine,
            qPrintable(onRoad(road, pid, QStringLiteral("the main log does not end with its end line"))));
        if (road == Road::ChangeUser || road == Road::ServiceSignOut) {
            QVERIFY2(E2eWait::waitUntil([&] { return m_session->sandbox().launcherRan(); }, kWaitMs),
                qPrintable(onRoad(road, pid, QStringLiteral("the launcher was not started"))));
        }
    }

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_session)
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_quit_%1_failed.png").arg(rowName()));
        m_client.reset();
        m_session.reset();
    }

    void quitsWithTheFocusInABox_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<Box>("box");
        QTest::addColumn<uint32_t>("zone");
        QTest::addColumn<qulonglong>("group");
        // The room left for the hall and entered again before the box takes the focus.
        QTest::addColumn<bool>("reentered");
        QTest::newRow("close button, room chat") << Road::CloseButton << Box::RoomChat << 1001u << 1001001ull << false;
        QTest::newRow("window manager close, live-video chat")
            << Road::WindowManagerClose << Box::LiveChat << 1003u << 1003ull << false;
        QTest::newRow("menu exit, notice editor")
            << Road::MenuExit << Box::NoticeEditor << 1001u << 1001001ull << false;
        QTest::newRow("alt+f4, notice editor") << Road::AltF4 << Box::NoticeEditor << 1001u << 1001001ull << false;
        QTest::newRow("alt+f4, room chat") << Road::AltF4 << Box::RoomChat << 1001u << 1001001ull << false;
        QTest::newRow("window manager close, private chat")
            << Road::WindowManagerClose << Box::PrivateChat << 1001u << 1001001ull << false;
        QTest::newRow("change user, broadcast box")
            << Road::ChangeUser << Box::Broadcast << 1001u << 1001001ull << false;
        QTest::newRow("change user, room chat") << Road::ChangeUser << Box::RoomChat << 1001u << 1001001ull << false;
        QTest::newRow("tray exit, room chat") << Road::TrayExit << Box::RoomChat << 1001u << 1001001ull << false;
        QTest::newRow("close button, room chat, room entered again")
            << Road::CloseButton << Box::RoomChat << 1005u << 1005ull << true;
        QTest::newRow("alt+f4, room chat, room entered again")
            << Road::AltF4 << Box::RoomChat << 1005u << 1005ull << true;
        QTest::newRow("service sign-out, room chat")
            << Road::ServiceSignOut << Box::RoomChat << 1001u << 1001001ull << false;
    }

    void quitsWithTheFocusInABox()
    {
        QFETCH(Road, road);
        QFETCH(Box, box);
        QFETCH(uint32_t, zone);
        QFETCH(qulonglong, group);
        QFETCH(bool, reentered);
        startSession(road, box == Box::PrivateChat);
        if (QTest::currentTestFailed())
            return;
        QProcess tray;
        if (road == Road::TrayExit) {
            tray.start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("tray") });
            QVERIFY(tray.waitForStarted(MachinePace::paced(kWaitMs)));
            E2E_WAIT(tray.readAllStandardOutput().contains("ready") || tray.state() != QProcess::Running, kWaitMs);
            QCOMPARE(tray.state(), QProcess::Running);
        }
        m_client = m_session->enterRoom(zone, group, kLog);
        QVERIFY(m_client);
        const QString pid = XTool::pidOf(*m_client);
        // The room is laid out once the window stands still; the live stage's video and title move for good, so
        // there the wait only gives the page its time.
        if (box == Box::LiveChat)
            (void)m_session->shots().stillWindow(pid, { kLiveVideo, kBottomBar });
        else
            QVERIFY(m_session->shots().stillWindow(pid, { kBottomBar }));
        if (reentered) {
            QVERIFY(Journeys::leaveAndEnterDemosRoom(*m_session, pid, kLog));
            E2E_WAIT(m_session->logs().zoneEntries(zone) == 2, kWaitMs);
            QVERIFY(m_session->shots().stillWindow(pid, { kBottomBar }));
        }
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), pid }), 0);
        QVERIFY(focusBox(pid, box, zone, group));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_quit_%1.png").arg(rowName())));

        takeRoadToTheEnd(pid, road);
        tray.kill();
        tray.waitForFinished();
    }

    // The same roads out while a page is still loading (it asks for a picture that never comes): the login
    // page's (with a call for it waiting after a failed sign-on), the hall's, the room's panes, a private chat's
    // or the room broadcast's compose window. The windows go with their page
    // views mid-load, and the client still ends well.
    void quitsWhileAPageLoads_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<Loading>("loading");
        QTest::newRow("login window close, login page") << Road::LoginWindowClose << Loading::LoginPage;
        QTest::newRow("login window close, login page after a failed sign-on")
            << Road::LoginWindowClose << Loading::LoginPageAfterFailedSignOn;
        QTest::newRow("close button, hall") << Road::CloseButton << Loading::Hall;
        QTest::newRow("menu exit, room panes") << Road::MenuExit << Loading::RoomPanes;
        QTest::newRow("change user, room panes") << Road::ChangeUser << Loading::RoomPanes;
        QTest::newRow("service sign-out, room panes") << Road::ServiceSignOut << Loading::RoomPanes;
        QTest::newRow("window manager close, private chat") << Road::WindowManagerClose << Loading::PrivateChat;
        QTest::newRow("menu exit, broadcast window") << Road::MenuExit << Loading::BroadcastWindow;
        QTest::newRow("change user, broadcast window") << Road::ChangeUser << Loading::BroadcastWindow;
    }

    void quitsWhileAPageLoads()
    {
        QFETCH(Road, road);
        QFETCH(Loading, loading);
        startSession(road, loading == Loading::PrivateChat);
        if (QTest::currentTestFailed())
            return;
        QStringList pages;
        switch (loading) {
        case Loading::LoginPage:
        case Loading::LoginPageAfterFailedSignOn:
            pages << QStringLiteral("login.html");
            break;
        case Loading::Hall:
            pages << QStringLiteral("index.html");
            break;
        case Loading::RoomPanes:
            pages << E2eSession::roomPanePages();
            break;
        case Loading::PrivateChat:
            pages << QStringLiteral("pm-chat.html");
            break;
        case Loading::BroadcastWindow:
            pages << QStringLiteral("bordercastAlert.html");
            break;
        }
        QVERIFY(m_session->holdPages(pages));
        const bool atLogin = loading == Loading::LoginPage || loading == Loading::LoginPageAfterFailedSignOn;
        if (atLogin)
            m_client = m_session->startToLoginWindow(kLog, loading == Loading::LoginPageAfterFailedSignOn);
        else if (loading == Loading::Hall)
            m_client = m_session->enterHall(kLog);
        else
            m_client = m_session->enterRoom(1001, 1001001, kLog);
        QVERIFY(m_client);
        const QString pid = XTool::pidOf(*m_client);
        if (!atLogin)
            QVERIFY(m_session->shots().stillWindow(pid, { kBottomBar }));
        if (loading == Loading::LoginPageAfterFailedSignOn) {
            // The box that says the sign-on failed is answered first: it holds the login window's close.
            E2E_WAIT(XTool::boxShown(pid), kWaitMs);
            QVERIFY(XTool::boxKey(pid, "Return"));
            E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
        } else if (loading == Loading::PrivateChat)
            QVERIFY(openPrivateChat(pid));
        else if (loading == Loading::BroadcastWindow)
            QVERIFY(openBroadcast(pid));
        // Every held page asked for its picture and waits for it.
        E2E_WAIT_COMPARE(m_session->heldRequests(), int(pages.size()), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_quit_loading_%1.png").arg(rowName())));
        takeRoadToTheEnd(pid, road);
    }
};

HALVI_TEST_MAIN(e2e_quit)
#include "e2e_quit.moc"
