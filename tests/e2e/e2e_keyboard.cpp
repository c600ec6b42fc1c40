// What a user types with a real keyboard reaches the box he types in, in the real Halvi program under a window
// manager, or with none for a dialog or a private chat that closed (by a button of its own or its x): keys are typed
// through XTest, one stroke after the other, into whichever window has the focus, and the clicks that lead there are
// given as a hand gives them. Each case is something that happens to the user (his first room entry and its sign-in
// tip, the system messages that come at sign-in, the room link's tip, a dialog or a pop-up or a private chat that
// closed, a room switch, a refused sign-in) and a place he types in (the room's chat box, the broadcast line, the
// notice editor, the live room's chat box, the hall's search, the login window); what arrived is read from the engine's
// call log or the main log. Each case starts a client of its own in a new sandbox, whose profile has seen the sign-in
// tip unless the case is about a first entry.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;

// Where the running client stands.
enum class Place { None, Lobby, LiveRoom, Hall };

// Points of the 1024 x 768 main window as the Lobby (zone 1001, its own group, run by the demo user) lays itself
// out: its chat box, broadcast line and button, the notice pane's edit link and, while editing, save link, the head
// bar's room name and room link, the bottom bar's check button, Omar's row (the tree's first user) and the Music
// corner's row in the users' tree.
constexpr QPoint kChatBox = Journeys::kRoomChatBox;
constexpr QPoint kBroadcastLine { 580, 619 };
constexpr QPoint kBroadcastButton { 959, 619 };
constexpr QPoint kNoticeEdit { 1002, 60 };
constexpr QPoint kNoticeSave { 949, 60 };
// The notice pane reaches the window's right edge, and its links stand at the pane's right edge: in a narrower
// window they are as far from that edge.
constexpr int kLaidOutWidth = 1024;
constexpr QPoint kLobbyName { 413, 25 };
constexpr QPoint kLobbyLink { 565, 25 };
constexpr QPoint kCheckButton { 665, 749 };
constexpr QPoint kOmarRow { 70, 290 };
constexpr QPoint kMusicCornerRow { 88, 238 };
// The live stage (zone 1003, its live group): the chat box beside the video, above the video's play bar, and
// the room link in its head bar, further right than the Lobby's for its longer name.
constexpr QPoint kLiveChatBox { 833, 665 };
constexpr QRect kLiveChatTools { 718, 636, 150, 18 };
constexpr QPoint kLiveLink { 582, 25 };
// The hall's search field.
constexpr QPoint kHallSearch { 797, 78 };
// The login window's account and password edits.
constexpr QPoint kAccountEdit { 194, 79 };
constexpr QPoint kPasswordEdit { 194, 127 };
// The start of its status line, under its sign-in button, empty until a login is refused.
constexpr QRect kLoginStatus { 88, 210, 120, 16 };

// The room link's tip and the daily sign-in tip, each the size of its picture.
const QSize kLinkTip(230, 36);
// Dialogs and windows by their sizes: the room settings with their Cancel button, the account dialog, a private
// chat; and the first entry of a user's menu in the tree, the private chat.
const QString kRoomSettings = QStringLiteral("@552x383");
constexpr QPoint kRoomSettingsCancel { 503, 359 };
const QString kAccountDialog = QStringLiteral("@564x383");
const QString kPrivateChat = QStringLiteral("@432x377");
constexpr QPoint kFirstMenuEntry { 40, 12 };

const QString kTipShown = QStringLiteral("ZelAudioClientApp::setTipShownFlag(true)");
// The countdown of a system message, logged once it is shown; the world has two.
const QString kMessageShown = QStringLiteral("sys popwidget start timer (");
constexpr int kWorldMessages = 2;

} // namespace

