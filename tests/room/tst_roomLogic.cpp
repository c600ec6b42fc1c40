// The room logic on the simulated engine: the own user id, the manager rank read from the room's user
// records, and the channel states it reads from the engine, applies and tells the bottom bar page.
#include "support/AppTestMain.h"

#include "RoomTestWorld.h"

#include "chat/unreadmsgmgr.h"
#include "engine/include/GroupMicInfo.h"
#include "framework/KeyModeDialogHook.h"
#include "framework/ZelAction.h"
#include "framework/wndManager.h"
#include "room/SliderWidget.h"
#include "room/roomLogic.h"
#include "support/PageHarness.h"
#include "zelui/UIMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QtTest>

#include <algorithm>

#include <cstring>

using namespace roomtest;

namespace {

// The page's calls as "a,b" texts, oldest first.
QStringList callTexts(const QVariantList &calls)
{
    // Arguments go through toInt, so a boolean reads as 0 or 1 and text that is no number reads as
    // 0. The call (2, true) becomes "2,1". Only pages called with numbers or flags can be compared
    // this way.
    QStringList texts;
    for (const QVariant &call : calls) {
        QStringList args;
        for (const QVariant &arg : call.toList())
            args.append(QString::number(arg.toInt()));
        texts.append(args.join(QLatin1Char(',')));
    }
    return texts;
}

// The bottom bar page, recording what the room logic tells it.
bool openBottomPage(halvi::test::PageHarness &page)
{
    // The chain stops at the first failure, so recording is asked for only on a page that loaded.
    // The caller has to check the result, or a missing page would look like one that was never
    // called.
    return page.load(QStringLiteral("floatBar")) && page.record(QStringLiteral("volumeNewState"))
        && page.record(QStringLiteral("resetStatus"));
}

// The logged engine calls of these operations, in call order.
QStringList engineCalls(ISimControl *engine, const QStringList &operations)
{
    // The log is the outer loop, so the result keeps the order of the calls and not the order in
    // which the operations are named. An operation named twice would list its lines twice.
    QStringList found;
    for (const QString &line : engine->callLog()) {
        for (const QString &operation : operations) {
            // The opening parenthesis belongs to the match, so "setVolume" does not also catch a
            // longer name that begins the same way. The class prefix is cut off:
            // "ZelAudioClientApp::setVolume(1, 35)" is returned as "setVolume(1, 35)".
            if (line.startsWith(QStringLiteral("ZelAudioClientApp::") + operation + QLatin1Char('(')))
                found.append(line.mid(int(qstrlen("ZelAudioClientApp::"))));
        }
    }
    return found;
}

} // namespace

