// The room chat in the real Halvi program: the demo user enters zone 1001, group "Music corner" by an action
// link; the world's chat script sends lines, markup that tries to call the chat page's object, a tip and a room
// broadcast; the user types a line into the chat input and sends it with Return. The engine's call log shows
// the line sent and its echo arriving, and none of the operations the markup tried. A room entered from the
// hall after another starts with an empty chat. A line typed right after another is held back and sent by the
// next Return. After Send, or any other control beside a chat's box, the next line typed goes from the box.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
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

const QString kLog = QStringLiteral("chat");
constexpr int kWaitMs = 30000;
const QString kChatEcho = QStringLiteral("notice 118 result 0");

} // namespace

class e2e_room_chat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_room_chat_failed_%1_%2.png")
                    .arg(QLatin1String(QTest::currentTestFunction()))
                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        stopClient();
    }

    void typedLineAndScriptedMarkup()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, kLog);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // The chat page is up once the script's first line has been handed to the room.
        E2E_WAIT(m_session->logs().callLogLines().contains(kChatEcho), kWaitMs);

        // Into the chat input, as a user's hand does: click it, type, press Return.
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), pid, QString::number(kInputX), QString::number(kInputY) }), 0);
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("hello") }));
        QVERIFY(XTool::press(pid, QStringLiteral("space")));
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("room42") }));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));

        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"hello room42\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        // The engine hands the line back to the whole group, the sender included.
        E2E_WAIT(
            m_session->logs().callLogLines().lastIndexOf(kChatEcho) > m_session->logs().callLogLines().indexOf(sent),
            kWaitMs);

        // The script's broadcast comes after its markup lines and its tip.
        E2E_WAIT(LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::decodeRoomBroadcast("))
                >= 0,
            kWaitMs);
        // The line after the broadcast comes a script step later; by then the broadcast line is on the page.
        E2E_WAIT(m_session->logs().callLogLines().lastIndexOf(kChatEcho) > LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::decodeRoomBroadcast(")),
            kWaitMs);
        // The room is live (users chat and come and go), so the picture is kept even when it never stands still.
        (void)m_session->shots().stillWindow(pid);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_chat.png")));

        // None of what the markup tried reached the engine.
        for (const QString &line : m_session->logs().callLogLines()) {
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::sendBoardMessage(")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::ignoreText(")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("ZelAudioClientApp::ignoreSpeak(")), qPrintable(line));
        }
        client->kill();
        client->waitForFinished();
    }

    // The chat of the room before is gone in the next one: after a line in the Music corner, back in the hall
    // and into Friends of Jazz, the chat pane shows what a client that entered Friends of Jazz first shows.
    void nextRoomStartsWithAnEmptyChat()
    {
        // A still world: no scripted lines, nobody comes or goes. The shipped chat script starts 3 s after each
        // entry, which a busy machine can take before the pane is compared.
        QVERIFY(m_session->useWorld(
            QJsonObject { { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("chatScript"), QJsonArray() } }));
        QImage fresh;
        {
            std::unique_ptr<QProcess> client = m_session->enterRoom(1002, 1002, QStringLiteral("fresh"));
            QVERIFY(client);
            const QString pid = XTool::pidOf(*client);
            E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, kChatPane)), kWaitMs);
            QVERIFY(m_session->shots().stillWindow(pid, kBesideTheChat));
            fresh = m_session->shots().windowPart(pid, kChatPane);
            QVERIFY(!fresh.isNull());
            client->kill();
            client->waitForFinished();
        }

        const QString log = QStringLiteral("next");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(intoTheInput(pid));
        QVERIFY(XTool::act({ QStringLiteral("type"), pid, QStringLiteral("hello") }));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));
        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"hello\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(pid, kChatPane) != fresh, kWaitMs);

        QVERIFY(Journeys::clickLeaveRoom(pid) == 0);
        E2E_WAIT(m_session->logs().logHas(log, QStringLiteral("mainframe::on_logoutRoom")), kWaitMs);
        QVERIFY(XTool::click(pid, kJazzEnter));
        // The engine is asked into zone 1002 (its server first).
        const auto enteredJazz = [&] {
            const QStringList lines = m_session->logs().callLogLines();
            return std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                return line.startsWith(QStringLiteral("ZelAudioClientApp::enterZone("))
                    && line.contains(QStringLiteral(", 1002, "));
            });
        };
        E2E_WAIT(enteredJazz(), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(pid, kChatPane) == fresh, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_chat_next_room.png")));
        client->kill();
        client->waitForFinished();
    }

    // Two lines typed one right after the other: the second, within half a second of the first, is held back
    // without a word and stays in the input; the next Return sends it, once.
    void fastLineIsSentByTheNextReturn()
    {
        // A sandbox of its own: the still world of the case before cannot be changed in its sandbox.
        m_session->reset();
        QVERIFY(m_session->isValid());
        // A still world, without the system messages that would take the keyboard from the input.
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 },
            { QStringLiteral("chatScript"), QJsonArray() }, { QStringLiteral("sysPops"), QJsonArray() } }));
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, QStringLiteral("fast"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(intoTheInput(pid));
        const QString first = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"first line\")");
        const QString second = QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001001, \"second line\")");
        QVERIFY(Journeys::typeTwoLinesFast(
            *m_session, QStringLiteral("first line"), QStringLiteral("second line"), first, second));
        E2E_WAIT(m_session->logs().callLogLines().contains(second), kWaitMs);
        QCOMPARE(m_session->logs().callLogLines().count(second), 1);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_chat_fast_line.png")));
        client->kill();
        client->waitForFinished();
    }

    // After a click on Send the keyboard is back in the box the line came from: the next line, typed and sent with
    // Return, arrives too. Keys and clicks go through XTest as a hand gives them, under the suite's window manager.
    void sendByClickThenReturn_data() { chatPlaces(); }

    void sendByClickThenReturn()
    {
        QFETCH(QString, place);
        QVERIFY(into(place));
        QVERIFY(XTool::typeKeys(QStringLiteral("sent by click")));
        QVERIFY(XTool::handClick(m_target, m_send));
        E2E_WAIT(sentLines().contains(QStringLiteral("sent by click")), kWaitMs);
        // The next line comes after the chat's half-second flood guard, which would hold back even a typed one.
        QElapsedTimer since;
        since.start();
        E2E_WAIT(since.hasExpired(kFloodGuardMs), kWaitMs);
        QVERIFY(XTool::typeKeys(QStringLiteral("then by return{Return}")));
        E2E_WAIT(sentLines().contains(QStringLiteral("then by return")), kWaitMs);
        QCOMPARE(sentLines(), QStringList({ QStringLiteral("sent by click"), QStringLiteral("then by return") }));
        stopClient();
    }

    // After a click on each control beside the chat box (the font bar's bold, italic, underline and colour, a size
    // picked from its list, the gift button), the next line typed and sent by Return arrives as the box showed it.
    // One client a chat serves every control; keys and clicks go through XTest as a hand gives them.
    void controlsBesideTheBoxThenReturn_data()
    {
        QTest::addColumn<QString>("place");
        for (const char *place : { "room chat", "live room chat", "private chat" })
            QTest::newRow(place) << QString::fromLatin1(place);
    }

    void controlsBesideTheBoxThenReturn()
    {
        QFETCH(QString, place);
        QVERIFY(into(place));
        QStringList expected;
        QElapsedTimer sinceSent;
        for (const Control &control : controlsOf(place)) {
            const int fontsSet = callsTo(QStringLiteral("setChatFont"));
            const QImage before = m_session->shots().windowPart(m_target, control.face);
            for (const QPoint &point : control.clicks)
                QVERIFY(XTool::handClick(m_target, point));
            E2E_WAIT(worked(place, control, before, fontsSet), kWaitMs);
            // Each line comes after the chat's half-second flood guard, which would hold back even a typed one.
            if (sinceSent.isValid())
                E2E_WAIT(sinceSent.hasExpired(kFloodGuardMs), kWaitMs);
            const QString line = QStringLiteral("after %1").arg(QLatin1String(control.name));
            QVERIFY(XTool::typeKeys(line + QStringLiteral("{Return}")));
            expected.append(line);
            E2E_WAIT(sentLines().size() == expected.size(), kWaitMs);
            QCOMPARE(sentLines(), expected);
            sinceSent.start();
        }
        (void)m_session->shots().saveScreen(QStringLiteral("e2e_room_chat_controls_%1.png")
                                                .arg(QString(place).replace(QLatin1Char(' '), QLatin1Char('_'))));
        stopClient();
    }

    // A line of 600 characters typed in one burst, as a paste comes: the box takes what one line sends (the
    // private chat's its own 256) and no more, and Return sends all it holds and nothing it did not show, once.
    void aLongLineSendsWhatTheBoxShows_data() { chatPlaces(); }

    void aLongLineSendsWhatTheBoxShows()
    {
        QFETCH(QString, place);
        QVERIFY(into(place));
        QString line;
        while (line.size() < 600)
            line += QStringLiteral("%1abcdefghi").arg(line.size() / 10 % 10);
        // Once full, the box takes no more: a letter typed at its start is not taken either.
        QVERIFY(XTool::typeKeys(line + QStringLiteral("{Home}x{Return}")));
        const int bound = place == QLatin1String("private chat") ? 256 : 511;
        E2E_WAIT(!sentLines().isEmpty(), kWaitMs);
        QCOMPARE(sentLines(), QStringList { line.left(bound) });
        (void)m_session->shots().saveScreen(QStringLiteral("e2e_room_chat_long_%1.png")
                                                .arg(QString(place).replace(QLatin1Char(' '), QLatin1Char('_'))));
        stopClient();
    }

    // A private line the engine refuses, its peer gone while the client has not heard of it yet: the window shows
    // no line of the user's own and a tip that the line did not go, and the line stays in the box, whole, as
    // the next Return shows.
    void aRefusedPrivateLineStaysInTheBox()
    {
        // Omar leaves the Lobby; the room hears of it 20 s later.
        const QJsonArray script { QJsonObject { { QStringLiteral("kind"), QStringLiteral("leave") },
            { QStringLiteral("from"), 20005 }, { QStringLiteral("group"), 1001 } } };
        QVERIFY(into(QStringLiteral("private chat"), script, 20000));
        QVERIFY(QFile::remove(scriptHold()));
        E2E_WAIT(m_session->logs().appLogLines(m_log).filter(QStringLiteral("user 20005 left the group")).size() == 1,
            kWaitMs);
        QVERIFY(XTool::typeKeys(QStringLiteral("are you there{Return}")));
        E2E_WAIT(sentLines().contains(QStringLiteral("are you there")), kWaitMs);
        // The tip in its orange, and no line in the green of the user's own name.
        E2E_WAIT(coloured(m_session->shots().windowPart(m_target, kPrivateMessages), kTipOrange) > 20, kWaitMs);
        QCOMPARE(coloured(m_session->shots().windowPart(m_target, kPrivateMessages), kOwnNameGreen), 0);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_chat_refused_private.png")));
        QVERIFY(XTool::typeKeys(QStringLiteral(" again{Return}")));
        E2E_WAIT(sentLines().contains(QStringLiteral("are you there again")), kWaitMs);
        stopClient();
    }