class e2e_keyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    // The X tool's spy on the window manager's active window, while a case watches it, and the size of the login
    // window the case signed in with.
    std::unique_ptr<QProcess> m_activeSpy;
    QSize m_loginWindow;
    Place m_place = Place::None;
    // The group of the room the client is in.
    uint64_t m_group = 0;
    int m_logs = 0;

    QString pid() const { return XTool::pidOf(*m_client); }
    QStringList calls() const { return m_session->logs().callLogLines(); }
    bool called(const QString &line) const { return calls().contains(line); }

    void stopClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
            m_client.reset();
        }
        if (m_activeSpy) {
            m_activeSpy->kill();
            m_activeSpy->waitForFinished();
            m_activeSpy.reset();
        }
        m_place = Place::None;
    }

    // A sandbox of its own for the case: a profile that has seen the sign-in tip unless it is a new user's, the
    // shipped world with its live pace off and, unless asked for, without the system messages that would stand
    // over the room's lower right corner.
    bool newProfile(bool tipSeen, bool withMessages = false)
    {
        stopClient();
        m_session->reset();
        return m_session->isValid()
            && (!tipSeen || m_session->storeEngineOptions({ { QStringLiteral("signInTipShown"), true } }))
            && m_session->changeWorld([withMessages](QJsonObject &world) {
                   world.insert(QStringLiteral("livePaceMs"), 0);
                   if (!withMessages)
                       world.remove(QStringLiteral("sysPops"));
               });
    }

    QString nextLog() { return QStringLiteral("keys%1").arg(++m_logs); }

    // Enters the room by an action link; true once its window and its chat stand drawn.
    bool enter(uint32_t zone, uint64_t group, Place place)
    {
        stopClient();
        m_client = m_session->enterRoom(zone, group, nextLog());
        if (!m_client)
            return false;
        m_place = place;
        m_group = group;
        return E2eWait::waitUntil(
            [&] {
                return place == Place::LiveRoom
                    ? ScreenShots::drawn(m_session->shots().windowPart(pid(), kLiveChatTools))
                    : Journeys::roomChatDrawn(*m_session, pid());
            },
            kWaitMs);
    }

    // A new client of the case's sandbox, entered where the case starts.
    bool reach(Place place)
    {
        if (place == Place::Hall) {
            stopClient();
            m_client = m_session->enterHall(nextLog());
            m_place = m_client ? Place::Hall : Place::None;
            return m_client && m_session->shots().stillWindow(pid());
        }
        return place == Place::LiveRoom ? enter(1003, 1003, place) : enter(1001, 1001, place);
    }

    // A click on the head bar's room link: the link is copied and its tip comes.
    bool copyTheLink(const QPoint &link)
    {
        const auto tipShown = [&] {
            const QList<QRect> windows = XTool::viewableWindows(pid());
            return std::any_of(
                windows.begin(), windows.end(), [](const QRect &window) { return window.size() == kLinkTip; });
        };
        return XTool::handClick(pid(), link) && E2eWait::waitUntil(tipShown, kWaitMs);
    }

    bool click(const QPoint &at) { return XTool::handClick(pid(), at); }

    // A point of the 1024-pixel window as far from the right edge of the main window as it is.
    QPoint fromTheRight(const QPoint &at) const
    {
        return QPoint(XTool::windowRect(pid()).width() - (kLaidOutWidth - at.x()), at.y());
    }

    // What tells that a text arrived: a line of the engine's call log that starts with the call and holds the
    // piece.
    struct Arrival
    {
        QString call;
        QString piece;
    };

    // Types the rest of the text and ends it as the place's own road does; what tells that the whole arrived, an
    // empty call when a step failed.
    Arrival finish(const QString &place, const QString &rest, const QString &whole)
    {
        if (place == QLatin1String("chat box") || place == QLatin1String("live chat box")) {
            if (!XTool::typeKeys(rest + QStringLiteral("{Return}")))
                return {};
            const QString room
                = m_place == Place::LiveRoom ? QStringLiteral("1003, 1003") : QStringLiteral("1001, %1").arg(m_group);
            return { QStringLiteral("ZelAudioClientApp::sendChat(%1, ").arg(room),
                QLatin1Char('"') + whole + QLatin1Char('"') };
        }
        if (place == QLatin1String("broadcast line")) {
            if (!XTool::typeKeys(rest) || !click(kBroadcastButton))
                return {};
            return { QStringLiteral("ZelAudioClientApp::sendBoardMessage("),
                QLatin1Char('"') + whole + QLatin1Char('"') };
        }
        if (place == QLatin1String("notice editor")) {
            // The editor lies over the notice's text.
            if (!XTool::typeKeys(rest) || !click(fromTheRight(kNoticeSave)))
                return {};
            return { QStringLiteral("ZelAudioClientApp::saveNoticeInfo(1001, 1001, "), whole };
        }
        if (place == QLatin1String("hall search")) {
            if (!XTool::typeKeys(rest + QStringLiteral("{Return}")))
                return {};
            return { QStringLiteral("ZelAudioClientApp::findZone("), QStringLiteral("(%1)").arg(whole) };
        }
        return {};
    }

    bool arrived(const Arrival &arrival) const
    {
        const QStringList lines = calls();
        return std::any_of(lines.begin(), lines.end(),
            [&](const QString &line) { return line.startsWith(arrival.call) && line.contains(arrival.piece); });
    }

    // Where the user clicks to type in the place.
    QPoint pointOf(const QString &place) const
    {
        if (place == QLatin1String("broadcast line"))
            return kBroadcastLine;
        if (place == QLatin1String("notice editor"))
            return fromTheRight(kNoticeEdit);
        if (place == QLatin1String("live chat box"))
            return kLiveChatBox;
        if (place == QLatin1String("hall search"))
            return kHallSearch;
        return kChatBox;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void cleanup()
    {
        // A case that failed leaves its screen for a look, and the next case a client of its own.
        if (QTest::currentTestFailed()) {
            // The meters' and the member count's polls left out.
            QStringList told
                = calls().filter(QRegularExpression(QStringLiteral("^(?!.*(getDeviceLevel|getGroupUserCount))")));
            qInfo().noquote() << "the engine's last calls:"
                              << told.mid(std::max(0, told.size() - 150)).join(QLatin1Char('\n'));
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_keyboard_failed_%1.png").arg(QLatin1String(QTest::currentDataTag())));
            stopClient();
        }
    }

    void cleanupTestCase() { stopClient(); }

    void typedKeysArrive_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("first entry, chat box") << "first entry"
                                               << "chat box"
                                               << "firstday";
        QTest::newRow("system messages, chat box") << "system messages"
                                                   << "chat box"
                                                   << "messages";
        QTest::newRow("link tip, chat box") << "link tip"
                                            << "chat box"
                                            << "linktip";
        QTest::newRow("dialog closed, chat box") << "dialog closed"
                                                 << "chat box"
                                                 << "dialog";
        QTest::newRow("pop-up closed, chat box") << "pop-up closed"
                                                 << "chat box"
                                                 << "popup";
        QTest::newRow("private chat closed, chat box") << "private chat closed"
                                                       << "chat box"
                                                       << "private";
        QTest::newRow("dialog closed by its x, chat box") << "dialog closed by its x"
                                                          << "chat box"
                                                          << "dialogx";
        QTest::newRow("private chat closed by its x, chat box") << "private chat closed by its x"
                                                                << "chat box"
                                                                << "privatex";
        QTest::newRow("link tip, broadcast line") << "link tip"
                                                  << "broadcast line"
                                                  << "tipboard";
        QTest::newRow("link tip, notice editor") << "link tip"
                                                 << "notice editor"
                                                 << "tipnotice";
        QTest::newRow("room switch, chat box") << "room switch"
                                               << "chat box"
                                               << "switched";
        QTest::newRow("link tip, hall search") << "link tip"
                                               << "hall search"
                                               << "1003";
        QTest::newRow("link tip, live chat box") << "link tip"
                                                 << "live chat box"
                                                 << "tiplive";
        QTest::newRow("first entry, broadcast line") << "first entry"
                                                     << "broadcast line"
                                                     << "firstboard";
        QTest::newRow("first entry, notice editor") << "first entry"
                                                    << "notice editor"
                                                    << "firstnotice";
        QTest::newRow("first entry, live chat box") << "first entry"
                                                    << "live chat box"
                                                    << "firstlive";
        QTest::newRow("dialog closed, hall search") << "dialog closed"
                                                    << "hall search"
                                                    << "1002";
        QTest::newRow("refused sign-in, login window") << "refused sign-in"
                                                       << "login window"
                                                       << "demo123";
    }

    void typedKeysArrive()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, place);
        QFETCH(QString, text);
        const Place room = place == QLatin1String("live chat box") ? Place::LiveRoom
            : place == QLatin1String("hall search")
            ? (trigger == QLatin1String("link tip") ? Place::Lobby : Place::Hall)
            : Place::Lobby;

        if (trigger == QLatin1String("refused sign-in")) {
            signInAfterARefusal(text);
            return;
        }
        if (trigger == QLatin1String("first entry")) {
            // A new profile's first entry shows the daily sign-in tip; the room's chat box has the keyboard.
            QVERIFY(newProfile(false));
            QVERIFY(reach(room));
            E2E_WAIT(called(kTipShown), kWaitMs);
            if (place != QLatin1String("chat box") && place != QLatin1String("live chat box"))
                QVERIFY(click(pointOf(place)));
        } else if (trigger == QLatin1String("system messages")) {
            // The user signs in with his keyboard in the login window, an action link taking him into the room;
            // the messages come while the room opens and stay over its corner; the chat box keeps the keyboard.
            QVERIFY(newProfile(true, true));
            m_activeSpy = std::make_unique<QProcess>();
            m_activeSpy->start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("activespy") });
            E2E_WAIT(
                m_activeSpy->readLine().startsWith("ready") || m_activeSpy->state() == QProcess::NotRunning, kWaitMs);
            const QString log = nextLog();
            m_client = m_session->startUntilShown({ QStringLiteral("-entranceApp"),
                                                      QStringLiteral("url=zelaudio://action=EnterZone?zoneid=1001;"
                                                                     "groupid=1001;") },
                log, QStringLiteral("bRunFormPlatform=0."));
            QVERIFY(m_client);
            m_place = room;
            m_group = 1001;
            QVERIFY(m_session->shots().stillWindow(pid()));
            const QSize loginWindow = XTool::windowRect(pid()).size();
            QVERIFY(click(kAccountEdit));
            QVERIFY(XTool::typeKeys(QStringLiteral("demo")));
            QVERIFY(click(kPasswordEdit));
            QVERIFY(XTool::typeKeys(QStringLiteral("demo123{Return}")));
            E2E_WAIT(m_session->logs().logMessages(log).filter(kMessageShown).size() >= kWorldMessages, kWaitMs);
            E2E_WAIT(Journeys::roomChatDrawn(*m_session, pid()), kWaitMs);
            // Both messages stand on the screen beside the main window.
            E2E_WAIT(XTool::viewableWindows(pid()).size() >= 1 + kWorldMessages, kWaitMs);
            m_loginWindow = loginWindow;
        } else {
            QVERIFY(newProfile(true));
            QVERIFY(reach(room));
        }

        QString typedBefore;
        if (trigger == QLatin1String("link tip")) {
            QVERIFY(copyTheLink(m_place == Place::LiveRoom ? kLiveLink : kLobbyLink));
            if (place == QLatin1String("hall search")) {
                QCOMPARE(Journeys::clickLeaveRoom(pid()), 0);
                E2E_WAIT(m_session->logs().logHas(
                             QStringLiteral("keys%1").arg(m_logs), QStringLiteral("mainframe::on_logoutRoom")),
                    kWaitMs);
                QVERIFY(m_session->shots().stillWindow(pid()));
                m_place = Place::Hall;
            }
            QVERIFY(click(pointOf(place)));
        } else if (trigger == QLatin1String("room switch")) {
            // The user clicks into the chat box, then double-clicks another group of the room in the tree; the new
            // group's box has the keyboard.
            QVERIFY(click(pointOf(place)));
            QVERIFY(XTool::pointerAt("doubleclick", pid(), kMusicCornerRow) == 0);
            E2E_WAIT(LogReader::inOrder(calls(),
                         { QStringLiteral("ZelAudioClientApp::enterGroup(1001001"),
                             QStringLiteral("ZelAudioClientApp::getGroupUserList(") })
                         .isEmpty(),
                kWaitMs);
            m_group = 1001001;
        } else if (trigger != QLatin1String("first entry")) {
            // The user types the first half, something opens and closes, he types the rest.
            QVERIFY(click(pointOf(place)));
            typedBefore = text.left(text.size() / 2);
            QVERIFY(XTool::typeKeys(typedBefore));
            const bool byItsX = trigger.endsWith(QLatin1String(" by its x"));
            if (trigger.startsWith(QLatin1String("dialog closed")))
                closeADialog(byItsX);
            else if (trigger == QLatin1String("pop-up closed"))
                closeAPopup();
            else if (trigger.startsWith(QLatin1String("private chat closed")))
                closeAPrivateChat(byItsX);
            if (QTest::currentTestFailed())
                return;
        }

        const Arrival arrival = finish(place, text.mid(typedBefore.size()), text);
        QVERIFY(!arrival.call.isEmpty());
        E2E_WAIT(arrived(arrival), kWaitMs);
        if (m_activeSpy) {
            // Only the login window and then the main window were ever the active one: no message took the keys,
            // not even for a moment.
            const QSize mainWindow = XTool::windowRect(pid()).size();
            const QStringList activated
                = QString::fromLatin1(m_activeSpy->readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &line : activated) {
                const QStringList fields = line.split(QLatin1Char(' '));
                QCOMPARE(fields.size(), 3);
                const QSize size(fields.at(1).toInt(), fields.at(2).toInt());
                QVERIFY2(size == m_loginWindow || size == mainWindow,
                    qPrintable(QStringLiteral("active in turn: ") + activated.join(QStringLiteral(", "))));
            }
        }
        if (place == QLatin1String("hall search")) {
            // The search found the room and entered it.
            m_place = text == QLatin1String("1003") ? Place::LiveRoom : Place::None;
            if (m_place == Place::LiveRoom)
                E2E_WAIT(LogReader::inOrder(calls(),
                             { QStringLiteral("ZelAudioClientApp::findZone(1003)"),
                                 QStringLiteral("ZelAudioClientApp::getGroupUserList(") })
                             .isEmpty(),
                    kWaitMs);
        }
    }

