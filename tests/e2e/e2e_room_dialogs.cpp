// The room dialogs in the real Halvi program: the room manager clicks the room's name in the head bar, the
// settings dialog opens and saves a new welcome text; an action link into a password room opens the password
// dialog, a wrong password shows its error and keeps the dialog without entering, the right one enters. A group
// manager's group settings, sent once he has gone to another group, are refused by the engine: the dialog stays
// with what he typed, and OK sends it again.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;

// The room's name in the head bar, in main-window coordinates.
constexpr int kZoneNameX = 413;
constexpr int kZoneNameY = 24;

// The room settings dialog (552 x 383): its welcome text box and its OK button.
const QString kSettingsSize = QStringLiteral("@552x383");
constexpr int kWelcomeX = 300;
constexpr int kWelcomeY = 252;
constexpr int kSettingsOkX = 363;
constexpr int kSettingsOkY = 360;

// The password dialog (344 x 183): its password box and its enter button.
const QString kPasswordSize = QStringLiteral("@344x183");
constexpr int kPasswordX = 220;
constexpr int kPasswordY = 86;
constexpr int kEnterX = 227;
constexpr int kEnterY = 160;
// The caption left of the room's name, a blank part of the dialog.
constexpr QPoint kPasswordCaption { 60, 58 };

// The sub-room settings dialog (552 x 383): its name box, its password box and switch, and its OK button; the Music
// corner's row in the room tree, the tree's top row (the Lobby) and the entries of a group's menu for a group manager
// (25 pixels apart).
const QString kGroupSettingsSize = QStringLiteral("@552x383");
constexpr QPoint kGroupNameBox { 300, 50 };
constexpr QPoint kGroupPasswordBox { 267, 128 };
constexpr QPoint kGroupPasswordSwitch { 417, 128 };
constexpr QPoint kGroupSettingsOk { 363, 360 };
constexpr QPoint kMusicCornerRow { 88, 238 };
constexpr QPoint kTopRow { 70, 212 };
constexpr int kEntryX = 40;
constexpr int kFirstEntryY = 12;
constexpr int kEnterEntryY = 12 + 3 * 25;

// The demo manages the Music corner's group only (identity 4 in the room), and nobody comes, goes or speaks.
void groupManagerWorld(QJsonObject &world)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    E2eSession::changeZone(world, 1001, [](QJsonObject &zone) {
        QJsonArray managers;
        for (const QJsonValue &manager : zone.value(QStringLiteral("managers")).toArray()) {
            if (manager.toObject().value(QStringLiteral("userId")).toInt() != 10001)
                managers.append(manager);
        }
        managers.append(QJsonObject { { QStringLiteral("userId"), 10001 }, { QStringLiteral("identity"), 4 } });
        zone.insert(QStringLiteral("managers"), managers);
    });
}

// Opens the menu of the tree's row at the point and clicks its entry at the height; whether every step went.
bool pickEntry(const QString &pid, const QPoint &row, int entryY)
{
    const QRect window = XTool::windowRect(pid);
    const QRect menu = XTool::openMenu(pid, row, kWaitMs);
    return window.isValid() && menu.isValid()
        && XTool::click(pid, menu.topLeft() - window.topLeft() + QPoint(kEntryX, entryY))
        && halvi::test::E2eWait::waitUntil([&] { return !XTool::popupRect(pid).isValid(); }, kWaitMs);
}

QString num(int value)
{
    return QString::number(value);
}

} // namespace

