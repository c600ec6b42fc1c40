// Private chat, unread messages and the room broadcast compose window in the real Halvi program: the demo user
// enters the Music corner (zone 1001) by an action link; Sofia writes to him privately, once plainly and once
// with markup that tries to call the page's objects. The room bar's unread button lights and opens the popup of
// unread items; clicking Sofia opens her window with her messages, once; a reply goes to the engine as a private
// message and her answer arrives. Then the group's broadcast window sends a broadcast, and refuses one too long,
// typed after the first without a click into the input.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("private");
constexpr int kWaitMs = 30000;
const QString kPrivate = QStringLiteral("notice 118 result 0");
const QString kFirst = QStringLiteral("Are you coming to the open mic tonight?");
const QString kVector = QStringLiteral(
    "<img src=x onerror=\"chat.send_boardmsg('pm')\"><svg onload=\"privatechat.send_msg('%7B%7D','hijack')\"></svg>");

// Sofia writes twice, privately, shortly after the entry; nobody else in the world chats or moves.
void privateScript(QJsonObject &world)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    world.remove(QStringLiteral("sysPops"));
    world.insert(QStringLiteral("chatScriptPaceMs"), 500);
    QJsonArray script;
    for (const QString &text : { kFirst, kVector }) {
        QJsonObject step;
        step.insert(QStringLiteral("kind"), QStringLiteral("private"));
        step.insert(QStringLiteral("group"), 1001001);
        step.insert(QStringLiteral("from"), 20006);
        step.insert(QStringLiteral("text"), text);
        script.append(step);
    }
    world.insert(QStringLiteral("chatScript"), script);
}

int count(const QStringList &lines, const QString &line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

// The orange of a lit unread button, in a part of the window.
int orangeIn(const QImage &part)
{
    int orange = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QColor c = part.pixelColor(x, y);
            orange += c.red() > 200 && c.green() > 70 && c.green() < 120 && c.blue() < 60 ? 1 : 0;
        }
    }
    return orange;
}

} // namespace