private:
    // The close button (x) at the right end of a window's own title bar.
    static QPoint closeButtonOf(const QString &window) { return QPoint(XTool::windowRect(window).width() - 16, 12); }

    // The room's settings, opened from the head bar's room name and closed with their Cancel button, or by the
    // x of their title bar.
    void closeADialog(bool byItsX)
    {
        if (m_place == Place::Hall) {
            const QString dialog = Journeys::openAccountDialog(pid());
            QCOMPARE(dialog, pid() + kAccountDialog);
            QVERIFY(m_session->shots().stillWindow(dialog));
            QCOMPARE(XTool::xtool({ QStringLiteral("close"), dialog }), 0);
            E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);
            return;
        }
        QVERIFY(click(kLobbyName));
        const QString dialog = pid() + kRoomSettings;
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));
        QVERIFY(XTool::handClick(dialog, byItsX ? closeButtonOf(dialog) : kRoomSettingsCancel));
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);
    }

    // The bottom bar's check menu, opened and left with Escape.
    void closeAPopup()
    {
        QVERIFY(click(kCheckButton));
        E2E_WAIT(XTool::popupRect(pid()).isValid(), kWaitMs);
        QVERIFY(XTool::typeKeys(QStringLiteral("{Escape}")));
        E2E_WAIT(!XTool::popupRect(pid()).isValid(), kWaitMs);
    }

    // A private chat with Omar, opened from his menu in the tree and closed as a window manager closes it, or by
    // the x of its title bar.
    void closeAPrivateChat(bool byItsX)
    {
        const QRect window = XTool::windowRect(pid());
        const QRect menu = XTool::openMenu(pid(), kOmarRow, kWaitMs);
        QVERIFY(window.isValid() && menu.isValid());
        QVERIFY(XTool::click(pid(), menu.topLeft() - window.topLeft() + kFirstMenuEntry));
        const QString chat = pid() + kPrivateChat;
        E2E_WAIT(XTool::windowRect(chat).isValid(), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(chat));
        if (byItsX)
            QVERIFY(XTool::handClick(chat, closeButtonOf(chat)));
        else
            QCOMPARE(XTool::xtool({ QStringLiteral("close"), chat }), 0);
        E2E_WAIT(!XTool::windowRect(chat).isValid(), kWaitMs);
    }

    // A wrong password refused, then the right one typed over it, each sent with Return.
    void signInAfterARefusal(const QString &password)
    {
        // A new user's login window: no account remembered in it.
        QVERIFY(newProfile(false));
        const QString log = nextLog();
        m_client = m_session->startUntilShown(
            { QStringLiteral("-entranceApp") }, log, QStringLiteral("bRunFormPlatform=0."));
        QVERIFY(m_client);
        QVERIFY(m_session->shots().stillWindow(pid()));
        QVERIFY(click(kAccountEdit));
        QVERIFY(XTool::typeKeys(QStringLiteral("demo")));
        QVERIFY(click(kPasswordEdit));
        QVERIFY(XTool::typeKeys(QStringLiteral("wrongpw{Return}")));
        // The refusal ends the login the engine ran, and the window says so under its button.
        E2E_WAIT(called(QStringLiteral("ZelAudioClientApp::stopLogin()")), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLoginStatus)), kWaitMs);
        QString over = QStringLiteral("{BackSpace}").repeated(7);
        QVERIFY(XTool::typeKeys(over + password + QStringLiteral("{Return}")));
        E2E_WAIT(m_session->logs().logHas(log, QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")), kWaitMs);
        const QStringList lines = calls();
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                     [](const QString &line) { return line.startsWith(QStringLiteral("ZelAudioClientApp::login(")); }),
            2);
    }
};

HALVI_TEST_MAIN(e2e_keyboard)
#include "e2e_keyboard.moc"
