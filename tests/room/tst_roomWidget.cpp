// The room view on the simulated engine: entering a zone fills the user list and switches to the room, the
// zone entry's result decides whether the room is left, speak notices reach the mic queue only when they
// count, and leaving tells the engine and returns the main window to the hall.
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/MainLog.h"

#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "support/TestClock.h"
#include "tests/engine/SimEngineFixture.h"

#include "zelui/UIVTreeScene.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::mainLog;

// Lets a QVariant carry a raw quint8 pointer. videoFrames needs it to read the frame's address
// back out of the arguments its signal spy recorded.
Q_DECLARE_METATYPE(quint8 *)

// Stands for the main window: registered, so the engine's notices reach the room view through it, and it
// offers the hall state the room view asks for when it leaves.
class RoomHost : public halvi::test::FakeMainWnd
{
    Q_OBJECT

public:
    // The member room is already built, without a parent, when this body runs. It is told its host
    // first and only then builds its web views.
    RoomHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }

    // Plain forwarding. Tests that call room.onServerMsg directly therefore take the same path
    // from here on as notices that arrive through the host.
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }
    // Nothing is shown; the request is only counted. The count is never reset within a host's
    // life, so a second leave in the same test reads 2.
    void showhall() override { ++hallRequests; }

    // Held by value, so the room lives and dies with its host and a new host means a room with no
    // leftover state.
    roomWidget room { nullptr };
    int hallRequests = 0;
};

namespace {

// The users of the user tree, top to bottom, by their shown names.
QStringList names(const roomWidget &room)
{
    // User rows and group rows share one tree and are told apart by the name of their first
    // element: "u20002" is a user, "g701" a group. rfind with position 0 tests the first character
    // only, so a "u" further along does not count.
    QStringList list;
    for (const _ZELTREEITEM *item : room.userTree()->visibleItems()) {
        if (item->elements.empty() || item->elements.front().name().rfind('u', 0) != 0)
            continue;
        // A user row without a label still adds an empty string. A missing name then shows up as a
        // wrong entry in the comparison instead of silently shortening the list.
        const edBase *label = room.userTree()->getElement(item, "default.label");
        list.append(label && label->wideText() ? QString::fromUtf16(label->wideText()) : QString());
    }
    return list;
}

// The tree key of a user's item.
QString userKey(const roomWidget &room, int index)
{
    // The index counts user rows only, skipping group rows, so it matches the positions in the
    // list names() returns.
    QStringList keys;
    for (const _ZELTREEITEM *item : room.userTree()->visibleItems()) {
        if (item->elements.front().name().rfind('u', 0) == 0)
            keys.append(QString::fromStdString(item->elements.front().name()));
    }
    // An index past the end gives an empty string, so the caller's comparison fails instead of the
    // test running out of bounds.
    return keys.value(index);
}

} // namespace