// Qt Test calls init before and cleanup after each data row, so a row starts from a freshly loaded
// world. Signing in and entering the zone are left to the tests, because some of them check the
// answers given before either has happened.
class tst_roomLogic : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A failed check in init keeps the test function from running, so the tests may use
        // m_engine without testing it for null.
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
    }

    void cleanup()
    {
        // The picker and the factory are static and hold lambdas that refer to a test's local
        // variables. A failed check returns from the test early, so they are reset here, where Qt
        // Test comes by in any case.
        UIMenu::setPicker({});
        KeyModeDialogHook::setFactory({});
        QVERIFY(EngineFixture::waitIdle());
    }

    // A device whose volume is 0 counts as off, whatever the kept flag says; music follows its flag.
    void isMute_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("expected");

        // The expected value is true for a channel that is on and false for a silent one, so
        // is_mute has to be read as "is audible" here.
        QTest::newRow("speaker audible") << 0u << 50 << true;
        QTest::newRow("speaker at 0") << 0u << 0 << false;
        QTest::newRow("microphone audible") << 1u << 50 << true;
        QTest::newRow("microphone at 0") << 1u << 0 << false;
        // Type 2 has no device volume of its own in this test. The row sets the speaker to 0 and
        // still expects true, which shows that music does not follow the speaker's volume.
        QTest::newRow("music at 0 speaker volume") << 2u << 0 << true;
    }

    void isMute()
    {
        QFETCH(uint, type);
        QFETCH(int, volume);
        QFETCH(bool, expected);

        QVERIFY(EngineFixture::signIn());
        // Both devices are audible while the logic is built, so its kept flags start as on. The
        // volume under test is set only afterwards, so a 0 has to be found when is_mute is asked.
        clientApp()->setVolume(0, 50);
        clientApp()->setVolume(1, 50);
        roomLogic logic;
        clientApp()->setVolume(type == 2 ? 0 : int(type), volume);
        QCOMPARE(logic.is_mute(type).toBool(), expected);
    }

    void keyModeOfTheStore_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");

        // With an empty stored name the shown text has to come from the key code: 113 is expected
        // as F2. The other rows store a name and expect it back unchanged.
        QTest::newRow("no name") << 1 << 113 << QString() << QStringLiteral("F2");
        QTest::newRow("plain name") << 0 << 114 << QStringLiteral("F3") << QStringLiteral("F3");
        // The second special character lies outside Latin-1, so the name survives only if it is
        // read back as UTF-8. The code is larger than 16 bits and has to come back whole as well.
        QTest::newRow("name beyond Latin-1")
            << 1 << 0x110071 << QStringLiteral("Ctrl+\u00c4\u952e") << QStringLiteral("Ctrl+\u00c4\u952e");
    }

    void keyModeOfTheStore()
    {
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, shown);

        QVERIFY(EngineFixture::signIn());
        // The byte array made by toUtf8 lives until the end of this statement, so the pointer is
        // valid during the call but must not be kept by reference after it.
        clientApp()->saveHotkey(mode, code, name.toUtf8().constData());
        roomLogic logic;
        const QVariantMap keyMode = logic.get_audio_keymode().toMap();
        QCOMPARE(keyMode.value(QStringLiteral("keytype")).toInt(), mode);
        QCOMPARE(keyMode.value(QStringLiteral("keycode")).toInt(), code);
        QCOMPARE(keyMode.value(QStringLiteral("keyname")).toString(), shown);
    }

    void isGroupManager_data()
    {
        QTest::addColumn<qulonglong>("user");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<bool>("expected");

        // User 0 stands for the own user. A room manager counts in whichever group is asked about,
        // a group manager only in the current one: Jonas is accepted for the lobby and refused for
        // the side group.
        QTest::newRow("room manager, other group") << qulonglong(kKaito) << qulonglong(kSide) << true;
        QTest::newRow("me, other group") << qulonglong(0) << qulonglong(kSide) << true;
        QTest::newRow("group manager, current group") << qulonglong(kJonas) << qulonglong(kLobby) << true;
        QTest::newRow("group manager, other group") << qulonglong(kJonas) << qulonglong(kSide) << false;
        QTest::newRow("member, current group") << qulonglong(kMira) << qulonglong(kLobby) << false;
    }

    void isGroupManager()
    {
        QFETCH(qulonglong, user);
        QFETCH(qulonglong, group);
        QFETCH(bool, expected);

        QVERIFY(EngineFixture::signIn());
        QVERIFY(enterZone());
        roomLogic logic;
        // This makes the lobby the current group, on which the two rows about Jonas depend.
        // Without it they could not tell the current group from another one.
        logic.setGroupId(kLobby);
        QCOMPARE(logic.isGroupManager(group, user), expected);
        // These two answers do not depend on the row. They show that a group manager ranks above a
        // member even in the row where isGroupManager refuses him.
        QCOMPARE(logic.isAboveMember(kJonas), true);
        QCOMPARE(logic.isAboveMember(kMira), false);
    }

    void userRecordQueries()
    {
        QVERIFY(EngineFixture::signIn());
        QVERIFY(enterZone());
        roomLogic logic;
        // The ranks come from the user records of the loaded world: Jonas has 4, the group
        // manager's rank, and the own user has 6, the room manager's.
        QCOMPARE(logic.getIdentity(kJonas), 4u);
        QCOMPARE(logic.getMyIdentity(), 6u);
        QCOMPARE(logic.getUserGroupId(kMira), uint64_t(kLobby));
        // A user without a record yields group 0 instead of an error, so callers have to treat 0
        // as "no group".
        QCOMPARE(logic.getUserGroupId(99999), uint64_t(0));
        // The side group sits directly below the top, and its parent is given as the zone's own
        // id.
        QCOMPARE(logic.getParentGroupId(kSide), uint64_t(kZone));
        QCOMPARE(logic.getGroupName(kSide), QStringLiteral("Side"));
        QVERIFY(!logic.isSpeakForbidden(kMira));
    }

    // Neither sign-in nor zone is needed here: the logic takes the bytes from the record it is
    // handed, so the test can build that record by hand.
    void micModeBytesComeFromTheRecordsModeInfo()
    {
        GroupMicInfo info;
        // With the whole record zeroed first, the bytes set below are the only ones that differ
        // from 0, and a read at a wrong place cannot return 3 or 1 by chance.
        std::memset(&info, 0, sizeof info);
        info.unread[24] = 9; // the same offset outside the mode record is not the mode
        info.modeInfo.bytes[MicModeInfo::kModeOffset] = 3;
        info.modeInfo.bytes[MicModeInfo::kMicOpenOffset] = 1;
        roomLogic logic;
        logic.setMicModeBytes(&info);
        QCOMPARE(logic.getMicMode(), uint8_t(3));
        QCOMPARE(logic.queueAllowed(), uint8_t(1));
        // After clearing, the mode is 0, which is none of the modes 1 to 3 that the menus know, so
        // no mode of the last room is carried over.
        logic.clearRoomState();
        QCOMPARE(logic.getMicMode(), uint8_t(0));
    }

    void zoneIconPath_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("own");

        // In the last four rows a file is written although the fallback is expected. The extension
        // itself must therefore be refused; a mere check that the file exists would accept it.
        QTest::newRow("picture there") << QStringLiteral("png") << true << true;
        QTest::newRow("picture missing") << QStringLiteral("png") << false << false;
        QTest::newRow("no extension") << QString() << true << false;
        QTest::newRow("extension of dots") << QStringLiteral("..") << true << false;
        QTest::newRow("extension with a blank") << QStringLiteral("p ng") << true << false;
        QTest::newRow("extension with a dot") << QStringLiteral("p.ng") << true << false;
    }

    void zoneIconPath()
    {
        QFETCH(QString, extension);
        QFETCH(bool, fileThere);
        QFETCH(bool, own);

        QString json = world();
        // The extension is added by replacing text in the world's JSON. If the zone's name or the
        // spacing in that text changes, nothing is replaced and the row "picture there" fails.
        json.replace(QStringLiteral("\"name\": \"Seventh\","),
            QStringLiteral("\"name\": \"Seventh\", \"pictureExtension\": \"%1\",").arg(extension));
        QVERIFY(EngineFixture::loadWorld(json));
        QVERIFY(EngineFixture::signIn());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/img/room");
        const QString file = folder + QStringLiteral("/7.") + extension;
        // A picture left by an earlier row or an aborted run would spoil the row that expects
        // none, so it is removed before the test as well as after it.
        QFile::remove(file);
        if (fileThere) {
            QVERIFY(QDir().mkpath(folder));
            QFile picture(file);
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }
        const QString fallback
            = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/zoneiconbig.png");
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the free function being tested.
        QCOMPARE(::zoneIconPath(kZone), own ? file : fallback);
        // Zone 99 gets the fallback in each row, whatever extension and file the row has set up
        // for zone 7.
        QCOMPARE(::zoneIconPath(99), fallback);
        QFile::remove(file);
    }

    // The menu opens at the bottom bar's Check button: under it, or above it when it would leave the bottom of
    // the screen; the chosen entry opens its window.
    void audioCheckMenu_data()
    {
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<uint>("choice");

        QTest::newRow("mid screen, audio check") << false << 100u;
        QTest::newRow("screen bottom, settings") << true << 101u;
        // Choice 0 is meant to match no entry, so the picker returns null as if the user had
        // closed the menu, and neither window may open.
        QTest::newRow("nothing chosen") << false << 0u;
    }

    void audioCheckMenu()
    {
        QFETCH(bool, atBottom);
        QFETCH(uint, choice);

        QVERIFY(EngineFixture::signIn());
        QWidget view;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::bottom is the last row inside the rectangle, hence the added 1. On a screen with
        // rows 0 to 1079 the view starts at 1020 and its 60 rows end exactly at 1079, leaving no
        // room for a menu below.
        view.setGeometry(20, atBottom ? screen.bottom() + 1 - 60 : 100, 900, 60);
        halvi::test::PageHarness bar;
        // The bar is a child placed 20 pixels down in the room view, so a position that ignores
        // this offset is noticed. The view is declared first, so it still exists when the harness
        // is destroyed at the end of the test.
        bar.view()->setParent(&view);
        bar.view()->setGeometry(0, 20, 900, 40);
        QVERIFY(bar.load(QStringLiteral("floatBar")));
        view.show();
        // The page needs a shown window to be laid out, and the screen positions compared below
        // are read from it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        roomLogic logic;
        logic.setRoomView(&view);
        logic.setBottomView(bar.view());
        QPoint shownAt;
        QSize menuSize;
        // The picker takes the user's place: it notes where the menu opens and how large it wants
        // to be, then answers with the chosen entry. The size is taken here because the menu may
        // not outlive the click.
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &at) -> QAction * {
            shownAt = at;
            menuSize = menu->sizeHint();
            for (QAction *action : menu->actions()) {
                // The cast is not checked at run time. It holds as long as each entry of this menu
                // is a ZelAction.
                if (static_cast<ZelAction *>(action)->menuId() == choice)
                    return action;
            }
            return nullptr;
        });
        wndManager *windows = AudioApplication::instance()->getWndManager();
        QList<QPair<int, int>> tests;
        QList<QPair<int, qulonglong>> settings;
        // Both factories only note their arguments and return null, so the test sees which window
        // was asked for without building one.
        windows->showTrymicoWnd.setFactory([&](int mic, int speaker) -> trymicoWidget * {
            tests.append({ mic, speaker });
            return nullptr;
        });
        windows->createUserinfoWnd.setFactory([&](int page, uint64_t user) -> userinfoWidget * {
            settings.append({ page, user });
            return nullptr;
        });

        logic.btn_audio_check_click();
        // The button's box as the page lays it out.
        const QVariantList box
            = bar.eval(QStringLiteral(
                           "(function () { var r = document.getElementById('audiocheck').getBoundingClientRect();"
                           " return [Math.round(r.left), Math.round(r.top), Math.round(r.bottom)]; })()"))
                  .toList();
        // A page without the button makes the script fail and the list come back empty, so this
        // check has to stand before the elements are read.
        QCOMPARE(box.size(), 3);
        // The page counts from the corner of the bar, the menu from the corner of the screen. With
        // the bar at row 1040, a button top of 8 and a menu 60 high, the menu above the button
        // starts at 1040 + 8 - 60 = 988.
        const QPoint origin = bar.view()->mapToGlobal(QPoint(0, 0));
        // A button at the far left would let a menu placed at the bar's corner pass. This makes
        // sure that the horizontal position is really tested.
        QVERIFY(box.at(0).toInt() > 200);
        // Within a pixel: the page's boxes have fractions, the screen has none. A menu that would leave the
        // screen's right edge is moved in.
        const QPoint expectedAt(std::min(origin.x() + box.at(0).toInt(), screen.right() + 1 - menuSize.width()),
            atBottom ? origin.y() + box.at(1).toInt() - menuSize.height() : origin.y() + box.at(2).toInt());
        QVERIFY2((shownAt - expectedAt).manhattanLength() <= 2,
            qPrintable(QStringLiteral("menu at %1,%2, button at %3,%4")
                           .arg(shownAt.x())
                           .arg(shownAt.y())
                           .arg(expectedAt.x())
                           .arg(expectedAt.y())));
        QCOMPARE(tests.size(), choice == 100 ? 1 : 0);
        using Settings = QList<QPair<int, qulonglong>>;
        // The settings entry has to open page 3 for the own user, once; the other choices must
        // leave the list empty.
        const Settings expected = choice == 101 ? Settings { { 3, kMe } } : Settings();
        QCOMPARE(settings, expected);
        // The window manager belongs to the application and outlives this test, while the
        // factories refer to its local lists. They are removed here because cleanup does not touch
        // them.
        windows->showTrymicoWnd.setFactory({});
        windows->createUserinfoWnd.setFactory({});
    }

    // The talk-mode dialog opens once in free mode with the stored choice, and is reused after that.
    void keyModeDialog()
    {
        QVERIFY(EngineFixture::signIn());
        clientApp()->saveHotkey(1, 113, "F2");
        QWidget view;
        roomLogic logic;
        logic.setRoomView(&view);
        QList<QStringList> opened;
        // Each request is noted as texts: whether a dialog already exists, mode, key code, key
        // name, and whether the parent is the room view. The flags become "0" or "1".
        KeyModeDialogHook::setFactory(
            [&](QWidget *existing, uint32_t mode, uint32_t code, const QString &name, QWidget *parent) -> QWidget * {
                opened.append({ QString::number(existing != nullptr), QString::number(mode), QString::number(code),
                    name, QString::number(parent == &view) });
                // Handing back the existing dialog is what makes the second click reuse it. A new
                // one is a child of the room view and is deleted together with it.
                return existing ? existing : new QWidget(parent, Qt::Window);
            });
        // Series mode, neither holding nor first: no dialog.
        GroupMicInfo info;
        std::memset(&info, 0, sizeof info);
        info.modeInfo.bytes[MicModeInfo::kModeOffset] = 3;
        logic.setMicModeBytes(&info);
        logic.btn_key_mode_click();
        QVERIFY(opened.isEmpty());

        info.modeInfo.bytes[MicModeInfo::kModeOffset] = 1;
        logic.setMicModeBytes(&info);
        // The first click has no dialog to pass on, the second has to pass the one the first click
        // created. That is the only difference between the two expected lists below.
        logic.btn_key_mode_click();
        logic.btn_key_mode_click();
        QCOMPARE(opened, (QList<QStringList> { { "0", "1", "113", "F2", "1" }, { "1", "1", "113", "F2", "1" } }));
        QVERIFY(logic.keyModeDialog() && logic.keyModeDialog()->isVisible());
    }

    void unreadFlagFlashesTheBadge()
    {
        QVERIFY(EngineFixture::signIn());
        roomLogic logic;
        halvi::test::PageHarness page;
        QVERIFY(page.load(QStringLiteral("floatBar")) && page.record(QStringLiteral("msgflash")));
        logic.setBottomView(page.view());
        // The unread popup belongs to the main window.
        QWidget main;
        unreadmsgmgr::instance()->setmainwnd(&main);
        logic.unreadmsgcome(2);
        logic.showunreadmsg(40);
        // The main window is a local object, so the manager must let go of it before the test
        // ends. This comes before the comparisons because a failing one returns at once.
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        // The state 2 reaches the page as it is, while the 40 given to showunreadmsg does not: the
        // page is told 1.
        QCOMPARE(callTexts(page.calls(QStringLiteral("msgflash"))), (QStringList { "2", "1" }));
        // The class on the element shows that the page itself reacted, and not only that the call
        // was recorded.
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('unread').className")).toString(),
            QStringLiteral("flash"));
    }

    // The talk-mode button keeps its width whatever key it names: the buttons after it stay where they are.
    void theBarStaysPutWhenTheTalkModeChanges_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("F4") << "F4";
        QTest::newRow("long key name") << "Ctrl+Shift+F12";
    }

    void theBarStaysPutWhenTheTalkModeChanges()
    {
        QFETCH(QString, key);
        halvi::test::PageHarness page;
        QVERIFY(page.load(QStringLiteral("floatBar")));
        // The script returns the left edges of two buttons as one text, so a shift of either
        // button makes the comparison fail.
        const QString places
            = QStringLiteral("[document.getElementById('keytoggle').getBoundingClientRect().left, "
                             "document.getElementById('audiocheck').getBoundingClientRect().left].join(',')");
        // The page is driven directly, without the room logic. Mode 0 gives the positions that the
        // hold mode is compared with.
        page.eval(QStringLiteral("on_update_keymode('0', '113', 'F2')"));
        const QString automatic = page.eval(places).toString();
        page.eval(QStringLiteral("on_update_keymode('1', '115', '%1')").arg(key));
        // The label is checked first: if the text had not changed, equal positions would prove
        // nothing.
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('keymode').textContent")).toString(),
            QStringLiteral("Hold ") + key);
        QCOMPARE(page.eval(places).toString(), automatic);
    }

    void deviceVolumeSlots()
    {
        QVERIFY(EngineFixture::signIn());
        roomLogic logic;
        // The change is checked at both ends: the logic reads back 35, and the engine's log holds
        // the call with exactly these arguments.
        logic.change_device_vol(1, 35);
        QCOMPARE(logic.get_devide_volume(1).toInt(), 35);
        QVERIFY(m_engine->callLog().contains(QStringLiteral("ZelAudioClientApp::setVolume(1, 35)")));
    }

    void myUserIdComesFromTheOwnRecord()
    {
        // The same object is asked before and after signing in. It must answer 0 first and the
        // real id later, so it may not keep the first answer.
        roomLogic logic;
        QCOMPARE(logic.getMyUserId(), uint64_t(0));
        QVERIFY(EngineFixture::signIn());
        QCOMPARE(logic.getMyUserId(), kMe);
    }

    void isManager_data()
    {
        QTest::addColumn<qulonglong>("user");
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("expected");

        QTest::newRow("me") << qulonglong(0) << true << true;
        QTest::newRow("me by id") << qulonglong(kMe) << true << true;
        QTest::newRow("no rank") << qulonglong(kMira) << true << false;
        // Jonas has a manager's rank in his group, but isManager asks for the whole room and
        // refuses him. User 0 and the own id must give the same answer.
        QTest::newRow("group manager") << qulonglong(kJonas) << true << false;
        QTest::newRow("room manager") << qulonglong(kKaito) << true << true;
        QTest::newRow("in another group") << qulonglong(kLena) << true << false;
        QTest::newRow("unknown user") << qulonglong(99999) << true << false;
        // The own rank counts only inside a room: the same user who passes in the first row is
        // refused when no zone has been entered.
        QTest::newRow("me outside a room") << qulonglong(0) << false << false;
    }

    void isManager()
    {
        QFETCH(qulonglong, user);
        QFETCH(bool, inRoom);
        QFETCH(bool, expected);

        QVERIFY(EngineFixture::signIn());
        if (inRoom)
            QVERIFY(enterZone());
        roomLogic logic;
        QCOMPARE(logic.isManager(user), expected);
    }

    void refreshVolumeState_data()
    {
        QTest::addColumn<int>("speaker");
        QTest::addColumn<int>("mic");
        QTest::addColumn<int>("music");
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<QStringList>("pageCalls");
        QTest::addColumn<QStringList>("deviceCalls");

        // A page call reads "channel,on" for speaker 0, microphone 1 and music 2. Music is told to
        // the page but has no setDeviceOn call, so the second list has two entries and not three.
        QTest::newRow("all audible") << 60 << 40 << 30 << true << QStringList { "0,1", "1,1", "2,1" }
                                     << QStringList { "setDeviceOn(0, true)", "setDeviceOn(1, true)" };
        QTest::newRow("speaker and music silent") << 0 << 40 << 0 << true << QStringList { "0,0", "1,1", "2,0" }
                                                  << QStringList { "setDeviceOn(0, false)", "setDeviceOn(1, true)" };
        // Without a bottom bar page the devices must still be switched; only the page calls fall
        // away.
        QTest::newRow("microphone silent, no page") << 60 << 0 << 30 << false << QStringList()
                                                    << QStringList { "setDeviceOn(0, true)", "setDeviceOn(1, false)" };
    }

    void refreshVolumeState()
    {
        QFETCH(int, speaker);
        QFETCH(int, mic);
        QFETCH(int, music);
        QFETCH(bool, withPage);
        QFETCH(QStringList, pageCalls);
        QFETCH(QStringList, deviceCalls);

        QVERIFY(EngineFixture::signIn());
        // The logic starts with both channels on, whatever the volumes were.
        clientApp()->setVolume(0, 50);
        clientApp()->setVolume(1, 50);
        roomLogic logic;
        // The volumes are changed in the engine, past the logic, so it can learn of them only by
        // reading them in refreshVolumeState.
        clientApp()->setVolume(0, speaker);
        clientApp()->setVolume(1, mic);
        clientApp()->setMusicVolume(music);
        halvi::test::PageHarness page;
        if (withPage) {
            QVERIFY(openBottomPage(page));
            logic.setBottomView(page.view());
        }
        // Clearing the log last leaves out calls made while the logic and the page were set up, so
        // the comparison sees only what the refresh does.
        m_engine->clearCallLog();

        logic.refreshVolumeState();
        QCOMPARE(engineCalls(m_engine, { QStringLiteral("setDeviceOn") }), deviceCalls);
        QCOMPARE(logic.speakerOn(), speaker != 0);
        QCOMPARE(logic.micOn(), mic != 0);
        if (withPage)
            QCOMPARE(callTexts(page.calls(QStringLiteral("volumeNewState"))), pageCalls);
    }

    // A silent device counts as switched off from the start, and resetStatus applies the kept states again.
    void resetStatusReappliesVolumesAndKeptStates()
    {
        QVERIFY(EngineFixture::signIn());
        // Here the speaker is silent before the logic is built, unlike in refreshVolumeState, so
        // the off state has to come from the constructor.
        clientApp()->setVolume(0, 0);
        clientApp()->setVolume(1, 40);
        roomLogic logic;
        halvi::test::PageHarness page;
        QVERIFY(openBottomPage(page));
        logic.setBottomView(page.view());
        m_engine->clearCallLog();

        logic.resetStatus();
        // The order is part of the expectation: both volumes first, then both states, the
        // microphone before the speaker each time. The speaker's 0 is sent as a volume and
        // followed by its off state.
        QCOMPARE(engineCalls(m_engine, { QStringLiteral("setVolume"), QStringLiteral("setDeviceOn") }),
            (QStringList { "setVolume(1, 40)", "setVolume(0, 0)", "setDeviceOn(1, true)", "setDeviceOn(0, false)" }));
        QCOMPARE(page.calls(QStringLiteral("resetStatus")).size(), 1);
    }

    // Entering a zone applies the kept channel states again, to the volume pop-up too: a speaker found silent
    // after the pop-up was made shows as off once the zone is entered; the microphone stays on. Leaving hides it.
    void enteringAZoneRestylesThePopupLeavingHidesIt()
    {
        QVERIFY(EngineFixture::signIn());
        clientApp()->setVolume(0, 60);
        clientApp()->setVolume(1, 40);
        auto *host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("NoticeHost"), host);
        roomLogic *logic = host->room.getRoomLogic();
        // This creates the pop-up while both devices are audible, so both sliders start in the
        // style for on.
        logic->btnSlider_show(0);
        SliderWidget *panel = logic->slider();
        QVERIFY(panel);
        QSlider *speaker = panel->slider(SliderWidget::kSpeaker);
        QSlider *microphone = panel->slider(SliderWidget::kMicrophone);
        // The speaker falls silent: the kept state follows, the pop-up does not yet.
        clientApp()->setVolume(0, 0);
        logic->refreshVolumeState();
        QVERIFY(!logic->speakerOn());
        QVERIFY(speaker->styleSheet() != panel->offStyle());

        // Entering the zone is the only step between the two style checks, so the change of style
        // has to come from it.
        QVERIFY(enterZone());
        QCOMPARE(speaker->styleSheet(), panel->offStyle());
        QCOMPARE(microphone->styleSheet(), panel->activeStyle());

        // Leaving the room takes the open pop-up away with it.
        QVERIFY(!panel->isHidden());
        host->room.on_exit2hall();
        QVERIFY(panel->isHidden());
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), 1);
        // The window manager outlives the test, so the host is taken out under the name it was
        // registered with.
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("NoticeHost"), true);
    }

    // The room logic is the chat view's page object, but its scripts belong to the bottom bar: the chat page
    // never runs them, even one that has a function of the same name.
    void scriptsGoToTheBottomBarOnly()
    {
        QVERIFY(EngineFixture::signIn());
        roomLogic logic;
        halvi::test::PageHarness chat;
        QVERIFY(chat.load(QStringLiteral("chat")));
        // The chat page is given a function of the same name on purpose, so a script that went
        // there would run and be counted. The script ends in true so that its success can be
        // checked.
        QVERIFY(chat.eval(QStringLiteral("window.resetStatus = function () {}; true")).toBool());
        QVERIFY(chat.record(QStringLiteral("resetStatus")));
        logic.view = chat.view();
        // With only the chat view set, the script must yield an invalid value instead of falling
        // back to that view. A valid result would be 2.
        QVERIFY(!logic.evalBottomJs(QStringLiteral("1 + 1")).isValid());

        halvi::test::PageHarness bottom;
        QVERIFY(openBottomPage(bottom));
        logic.setBottomView(bottom.view());
        logic.resetStatus();
        QCOMPARE(bottom.calls(QStringLiteral("resetStatus")).size(), 1);
        QCOMPARE(chat.calls(QStringLiteral("resetStatus")).size(), 0);
    }

private:
    // Set anew by init for each row; the test only uses the engine and does not delete it.
    ISimControl *m_engine = nullptr;
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included after
// it.
HALVI_APP_TEST_MAIN(tst_roomLogic)
#include "tst_roomLogic.moc"