class e2e_room_private : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->changeWorld(privateScript));
    }

    void privateChatAndBroadcast()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, kLog);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QRect window = XTool::windowRect(pid);
        QVERIFY(window.isValid());
        E2E_WAIT_COMPARE(count(m_session->logs().callLogLines(), kPrivate), 2, kWaitMs);
        // Her messages wait: the room bar's unread button lights.
        const QRect button(kMessagesX - 30, kMessagesY - 8, 60, 16);
        E2E_WAIT(orangeIn(m_session->shots().windowPart(pid, button)) > 200, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_private_badge.png")));
        const QString x = QString::number(kMessagesX);
        const QString y = QString::number(kMessagesY);
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), pid, x, y }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), pid, x, y }), 0);
        const QString popup = pid + QStringLiteral("@258x170");
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("where"), popup }), 0, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(popup, QStringLiteral("e2e_room_private_popup.png")));
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), popup, QStringLiteral("100"), QStringLiteral("47") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), popup, QStringLiteral("100"), QStringLiteral("47") }), 0);
        const QString chat = pid + QStringLiteral("@432x377");
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("where"), chat }), 0, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(chat, QStringLiteral("e2e_room_private_window.png")));
        // Her picture was fetched into the sandbox's own picture folder, never the build's.
        E2E_WAIT(QFileInfo::exists(m_session->sandbox().appDir() + QStringLiteral("/img/user/20006.png")), kWaitMs);
        // Other suites fetch pictures into the build's folder while this one runs, so the check is on the place,
        // not on the build's files: the sandbox's folder resolves outside the build.
        const QString sandboxImg
            = QFileInfo(m_session->sandbox().appDir() + QStringLiteral("/img/user")).canonicalFilePath();
        QVERIFY(
            !sandboxImg.startsWith(QFileInfo(QStringLiteral(HALVI_BIN_DIR)).canonicalFilePath() + QLatin1Char('/')));
        // Nothing is left unread: the button goes dark.
        E2E_WAIT(orangeIn(m_session->shots().windowPart(pid, button)) == 0, kWaitMs);

        // A reply, typed into her window's input box and sent with its button.
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), chat, QStringLiteral("150"), QStringLiteral("350") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), chat, QStringLiteral("hello") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), chat, QStringLiteral("space"), QStringLiteral("down") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), chat, QStringLiteral("space"), QStringLiteral("up") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), chat, QStringLiteral("sofia") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), chat, QStringLiteral("397"), QStringLiteral("352") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), chat, QStringLiteral("397"), QStringLiteral("352") }), 0);
        const QString sent = QStringLiteral("ZelAudioClientApp::sendChat(1001, 20006, \"hello sofia\")");
        E2E_WAIT(m_session->logs().callLogLines().contains(sent), kWaitMs);
        E2E_WAIT_COMPARE(count(m_session->logs().callLogLines(), kPrivate), 3, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(chat, QStringLiteral("e2e_room_private_reply.png")));

        // The group's menu offers the room broadcast window.
        const QString gx = QString::number(kGroupX);
        const QString gy = QString::number(kGroupY);
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), pid, gx, gy }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("rclick"), pid, gx, gy }), 0);
        QRect menu;
        E2E_WAIT((menu = XTool::popupRect(pid)).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(pid + QStringLiteral("@%1x%2").arg(menu.width()).arg(menu.height()),
            QStringLiteral("e2e_room_private_menu.png")));
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(40, kBroadcastEntryY);
        QCOMPARE(
            XTool::xtool({ QStringLiteral("move"), pid, QString::number(entry.x()), QString::number(entry.y()) }), 0);
        QCOMPARE(
            XTool::xtool({ QStringLiteral("click"), pid, QString::number(entry.x()), QString::number(entry.y()) }), 0);
        const QString compose = pid + QStringLiteral("@554x377");
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("where"), compose }), 0, kWaitMs);

        // A broadcast to the group, for every identity: the engine takes it and says so.
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), compose, QStringLiteral("100"), QStringLiteral("240") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), compose, QStringLiteral("openmic") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), compose, QStringLiteral("509"), QStringLiteral("350") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), compose, QStringLiteral("509"), QStringLiteral("350") }), 0);
        const QString board
            = QStringLiteral("ZelAudioClientApp::sendBoardMessage(\"openmic\", 1001001, 8, [0,1,2,4,6,8,16,128])");
        E2E_WAIT(m_session->logs().callLogLines().contains(board), kWaitMs);
        E2E_WAIT(m_session->logs().callLogLines().contains(QStringLiteral("notice 5001 result 0")), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(compose, QStringLiteral("e2e_room_private_broadcast.png")));

        // 513 characters (the input was emptied by the accepted send), typed at once without a click into the input,
        // where the keyboard is back after Send: the box says the limit, nothing is sent, the text stays in the input.
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), compose, QString(513, QLatin1Char('b')) }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("move"), compose, QStringLiteral("509"), QStringLiteral("350") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), compose, QStringLiteral("509"), QStringLiteral("350") }), 0);
        // The message box: 318 x 143 inside its frame and title bar.
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("where"), pid + QStringLiteral("@320x174") }), 0, kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(
            pid + QStringLiteral("@320x174"), QStringLiteral("e2e_room_private_maxlen.png")));
        int boards = 0;
        for (const QString &line : m_session->logs().callLogLines()) {
            // Nothing the markup tried reached the engine.
            QVERIFY2(!line.contains(QStringLiteral("hijack")) && !line.contains(QStringLiteral("(\"pm\"")),
                qPrintable(line));
            boards += line.startsWith(QStringLiteral("ZelAudioClientApp::sendBoardMessage(")) ? 1 : 0;
        }
        QCOMPARE(boards, 1);

        client->kill();
        client->waitForFinished();
    }

private:
    // The room bar's unread button in the main window, as the room lays out its bar on the test screen.
    static constexpr int kMessagesX = 725;
    static constexpr int kMessagesY = 749;
    // The Music corner's row in the room's tree.
    static constexpr int kGroupX = 88;
    static constexpr int kGroupY = 238;
    // The group menu's third entry, "Send a room broadcast", 25 pixels an entry.
    static constexpr int kBroadcastEntryY = 62;

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_private)
#include "e2e_room_private.moc"