private:
    // The private chat's message list, below its head, above its input area; the colours of a warning tip and of
    // the user's own name there.
    static constexpr QRect kPrivateMessages { 1, 66, 430, 230 };
    static constexpr QRgb kTipOrange = 0xde5b21;
    static constexpr QRgb kOwnNameGreen = 0x1e8a76;
    // A pressed style button of a font bar; the colour after the first, the orange of the palette.
    static constexpr QRgb kPressedGreen = 0xd5efe9;

    // How many pixels of the picture are near the colour.
    static int coloured(const QImage &part, QRgb colour)
    {
        int found = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                const QColor c = part.pixelColor(x, y);
                const bool near = std::abs(c.red() - qRed(colour)) < 24 && std::abs(c.green() - qGreen(colour)) < 24
                    && std::abs(c.blue() - qBlue(colour)) < 24;
                found += near ? 1 : 0;
            }
        }
        return found;
    }

    // The chat pane's part with its first lines, left of where system messages pop up, in the main window; and
    // the Enter button of Friends of Jazz in the hall, right of the Lobby's.
    static constexpr QRect kChatPane { 270, 300, 500, 200 };
    static constexpr QPoint kJazzEnter { 711, 191 };
    // System messages slide in at the lower right whenever they come.
    const QList<QRect> kBesideTheChat { QRect(kChatPane.right() + 1, 0, 1024, 768) };
    // The chat input's place in the main window, as the room lays out its chat pane on the test screen.
    static constexpr int kInputX = 500;
    static constexpr int kInputY = 700;

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    // The window the user types in (the main window, or the private chat's) and its Send button there.
    QString m_target;
    QPoint m_send;
    int m_runs = 0;
    QString m_log;

    QString scriptHold() const { return m_session->sandbox().root() + QStringLiteral("/script-hold"); }

    static constexpr int kFloodGuardMs = 500;
    // In the Lobby (zone 1001, its own group): the room chat's Send button, and Omar's row (the tree's first user)
    // with the first entry of his menu, the private chat. In the live stage (zone 1003, its live group): the chat
    // box beside the video and its Send button, where its font tools are drawn. In the stage group: the send box
    // and its button, by their distances from the window's lower right corner.
    static constexpr QPoint kRoomSend { 980, 708 };
    static constexpr QPoint kOmarRow { 70, 290 };
    static constexpr QPoint kFirstMenuEntry { 40, 12 };
    static constexpr QPoint kLiveBox { 833, 665 };
    static constexpr QPoint kLiveSend { 980, 708 };
    static constexpr QRect kLiveChatTools { 718, 636, 150, 18 };
    static constexpr QPoint kStageSendFromCorner { 50, 37 };
    // The private chat window, its input box and its Send button.
    const QString kPrivateChat = QStringLiteral("@432x377");
    static constexpr QPoint kPrivateBox { 150, 350 };
    static constexpr QPoint kPrivateSend { 397, 352 };

    // A control beside a chat box: its name in the line sent after it, its face in the window the user types in,
    // and the points clicked on it there (the size box opens its list, which a size is picked from, 45 pixels
    // above the box).
    struct Control
    {
        const char *name;
        QRect face;
        QList<QPoint> clicks;
    };

    // The font bar lies above the box at the chat view's left, its controls 20 pixels high; the gift button at the
    // view's right. The room chat's and the live room's chat views end at 1017 and 728 in the main window (their
    // Send 37 and 20 pixels in), and start at 262 and 710; the private chat's view lies at 1, 35, 430 by 341.
    static QList<Control> controlsOf(const QString &place)
    {
        const bool inPrivate = place == QLatin1String("private chat");
        const int left = inPrivate ? 1 : place == QLatin1String("live room chat") ? 710 : 262;
        const int top = inPrivate ? 300 : 634;
        const auto control = [&](const char *name, int x, int width) {
            const QRect face(left + x, top, width, 20);
            return Control { name, face, { face.center() } };
        };
        QList<Control> controls { control("bold", 56, 24), control("italic", 84, 24), control("underline", 112, 24),
            control("colour", 138, 24), control("size", 8, 44) };
        controls.last().clicks.append(controls.last().face.center() - QPoint(0, 45));
        if (!inPrivate)
            controls.append({ "gift", QRect(984, 638, 21, 15), { { 994, 645 } } });
        // The chat's lines, at their right end, clear of the names that open a menu: read and clicked, not typed in.
        const QPoint lines = inPrivate ? QPoint(400, 200) : QPoint(990, 450);
        controls.append({ "lines", QRect(lines - QPoint(10, 10), QSize(20, 20)), { lines } });
        // Beside the live room's chat, the video in the page: a click on it is no place to type either.
        if (place == QLatin1String("live room chat"))
            controls.append({ "video", QRect(260, 300, 200, 200), { { 360, 400 } } });
        return controls;
    }

    // How many times the engine was called by the name.
    int callsTo(const QString &name) const
    {
        const QString prefix = QStringLiteral("ZelAudioClientApp::%1(").arg(name);
        const QStringList lines = m_session->logs().callLogLines();
        return int(
            std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(prefix); }));
    }

    // Whether the control did its work: the room's chats hand a font to the engine, and a gift to the room; the
    // private chat keeps its font and shows it on its bar (a style pressed, the colour, the size in its box).
    bool worked(const QString &place, const Control &control, const QImage &before, int fontsSet) const
    {
        const QString name = QLatin1String(control.name);
        // The lines and the video do nothing on one click: the click was made.
        if (name == QLatin1String("video") || name == QLatin1String("lines"))
            return true;
        if (name == QLatin1String("gift"))
            return m_session->logs().logHasPrefix(m_log, QStringLiteral("send_gift=(id=1, num=1)"));
        if (place != QLatin1String("private chat"))
            return callsTo(QStringLiteral("setChatFont")) == fontsSet + 1;
        const QImage face = m_session->shots().windowPart(m_target, control.face);
        if (name == QLatin1String("size"))
            return !face.isNull() && face != before;
        const QImage inside = face.copy(face.rect().adjusted(3, 3, -3, -3));
        const QRgb shown = name == QLatin1String("colour") ? kTipOrange : kPressedGreen;
        return coloured(inside, shown) > inside.width() * inside.height() / 3;
    }

    static void chatPlaces()
    {
        QTest::addColumn<QString>("place");
        for (const char *place : { "room chat", "live room chat", "stage", "private chat" })
            QTest::newRow(place) << QString::fromLatin1(place);
    }

    void stopClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
            m_client.reset();
        }
    }

    // The bodies of the chat lines the engine was handed, oldest first.
    QStringList sentLines() const
    {
        QStringList bodies;
        for (const QString &line : m_session->logs().callLogLines()) {
            if (!line.startsWith(QStringLiteral("ZelAudioClientApp::sendChat(")))
                continue;
            const int open = line.indexOf(QLatin1Char('"'));
            bodies.append(line.mid(open + 1, line.size() - open - 3));
        }
        return bodies;
    }

    // A client of its own in a still world, entered where the place is, the place's box clicked as a hand does;
    // its window and Send button kept for the case. False when a step failed.
    // With a script (the world's "chatScript"), it plays only once the hold file (scriptHold) is gone.
    bool into(const QString &place, const QJsonArray &script = {}, int scriptPaceMs = 500)
    {
        stopClient();
        m_session->reset();
        if (!m_session->isValid() || !m_session->changeWorld([&](QJsonObject &world) {
                world.insert(QStringLiteral("livePaceMs"), 0);
                world.insert(QStringLiteral("chatScript"), script);
                world.insert(QStringLiteral("chatScriptPaceMs"), scriptPaceMs);
                world.remove(QStringLiteral("sysPops"));
            })
            || !m_session->storeEngineOptions({ { QStringLiteral("signInTipShown"), true } }))
            return false;
        if (!script.isEmpty()) {
            QFile hold(scriptHold());
            if (!hold.open(QIODevice::WriteOnly))
                return false;
            m_session->sandbox().setEnvironmentVariable(QStringLiteral("HALVI_SIM_SCRIPT_HOLD"), scriptHold());
        }
        const QString log = QStringLiteral("keys%1").arg(++m_runs);
        m_log = log;
        const bool live = place == QLatin1String("live room chat");
        const bool stage = place == QLatin1String("stage");
        m_client = live ? m_session->enterRoom(1003, 1003, log)
            : stage     ? m_session->enterRoom(1003, 1003001, log)
                        : m_session->enterRoom(1001, 1001, log);
        if (!m_client)
            return false;
        const QString pid = XTool::pidOf(*m_client);
        m_target = pid;
        const auto drawn = [&] {
            return live ? ScreenShots::drawn(m_session->shots().windowPart(pid, kLiveChatTools))
                : stage ? true
                        : Journeys::roomChatDrawn(*m_session, pid);
        };
        // The live room's video never stands still; its chat stands drawn once its font tools are.
        if (!E2eWait::waitUntil(drawn, kWaitMs) || (!live && !m_session->shots().stillWindow(pid)))
            return false;
        if (live) {
            m_send = kLiveSend;
            return XTool::handClick(pid, kLiveBox);
        }
        if (stage) {
            const QRect window = XTool::windowRect(pid);
            m_send = QPoint(window.width(), window.height()) - kStageSendFromCorner;
            return window.isValid() && XTool::handClick(pid, QPoint(kInputX, window.height() - 37));
        }
        if (place == QLatin1String("room chat")) {
            m_send = kRoomSend;
            return XTool::handClick(pid, Journeys::kRoomChatBox);
        }
        // The private chat with Omar, from his menu in the tree.
        const QRect window = XTool::windowRect(pid);
        const QRect menu = XTool::openMenu(pid, kOmarRow, kWaitMs);
        if (!window.isValid() || !menu.isValid()
            || !XTool::click(pid, menu.topLeft() - window.topLeft() + kFirstMenuEntry))
            return false;
        m_target = pid + kPrivateChat;
        m_send = kPrivateSend;
        return E2eWait::waitUntil([&] { return XTool::windowRect(m_target).isValid(); }, kWaitMs)
            && m_session->shots().stillWindow(m_target) && XTool::handClick(m_target, kPrivateBox);
    }

    // Into the chat input of the room the client entered, as a user clicks it: false when a step failed.
    bool intoTheInput(const QString &pid)
    {
        // The chat page is up once it shows the group's microphone rule; the input takes keys once the room stands
        // laid out and the window has the keyboard.
        return E2eWait::waitUntil(
                   [&] { return ScreenShots::drawn(m_session->shots().windowPart(pid, kChatPane)); }, kWaitMs)
            && m_session->shots().stillWindow(pid, kBesideTheChat)
            && XTool::xtool({ QStringLiteral("focus"), pid }) == 0 && XTool::click(pid, QPoint(kInputX, kInputY));
    }
};

HALVI_TEST_MAIN(e2e_room_chat)
#include "e2e_room_chat.moc"