// Tests drive the room in two ways. Some act through the client (enterZone, enterGroup) and wait
// until the simulated engine is idle; others build a notice block and hand it to onServerMsg,
// which allows cut lengths, failed results and foreign groups. Each test starts from a newly
// loaded world and a new host, so counters and call logs belong to that test alone.
class tst_roomWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered under the spelling without a space, the form Qt normalizes signal signatures
        // to, so that a signal spy can resolve the pointer argument by its type name.
        qRegisterMetaType<quint8 *>("quint8*");
        QVERIFY(CLogManager::Init(QString()));
    }

    void init()
    {
        // The order matters: the world must be loaded before signing in, and the host comes last,
        // so the room under test is created only once the own user is signed in.
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        // Drops the calls the sign-in made, so that tests can compare the logged calls with exact
        // lists.
        m_engine->clearCallLog();
        m_host = new RoomHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("RoomHost"), m_host);
    }

    void cleanup()
    {
        // Lets outstanding engine work finish while the host is still registered; otherwise a late
        // notice could arrive during or after its removal.
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("RoomHost"), true);
        m_host = nullptr;
    }

    void enteringAZoneSwitchesToTheRoomOnce()
    {
        roomWidget &room = m_host->room;
        // The spy has to exist before the entry, because the signal is sent while enterZone()
        // runs.
        QSignalSpy switched(&room, &roomWidget::switch2room);
        QVERIFY(!room.isInRoom());

        QVERIFY(enterZone());
        QCOMPARE(switched.count(), 1);
        QVERIFY(room.isInRoom());
        QCOMPARE(room.in_zoneid(), uint(kZone));
        QCOMPARE(room.in_groupid(), qulonglong(kLobby));
        // The group's users, ranked: the room manager, the group manager, then the rest in the engine's order of
        // identity.
        QCOMPARE(names(room), (QStringList { "Demo", "Jonas", "Kaito", "Mira" }));
        // Index 1 is Jonas, second in the ranked list above, so this ties the shown name to the
        // user id in the tree key.
        QCOMPARE(userKey(room, 1), QStringLiteral("u20002"));
        // The users sit under the group's item.
        QVERIFY(room.userTree()->findItem("g701"));
        QCOMPARE(room.userTree()->findItem("u20002")->parent, room.userTree()->findItem("g701"));
        QVERIFY(room.widgets().usr_listview->isVisibleTo(m_host));
        // The zone entry names the own user to the mic queue.
        QCOMPARE(room.getMicQueue()->myUserId(), kMe);
        // The entry reports itself once. Only the leading 11 is compared, since the next value is
        // the elapsed time and differs from run to run; enterTimeReport checks the exact figures
        // with a set clock.
        const QStringList reports = EngineFixture::calls(QStringLiteral("reportEvent"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith(QStringLiteral("(11, ")));
    }

    // Moving to another group answers with the group entry and a new user list.
    void changingTheGroupRebuildsTheList()
    {
        roomWidget &room = m_host->room;
        QVERIFY(enterZone());
        // Created after the zone entry, so it counts only what the group change sends.
        QSignalSpy switched(&room, &roomWidget::switch2room);
        QVERIFY(clientApp()->enterGroup(kSide, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(room.in_groupid(), qulonglong(kSide));
        QCOMPARE(room.in_zoneid(), uint(kZone));
        QCOMPARE(names(room), (QStringList { "Demo", "Lena" }));
        // The switch signal comes with the new group's user list as well, although the room was
        // already entered.
        QCOMPARE(switched.count(), 1);
    }

    // in_zoneid() is more than a getter: a single read makes the room send exit_fullscreen_player.
    // Code that reads the zone id must expect that side effect.
    void inZoneIdLeavesFullScreenFirst()
    {
        roomWidget &room = m_host->room;
        QVERIFY(enterZone());
        QSignalSpy leftFullScreen(&room, &roomWidget::exit_fullscreen_player);
        QCOMPARE(room.in_zoneid(), uint(kZone));
        QCOMPARE(leftFullScreen.count(), 1);
    }

    void leavingTellsTheEngineAndShowsTheHall()
    {
        roomWidget &room = m_host->room;
        QVERIFY(enterZone());
        // Puts the own user into the mic queue first, so that the check after leaving proves the
        // queue was really emptied and had not been empty all along.
        const uint64_t waiting[] = { kMe };
        room.getMicQueue()->setQueue(waiting, 1);
        room.getMicQueue()->onChipIn();
        m_engine->clearCallLog();

        room.on_exit2hall();
        // The log writes a call's arguments in brackets; the only one here is the zone's id, 7.
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")), QStringList { "(7)" });
        QVERIFY(!room.isInRoom());
        QCOMPARE(room.in_groupid(), qulonglong(0));
        QCOMPARE(m_host->hallRequests, 1);
        QVERIFY(names(room).isEmpty());
        QVERIFY(!room.getMicQueue()->isOnMicOrQueued());
        // Asks the engine itself, not the view: it must no longer report a current room either.
        CurRoomInfo current = simtest::zeroed<CurRoomInfo>();
        QVERIFY(!clientApp()->getCurRoomInfo(&current));

        // Outside a room there is nothing for the engine to leave; the hall is still shown.
        room.on_exit2hall();
        // The log was not cleared in between, so a size of 1 means the second leave added no call.
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), 1);
        QCOMPARE(m_host->hallRequests, 2);
    }

    // A parent that offers no hall state is not asked for one.
    void leavingUnderAPlainParent()
    {
        // The room is declared after the parent and is therefore destroyed before it, so the
        // parent outlives the room that points to it.
        QWidget parent;
        roomWidget room(nullptr);
        room.setParentWnd(&parent);
        // Sets the zone by hand, without the engine, so that there is a room state for
        // on_exit2hall() to clear.
        room.getRoomLogic()->setZoneId(kZone);
        room.on_exit2hall();
        QVERIFY(!room.isInRoom());
    }

    void zoneEntryResults_data()
    {
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<bool>("leaves");

        // A refusal alone does not end the stay: the password, cookie and 0x1000004 results keep
        // the room as it is. Of the results tried here, only the missing room and -1 make it
        // leave.
        QTest::newRow("entered") << 0 << false;
        QTest::newRow("needs a password") << GATE_ERROR_ENTER_NEED_PASS_WORD << false;
        QTest::newRow("cookie refused") << GATE_RES_ERROR_COOKIE << false;
        QTest::newRow("0x1000004") << 0x1000004 << false;
        QTest::newRow("room does not exist") << IDS_ROOM_NOEXISTED << true;
        QTest::newRow("system error") << -1 << true;
    }

    void zoneEntryResults()
    {
        QFETCH(int32_t, result);
        QFETCH(bool, leaves);

        roomWidget &room = m_host->room;
        // Enters properly first, so the notice delivered below meets a filled room. Staying and
        // leaving then differ visibly in the user list, the hall requests and the exitZone call.
        QVERIFY(enterZone());
        m_engine->clearCallLog();
        QByteArray block
            = (result == 0 ? zelsim::enterZoneNotice(kZone, 0, kLobby, 0) : zelsim::enterZoneRefusal(kZone, result))
                  .toBlock();
        // The block is a local that outlives the call; the room gets only a pointer into it.
        m_host->onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(block.data()));

        QCOMPARE(room.isInRoom(), !leaves);
        QCOMPARE(m_host->hallRequests, leaves ? 1 : 0);
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")), leaves ? QStringList { "(7)" } : QStringList());
        QCOMPARE(names(room).isEmpty(), leaves);
    }

    // A successful entry takes the zone and the group from the engine's current room.
    void zoneEntryTakesTheRoomFromTheEngine()
    {
        roomWidget &room = m_host->room;
        QVERIFY(enterZone(kSide));
        // Clears only the view's idea of where it is; the engine still has the own user in the
        // side group.
        room.getRoomLogic()->clearRoomState();
        // The notice carries 0 as its group, so the side group found below can only have come from
        // the engine's current room.
        QByteArray block = zelsim::enterZoneNotice(kZone, 0, 0, 0).toBlock();
        m_host->onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(room.in_zoneid(), uint(kZone));
        QCOMPARE(room.in_groupid(), qulonglong(kSide));
    }

    void groupEntryNotice_data()
    {
        // The two lengths sit on either side of the limit: 56 bytes are accepted, while 55 are one
        // too few, so the notice is ignored and the lobby stays. Qt Test pairs this table with
        // groupEntryNotice() by name, wherever the two stand in the class.
        QTest::addColumn<int>("length");
        QTest::addColumn<qulonglong>("group");

        QTest::newRow("full") << 56 << qulonglong(kSide);
        QTest::newRow("short") << 55 << qulonglong(kLobby);
    }

    // The group a notice names becomes the room's only when the zone has it; otherwise the group stays.
    void groupFromNoticeMustBeTheZones_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<qulonglong>("kept");
        // Both notices can move the room to another group, so each runs through the same four
        // cases, which makes eight rows.
        for (uint code : { uint(C_ENTER_GROUP_MSG), uint(C_CHANGE_GROUP_NOTIFY) }) {
            QTest::addRow("%u, a group of the zone", code) << code << qulonglong(kSide) << qulonglong(kSide);
            QTest::addRow("%u, all ones", code) << code << ~qulonglong(0) << qulonglong(kLobby);
            QTest::addRow("%u, unknown", code) << code << qulonglong(999) << qulonglong(kLobby);
            QTest::addRow("%u, none", code) << code << qulonglong(0) << qulonglong(kLobby);
        }
    }

    void groupFromNoticeMustBeTheZones()
    {
        QFETCH(uint, code);
        QFETCH(qulonglong, group);
        QFETCH(qulonglong, kept);
        roomWidget &room = m_host->room;
        QVERIFY(enterZone());
        QCOMPARE(room.in_groupid(), qulonglong(kLobby));
        // The two notices have different layouts: the change notice also carries the lobby and the
        // own user's id. Each code must therefore get the block built for it.
        QByteArray block = code == C_ENTER_GROUP_MSG ? zelsim::enterGroupNotice(kZone, 0, group).toBlock()
                                                     : zelsim::changeGroupNotice(kZone, kLobby, kMe, group).toBlock();
        room.onServerMsg(code, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(room.in_groupid(), kept);
        QCOMPARE(room.in_zoneid(), uint(kZone));
        // A refused group must also leave a trace in the main log, naming the group that was kept;
        // 701 is the lobby.
        if (kept == kLobby)
            QVERIFY(mainLog().contains(QStringLiteral("kept group 701.")));
    }

    void groupEntryNotice()
    {
        QFETCH(int, length);
        QFETCH(qulonglong, group);

        roomWidget &room = m_host->room;
        // Zone and group are set directly, without an entry, so the lobby is a known starting
        // value that only an accepted notice replaces.
        room.getRoomLogic()->setZoneId(kZone);
        room.getRoomLogic()->setGroupId(kLobby);
        QByteArray block = zelsim::enterGroupNotice(kZone, 0, kSide).cut(length).toBlock();
        room.onServerMsg(C_ENTER_GROUP_MSG, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(room.in_groupid(), group);
    }

    // Mira speaks in the lobby; a start notice about Jonas or a stop notice about Mira follows.
    void speakNotices_data()
    {
        // The first row of each code is the accepted case and the others spoil one thing: a byte
        // of length, the result or the group. The expected value reads in opposite ways: an
        // ignored start leaves Jonas off the mic (false), an ignored stop leaves Mira on it
        // (true).
        QTest::addColumn<uint>("code");
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<int>("length");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<qulonglong>("user");
        QTest::addColumn<bool>("userSpeaks");

        QTest::newRow("start") << uint(C_START_SPEAK_NOTIFY) << 0 << 64 << qulonglong(kLobby) << qulonglong(kJonas)
                               << true;
        QTest::newRow("start, short") << uint(C_START_SPEAK_NOTIFY) << 0 << 63 << qulonglong(kLobby)
                                      << qulonglong(kJonas) << false;
        QTest::newRow("start, failed") << uint(C_START_SPEAK_NOTIFY) << GATE_OPERATE_ERROR << 64 << qulonglong(kLobby)
                                       << qulonglong(kJonas) << false;
        QTest::newRow("start, other group")
            << uint(C_START_SPEAK_NOTIFY) << 0 << 64 << qulonglong(kSide) << qulonglong(kJonas) << false;
        QTest::newRow("stop") << uint(C_STOP_SPEAK_NOTIFY) << 0 << 56 << qulonglong(kLobby) << qulonglong(kMira)
                              << false;
        QTest::newRow("stop, short") << uint(C_STOP_SPEAK_NOTIFY) << 0 << 55 << qulonglong(kLobby) << qulonglong(kMira)
                                     << true;
        QTest::newRow("stop, failed") << uint(C_STOP_SPEAK_NOTIFY) << GATE_OPERATE_ERROR << 56 << qulonglong(kLobby)
                                      << qulonglong(kMira) << true;
    }

    void speakNotices()
    {
        QFETCH(uint, code);
        QFETCH(int32_t, result);
        QFETCH(int, length);
        QFETCH(qulonglong, group);
        QFETCH(qulonglong, user);
        QFETCH(bool, userSpeaks);

        roomWidget &room = m_host->room;
        // The room's own group is what the notice's group is held against; with the lobby set
        // here, a start in the side group is ignored.
        room.getRoomLogic()->setGroupId(kLobby);
        // Goes straight to the queue, past the notice checks under test, so Mira speaks in every
        // row before the notice arrives.
        room.getMicQueue()->onStartSpeak(kMira, 0, 0);

        // Speaker id, group id, untimed; the notice's length cuts the record.
        zelsim::SimNotice notice = code == C_START_SPEAK_NOTIFY ? zelsim::startSpeakNotice(kZone, user, group, 0, 0)
                                                                : zelsim::stopSpeakNotice(kZone, user, group);
        // The result is set on the whole notice before it is cut, so a short row differs from its
        // accepted row in length alone.
        QByteArray block = notice.setResult(result).cut(length).toBlock();
        room.onServerMsg(code, reinterpret_cast<DataHead *>(block.data()));

        QCOMPARE(room.getMicQueue()->isOnMic(user), userSpeaks);
        // Mira's place is touched only by a stop notice about her.
        if (user != kMira)
            QVERIFY(room.getMicQueue()->isOnMic(kMira));
    }

    void noticesWithoutABlockChangeNothing()
    {
        roomWidget &room = m_host->room;
        // The room starts from a non-empty state, so a handler that cleared or overwrote something
        // on a null block would be caught.
        room.getRoomLogic()->setZoneId(kZone);
        room.getRoomLogic()->setGroupId(kLobby);
        room.getMicQueue()->onStartSpeak(kMira, 0, 0);
        for (uint code : { C_ENTER_ZOON_MSG, C_ENTER_GROUP_MSG, C_START_SPEAK_NOTIFY, C_STOP_SPEAK_NOTIFY })
            room.onServerMsg(code, nullptr);
        QCOMPARE(room.in_zoneid(), uint(kZone));
        QCOMPARE(room.in_groupid(), qulonglong(kLobby));
        QVERIFY(room.getMicQueue()->isOnMic(kMira));
        // A zone entry without a block is not taken for a refused one: the hall is not requested.
        QCOMPARE(m_host->hallRequests, 0);
    }

    // The time from the zone entry to the complete user list, in ticks of the room's clock.
    void enterTimeReport_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::addColumn<uint>("enterTick");
        QTest::addColumn<uint>("listTick");
        QTest::addColumn<QString>("report");

        // The second value of the report is the list tick minus the entry tick: 1450 - 1000 = 450.
        QTest::newRow("plain") << true << 1000u << 1450u << QStringLiteral("(11, 450, 0, 0)");
        // The tick counter wraps between the two readings. From 0xFFFFFF00 it is 256 ticks to zero
        // and 256 more to 0x100, so unsigned subtraction gives 512.
        QTest::newRow("across the wrap") << true << 0xFFFFFF00u << 0x100u << QStringLiteral("(11, 512, 0, 0)");
        // Without a recorded entry there is nothing to measure from, so the report says 0 and not
        // the 5000 ticks on the clock.
        QTest::newRow("no entry seen") << false << 0u << 5000u << QStringLiteral("(11, 0, 0, 0)");
    }

    void enterTimeReport()
    {
        QFETCH(bool, entered);
        QFETCH(uint, enterTick);
        QFETCH(uint, listTick);
        QFETCH(QString, report);

        roomWidget &room = m_host->room;
        halvi::test::TestClock clock;
        // The clock must stand at the entry tick before the notice is delivered, since the room
        // takes the time while handling it.
        clock.setTicks(enterTick);
        if (entered) {
            QByteArray block = zelsim::enterZoneNotice(kZone, 0, kLobby, 0).toBlock();
            room.onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(block.data()));
        }
        clock.setTicks(listTick);
        QSignalSpy switched(&room, &roomWidget::switch2room);
        // This notice completes the list and so triggers both the report and the switch, even in
        // the row where no zone entry came before it.
        QByteArray block = zelsim::groupUsersNotice(kZone, kLobby, 0).toBlock();
        room.onServerMsg(C_CUR_GROUP_USER_NOTIFY, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(EngineFixture::calls(QStringLiteral("reportEvent")), QStringList { report });
        QCOMPARE(switched.count(), 1);
    }

    void userNames()
    {
        roomWidget &room = m_host->room;
        QVERIFY(enterZone());
        QCOMPARE(room.getUserName(kJonas), QStringLiteral("Jonas"));
        // Lena is in the other group: the engine cannot read her here.
        QCOMPARE(room.getUserName(kLena), QStringLiteral("20004"));
    }

    void initAfterLoginAppliesTheStoredKey_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<qint64>("failValue");
        QTest::addColumn<QStringList>("applied");

        // The applied call carries the hotkey's id, 1, and its key code in decimal: 0x71 is 113.
        QTest::newRow("stored key") << QString() << qint64(0) << QStringList { "(1, 113)" };
        QTest::newRow("key not readable") << QStringLiteral("getHotkey") << qint64(0) << QStringList();
        QTest::newRow("bad name length") << QStringLiteral("getHotkeyNameLen") << qint64(-1) << QStringList();
        // 1024 is the largest name length still accepted; the next row, one higher, must apply
        // nothing. A negative length and a huge one are refused in the same way.
        QTest::newRow("longest name length")
            << QStringLiteral("getHotkeyNameLen") << qint64(1024) << QStringList { "(1, 113)" };
        QTest::newRow("name length past the bound")
            << QStringLiteral("getHotkeyNameLen") << qint64(1025) << QStringList();
        QTest::newRow("huge name length") << QStringLiteral("getHotkeyNameLen") << qint64(1 << 30) << QStringList();
    }

    void initAfterLoginAppliesTheStoredKey()
    {
        QFETCH(QString, failing);
        QFETCH(qint64, failValue);
        QFETCH(QStringList, applied);

        // Stores the key through the client first, then clears the log so that only calls made by
        // initAfterLogin() are compared.
        clientApp()->saveHotkey(1, 0x71, "F2");
        m_engine->clearCallLog();
        // Arms a single failure: the named engine call returns failValue the next time it is made.
        // The first row names no call and runs undisturbed.
        if (!failing.isEmpty())
            m_engine->failNextCall(failing, failValue);
        m_host->room.initAfterLogin();
        QCOMPARE(EngineFixture::calls(QStringLiteral("applyHotkey")), applied);
    }

    void imageListsAreKeptByName()
    {
        roomWidget &room = m_host->room;
        ZelImageList *list = room.getImageList(QStringLiteral("room"));
        QVERIFY(list);
        // The same name gives the same pointer, not merely an equal list, so callers asking for
        // one name share one list.
        QCOMPARE(room.getImageList(QStringLiteral("room")), list);
        QVERIFY(room.getImageList(QStringLiteral("hall")) != list);
    }

    void videoFrames_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("passed");

        // The accepted frame; each row below changes one value of it, and either a negative size
        // or a width of 0 is enough to drop the frame without a signal.
        QTest::newRow("frame") << 32 << 4 << true;
        QTest::newRow("negative size") << -32 << 4 << false;
        QTest::newRow("no width") << 32 << 0 << false;
    }

    void videoFrames()
    {
        QFETCH(int, size);
        QFETCH(int, width);
        QFETCH(bool, passed);

        roomWidget &room = m_host->room;
        QSignalSpy frames(&room, &roomWidget::postimagedata);
        const QByteArray bytes(32, '\x7f');
        room.onImageData(9, 9, reinterpret_cast<const uchar *>(bytes.constData()), size, width, 2);
        QCOMPARE(frames.count(), passed ? 1 : 0);
        if (passed) {
            const QList<QVariant> args = frames.first();
            // The signal passes on the caller's own pointer, not a copy. The buffer must stay
            // alive for as long as a receiver uses it; here it lasts to the end of the test.
            QCOMPARE(args.at(0).value<quint8 *>(), reinterpret_cast<const quint8 *>(bytes.constData()));
            QCOMPARE(args.at(1).toUInt(), 32u);
            QCOMPARE(args.at(2).toUInt(), 4u);
            QCOMPARE(args.at(3).toUInt(), 2u);
        }
    }

private:
    // Set again by every init(), because each test loads its own world.
    ISimControl *m_engine = nullptr;
    // Valid only between init() and cleanup(), which resets it to null once the host is
    // unregistered.
    RoomHost *m_host = nullptr;
};

// The moc output included after this is needed because the classes with Q_OBJECT are defined in
// this .cpp and not in a header.
HALVI_APP_TEST_MAIN(tst_roomWidget)
#include "tst_roomWidget.moc"
