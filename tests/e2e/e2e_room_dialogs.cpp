// The room dialogs in the real Halvi program: the room manager clicks the room's name in the head bar, the
// settings dialog opens and saves a new welcome text; an action link into a password room opens the password
// dialog, a wrong password shows its error and keeps the dialog without entering, the right one enters. A group
// manager's group settings, sent once he has gone to another group, are refused by the engine: the dialog stays
// with what he typed, and OK sends it again. Closed while the engine is slow to answer, the dialog leaves no box
// over its hidden window: the room takes the mouse and the keys, and the refusal is told over the main window.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::Journeys;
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
constexpr QPoint kGroupSettingsCancel { 507, 360 };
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

// How long the dialogs wait for the engine's answers in the client, and how long the engine takes to answer the
// group's settings when it is made slow: long enough after that wait for the room to be tried meanwhile.
constexpr int kDialogWaitMs = 15000;
constexpr int kSlowAnswerMs = 40000;

// The group manager's world, with the engine slow to answer a group's settings.
void slowGroupSettingsWorld(QJsonObject &world)
{
    groupManagerWorld(world);
    world.insert(QStringLiteral("slowAnswers"),
        QJsonArray { QJsonObject { { QStringLiteral("operation"), QStringLiteral("setGroupProperty") },
            { QStringLiteral("delayMs"), kSlowAnswerMs } } });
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

        QVERIFY(renameOwnGroupFromTheLobby(pid, dialog));
        QVERIFY(XTool::click(dialog, kGroupPasswordBox));
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("pw42") }), 0);
        QVERIFY(XTool::click(dialog, kGroupPasswordSwitch));
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_room_group_settings_typed.png")));
        int before = m_session->logs().callLogLines().size();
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

    // The group manager, gone to the Lobby, types a new name into his group's settings and presses OK; the engine
    // is slow to refuse, and he closes the dialog by its Cancel button meanwhile. Past the time the dialog would
    // have waited no box stands over the closed dialog: the room takes a right-click (its tree's menu opens) and a
    // line typed into its chat. The refusal, when it comes, is told in a box over the main window.
    void groupSettingsClosedWhileTheAnswerIsSlow()
    {
        m_session->reset();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->changeWorld(slowGroupSettingsWorld));
        const QString log = QStringLiteral("slowgroupset");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString dialog = pid + kGroupSettingsSize;

        QVERIFY(renameOwnGroupFromTheLobby(pid, dialog));
        const int before = m_session->logs().callLogLines().size();
        QVERIFY(XTool::click(dialog, kGroupSettingsOk));
        QElapsedTimer sinceOk;
        sinceOk.start();
        const QString sent = QStringLiteral("ZelAudioClientApp::setGroupProperty(1001, 1001001, 10001, 12, \"jazz\"");
        E2E_WAIT(LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(before), sent) >= 0, kWaitMs);
        QVERIFY(XTool::click(dialog, kGroupSettingsCancel));
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);

        // The client's own wait runs in real time: the test lets it pass, with a second to spare, while the refusal
        // is still on its way.
        QTest::qWait(int(qMax<qint64>(0, kDialogWaitMs + 1000 - sinceOk.elapsed())));
        QVERIFY(!XTool::boxShown(pid));
        const QRect menu = XTool::openMenu(pid, kTopRow, kWaitMs);
        QVERIFY(menu.isValid());
        QVERIFY(XTool::typeKeys(QStringLiteral("{Escape}")));
        E2E_WAIT(!XTool::popupRect(pid).isValid(), kWaitMs);
        QVERIFY(XTool::handClick(pid, Journeys::kRoomChatBox));
        QVERIFY(XTool::typeKeys(QStringLiteral("still here{Return}")));
        E2E_WAIT(m_session->logs().callLogLines().contains(
                     QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001, \"still here\")")),
            kWaitMs);
        QVERIFY2(sinceOk.elapsed() < kSlowAnswerMs, "the room was tried only once the refusal had come");
        const QString refused = QStringLiteral("notice 4009 result %1").arg(0x400000c);
        QCOMPARE(m_session->logs().callLogLines().mid(before).indexOf(refused), -1);

        // The refusal is told over the main window, where the user looks.
        E2E_WAIT(m_session->logs().callLogLines().mid(before).contains(refused), kSlowAnswerMs);
        E2E_WAIT(XTool::boxShown(pid), kWaitMs);
        const QRect box = XTool::boxRect(pid);
        QVERIFY2(XTool::windowRect(pid).contains(box), "the box stands over the main window");
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_group_settings_late_refusal.png")));
        QVERIFY(XTool::boxKey(pid, "Return"));
        E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
        QVERIFY(XTool::openMenu(pid, kTopRow, kWaitMs).isValid());
        QVERIFY(XTool::typeKeys(QStringLiteral("{Escape}")));
        client->kill();
        client->waitForFinished();
    }

private:
    // As the group manager of the Music corner, in it: his group's settings opened from its menu in the tree, the
    // Lobby entered while the dialog is open, and in the dialog the group's old name ("Music corner") taken away key
    // by key, as a user would, and "jazz" typed. Whether every step went.
    bool renameOwnGroupFromTheLobby(const QString &pid, const QString &dialog)
    {
        const auto waitFor = [](const std::function<bool()> &condition) {
            return halvi::test::E2eWait::waitUntil(condition, kWaitMs);
        };
        if (!pickEntry(pid, kMusicCornerRow, kFirstEntryY)
            || !waitFor([&] { return XTool::windowRect(dialog).isValid(); })
            // The page fills its fields once loaded: the group's name is drawn at the start of its box.
            || !waitFor([&] {
                   return ScreenShots::drawn(
                       m_session->shots().windowPart(dialog, QRect(120, kGroupNameBox.y() - 8, 120, 16)));
               }))
            return false;
        const int before = m_session->logs().callLogLines().size();
        const QStringList entered { QStringLiteral("ZelAudioClientApp::enterGroup(1001, "),
            QStringLiteral("notice 1004 result 0") };
        if (!pickEntry(pid, kTopRow, kEnterEntryY) || !waitFor([&] {
                return LogReader::inOrder(m_session->logs().callLogLines().mid(before), entered).isEmpty();
            })
            || !XTool::windowRect(dialog).isValid())
            return false;
        if (XTool::xtool({ QStringLiteral("focus"), dialog }) != 0 || !XTool::click(dialog, kGroupNameBox)
            || !XTool::press(dialog, QStringLiteral("End")))
            return false;
        for (int i = 0; i < 12; ++i) {
            if (!XTool::press(dialog, QStringLiteral("BackSpace")))
                return false;
        }
        return XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("jazz") }) == 0;
    }

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_dialogs)
#include "e2e_room_dialogs.moc"