class e2e_room_dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
    }

    void roomSettingsSaveTheWelcomeText()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, QStringLiteral("settings"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString dialog = pid + kSettingsSize;

        QCOMPARE(XTool::xtool({ QStringLiteral("click"), pid, num(kZoneNameX), num(kZoneNameY) }), 0);
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        // The page fills its fields once loaded (the welcome text's first words are drawn); then the welcome text gets
        // more words.
        E2E_WAIT(
            ScreenShots::drawn(m_session->shots().windowPart(dialog, QRect(kWelcomeX - 170, kWelcomeY - 28, 160, 20))),
            kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), dialog, num(kWelcomeX), num(kWelcomeY) }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), dialog, QStringLiteral("End"), QStringLiteral("down") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("key"), dialog, QStringLiteral("End"), QStringLiteral("up") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("enjoy") }), 0);
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_room_settings.png")));

        const int before = m_session->logs().callLogLines().size();
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), dialog, num(kSettingsOkX), num(kSettingsOkY) }), 0);
        const QStringList saved { QStringLiteral("ZelAudioClientApp::setZoneInfo(1001, 8,"),
            QStringLiteral("notice 1019 result 0") };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), saved).isEmpty(), kWaitMs);
        const QStringList lines = m_session->logs().callLogLines().mid(before);
        const int call = LogReader::indexOfPrefix(lines, saved.first());
        QVERIFY2(lines.at(call).contains(QStringLiteral("enjoy\"")), qPrintable(lines.at(call)));
        // OK closes the dialog.
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);
        client->kill();
        client->waitForFinished();
    }

    void passwordRoom()
    {
        const QString log = QStringLiteral("password");
        std::unique_ptr<QProcess> client = m_session->startWithLink(1004, 1004, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString dialog = pid + kPasswordSize;
        E2E_WAIT(XTool::windowRect(dialog).isValid(), E2eSession::kStartTimeoutMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(dialog, QRect(kEnterX - 20, kEnterY - 6, 40, 12))),
            kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));

        // A wrong password: the engine refuses, the dialog stays with its error and nothing is entered.
        int before = m_session->logs().callLogLines().size();
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), dialog, num(kPasswordX), num(kPasswordY) }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("wrong1") }), 0);
        QCOMPARE(XTool::xtool({ QStringLiteral("click"), dialog, num(kEnterX), num(kEnterY) }), 0);
        E2E_WAIT(
            LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(before), QStringLiteral("notice 1002 result"))
                >= 0,
            kWaitMs);
        // The refusal is shown in the dialog, which stays.
        QVERIFY(m_session->shots().stillWindow(dialog));
        QVERIFY(XTool::windowRect(dialog).isValid());
        QCOMPARE(LogReader::indexOfPrefix(
                     m_session->logs().callLogLines().mid(before), QStringLiteral("notice 1002 result 0")),
            -1);
        QCOMPARE(LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(before),
                     QStringLiteral("ZelAudioClientApp::getGroupUserList(")),
            -1);
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_room_password.png")));

        // The right one enters the room and the dialog goes. It is typed as a hand does, with a click on a blank part
        // of the dialog half-way, which leaves the keyboard in the field; Return presses Enter.
        before = m_session->logs().callLogLines().size();
        QVERIFY(XTool::handClick(dialog, QPoint(kPasswordX, kPasswordY)));
        QVERIFY(XTool::typeKeys(QStringLiteral("club")));
        QVERIFY(XTool::handClick(dialog, kPasswordCaption));
        QVERIFY(XTool::typeKeys(QStringLiteral("123{Return}")));
        const QStringList entered { QStringLiteral("ZelAudioClientApp::enterZone("),
            QStringLiteral("notice 1002 result 0"), QStringLiteral("ZelAudioClientApp::getGroupUserList(") };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), entered).isEmpty(), kWaitMs);
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);

        // Neither password is in the engine's call log or the client's main log.
        for (const QString &password : { QStringLiteral("wrong1"), QStringLiteral("club123") }) {
            for (const QString &line : m_session->logs().callLogLines())
                QVERIFY2(!line.contains(password), qPrintable(line));
            for (const QString &message : m_session->logs().logMessages(log))
                QVERIFY2(!message.contains(password), qPrintable(message));
        }
        client->kill();
        client->waitForFinished();
    }

    // A group manager opens his group's settings from its menu in the tree, goes to the Lobby while the dialog is
    // open, types a new name and a password and presses OK: the engine refuses (his right covers only the group he is
    // in), the dialog stays with the name he typed, and OK sends it again.
    void refusedGroupSettingsStayOpen()
    {
        m_session->reset();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->changeWorld(groupManagerWorld));
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, QStringLiteral("groupset"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString dialog = pid + kGroupSettingsSize;

        QVERIFY(pickEntry(pid, kMusicCornerRow, kFirstEntryY));
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        // The page fills its fields once loaded: the group's name is drawn at the start of its box.
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(dialog, QRect(120, kGroupNameBox.y() - 8, 120, 16))),
            kWaitMs);

        int before = m_session->logs().callLogLines().size();
        QVERIFY(pickEntry(pid, kTopRow, kEnterEntryY));
        const QStringList entered { QStringLiteral("ZelAudioClientApp::enterGroup(1001, "),
            QStringLiteral("notice 1004 result 0") };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), entered).isEmpty(), kWaitMs);
        QVERIFY(XTool::windowRect(dialog).isValid());

        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(XTool::click(dialog, kGroupNameBox));
        // The old name ("Music corner") goes key by key, as a user would take it away.
        QVERIFY(XTool::press(dialog, QStringLiteral("End")));
        for (int i = 0; i < 12; ++i)
            QVERIFY(XTool::press(dialog, QStringLiteral("BackSpace")));
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("jazz") }), 0);
        QVERIFY(XTool::click(dialog, kGroupPasswordBox));
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("pw42") }), 0);
        QVERIFY(XTool::click(dialog, kGroupPasswordSwitch));
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_room_group_settings_typed.png")));
        before = m_session->logs().callLogLines().size();
        QVERIFY(XTool::click(dialog, kGroupSettingsOk));
        const QString sent = QStringLiteral("ZelAudioClientApp::setGroupProperty(1001, 1001001, 10001, 12, \"jazz\"");
        // The name, the password switched on and the password go; the engine refuses each.
        const QStringList refused { sent,
            QStringLiteral("ZelAudioClientApp::setGroupProperty(1001, 1001001, 10001, 8, ***, 4)"),
            QStringLiteral("notice 4009 result %1").arg(0x400000c) };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), refused).isEmpty(), kWaitMs);
        // The refusal leaves the dialog open, with a box over it that says why.
        QVERIFY(m_session->shots().stillWindow(dialog));
        QVERIFY(XTool::windowRect(dialog).isValid());
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_group_settings_refused.png")));

        // He reads the box and closes it; what he typed is still there: OK sends the same name and the password
        // again.
        E2E_WAIT(XTool::boxShown(pid), kWaitMs);
        QVERIFY(XTool::boxKey(pid, "Return"));
        E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
        before = m_session->logs().callLogLines().size();
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(XTool::click(dialog, kGroupSettingsOk));
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), refused).isEmpty(), kWaitMs);
        QVERIFY(XTool::windowRect(dialog).isValid());
        client->kill();
        client->waitForFinished();
    }

private:
    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_dialogs)
#include "e2e_room_dialogs.moc"
