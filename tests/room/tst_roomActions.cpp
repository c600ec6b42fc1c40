// The room's menu actions and tree notifications against the simulated engine: each entry reaches the engine
// operation or window request with its values, group 0 reaches neither, the tree's double-clicks, drags and
// drops act as a user expects, and a guest's attempts are refused by the engine itself.
#include "support/AppTestMain.h"
#include "support/BoxAnswerer.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "MenuTestRoom.h"

#include "app/AudioApplication.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeCodes.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/fades_widget.h"
#include "framework/gateResultText.h"
#include "zelui/treeNotifyData.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <vector>

using namespace menutest;
using halvi::test::BoxAnswerer;
using halvi::test::PageHarness;

namespace {

// The window requests the room makes, each with its values.
struct Requests
{
    // Filled by the factories below in the order the room asks, so a test can compare the whole
    // list and notice a second, unwanted request as well as a wrong value.
    QStringList made;

    // Each factory writes its request down and returns null, so no real dialog is built and
    // nothing waits for a user. The factories capture this, so the object has to stay where it was
    // built until the destructor takes them out again.
    Requests()
    {
        wndManager *w = AudioApplication::instance()->getWndManager();
        w->createUserinfoWnd.setFactory([this](int kind, uint64_t uid) -> userinfoWidget * {
            made << QStringLiteral("userinfo %1 %2").arg(kind).arg(uid);
            return nullptr;
        });
        w->showKickuserWnd.setFactory(
            [this](uint32_t zone, uint64_t group, uint64_t me, uint64_t uid, const QString &name) -> kickuserWidget * {
                made << QStringLiteral("kick %1 %2 %3 %4 %5").arg(zone).arg(group).arg(me).arg(uid).arg(name);
                return nullptr;
            });
        w->showAddblackWnd.setFactory(
            [this](uint32_t zone, uint64_t group, uint64_t me, uint64_t uid, const QString &name) -> addblackWidget * {
                made << QStringLiteral("black %1 %2 %3 %4 %5").arg(zone).arg(group).arg(me).arg(uid).arg(name);
                return nullptr;
            });
        w->showCreategroupWnd.setFactory([this](uint64_t a, uint64_t b, uint32_t zone) -> creategroupWidget * {
            made << QStringLiteral("creategroup %1 %2 %3").arg(a).arg(b).arg(zone);
            return nullptr;
        });
        w->showGroupinfoWnd.setFactory([this](uint32_t zone, uint64_t group) -> groupinfoWidget * {
            made << QStringLiteral("groupinfo %1 %2").arg(zone).arg(group);
            return nullptr;
        });
        w->showGroupinfosetWnd.setFactory([this](uint32_t zone, uint64_t group, uint64_t me) -> groupinfosetWidget * {
            made << QStringLiteral("groupinfoset %1 %2 %3").arg(zone).arg(group).arg(me);
            return nullptr;
        });
    }

    // The window manager belongs to the application and outlives the test's local Requests. An
    // empty factory replaces each of the six, since a lambda left behind would write through a
    // dangling this at the next request.
    ~Requests()
    {
        wndManager *w = AudioApplication::instance()->getWndManager();
        w->createUserinfoWnd.setFactory({});
        w->showKickuserWnd.setFactory({});
        w->showAddblackWnd.setFactory({});
        w->showCreategroupWnd.setFactory({});
        w->showGroupinfoWnd.setFactory({});
        w->showGroupinfosetWnd.setFactory({});
    }
};

// Every call of the client engine since the log was cleared, "operation(args)", of the operations named.
QStringList callsOf(const QStringList &operations)
{
    // The outer loop walks the log, so the result keeps the order of the calls and not the order
    // of the names asked for. The search text includes "::" before the name and "(" after it, so
    // reqUserInfo does not also find reqUserInfoList. What stands before the name is cut off: a
    // line with "::deleteGroup(7, 702, 0)" gives "deleteGroup(7, 702, 0)".
    QStringList found;
    for (const QString &line : EngineFixture::engine()->callLog()) {
        for (const QString &operation : operations) {
            if (line.contains(QStringLiteral("::%1(").arg(operation)))
                found << line.mid(line.indexOf(QStringLiteral("::")) + 2);
        }
    }
    return found;
}

// Every notice the engine hands to the windows while it lives: code and result.
class NoticeRecorder : public SelfWnd
{
public:
    // Registered as a window of its own name beside the room, so it sees notices without standing
    // in for the room's handlers. Notices that arrived before it was built are not in the list,
    // which is why the tests create it just before the action they watch.
    NoticeRecorder() { AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("~recorder"), this); }
    ~NoticeRecorder() override
    {
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("~recorder"), false);
    }
    // A notice without data is recorded with result 0, the same value as success. A check for
    // result 0 therefore proves that the code arrived, not that a result was sent with it.
    void onServerMsg(uint code, DataHead *data) override
    {
        seen.append(qMakePair(code, data ? NoticeReader(data).result() : 0));
    }
    // In order of arrival, duplicates kept. Some tests only look for one pair in it;
    // aGuestIsRefused compares the whole list, so one extra notice fails it.
    QList<QPair<uint, int32_t>> seen;
};

// Builds what a tree hands to the room's notify handlers. For "candrop" item is the target and
// item2 the dragged user; the other notifications leave item2 null. The handlers take a pointer
// and write the answer to a drag query into result, so the caller keeps the returned object in a
// variable and reads it afterwards.
treeNotifyData notification(uint8_t kind, const char *name, _ZELTREEITEM *item, _ZELTREEITEM *item2 = nullptr)
{
    treeNotifyData data;
    data.kind = kind;
    data.name = QString::fromLatin1(name);
    data.item = item;
    data.item2 = item2;
    return data;
}

// What the engine says of the zone: its groups (parent, flags with the default group), the current group's mic
// (mode, open) and its users (group, identity, bars).
QStringList worldNow()
{
    // One text line for each group, user and the mic, so two snapshots compare as plain string
    // lists and a failure shows which line differs. A read the engine declines adds no lines, so a
    // read that works in one snapshot and fails in the other also shows as a difference.
    QStringList world;
    ZelAudioClientApp *engine = clientApp();
    // The buffer has room for eight groups and starts zeroed. Records that stay unfilled come out
    // as "group 0 in 0 flags 0" in both snapshots, so they do not disturb the comparison.
    std::vector<GroupRecord> groups(8, GroupRecord {});
    if (engine->getGroupList(uint32_t(groups.size()), groups.data())) {
        for (const GroupRecord &group : groups) {
            const NoticeReader record(&group, int(sizeof group));
            world << QStringLiteral("group %1 in %2 flags %3")
                         .arg(record.value<uint64_t>(GroupRecord::kGroupIdOffset))
                         .arg(record.value<uint64_t>(GroupRecord::kParentIdOffset))
                         .arg(record.value<uint32_t>(GroupRecord::kFlagsOffset));
        }
    }
    GroupMicInfo mic {};
    if (engine->getGroupMicInfo(&mic)) {
        const NoticeReader record(&mic.modeInfo, int(sizeof mic.modeInfo));
        world << QStringLiteral("mic mode %1 open %2")
                     .arg(record.value<uint8_t>(MicModeInfo::kModeOffset))
                     .arg(record.value<uint8_t>(MicModeInfo::kMicOpenOffset));
    }
    // The count is asked first to size the buffer, then the list is read into it. With no users
    // the second call is skipped, as there is no buffer to hand over.
    std::vector<UserRoomInfo> users(engine->getGroupUserCount(), UserRoomInfo {});
    if (!users.empty() && engine->getGroupUserList(uint32_t(users.size()), users.data())) {
        for (const UserRoomInfo &user : users) {
            const NoticeReader record(&user, int(sizeof user));
            world << QStringLiteral("user %1 in %2 identity %3 rights %4")
                         .arg(record.value<uint64_t>(UserRoomInfo::kUserIdOffset))
                         .arg(record.value<uint64_t>(UserRoomInfo::kGroupIdOffset))
                         .arg(record.value<uint32_t>(UserRoomInfo::kIdentityOffset))
                         .arg(record.value<uint32_t>(UserRoomInfo::kRightsOffset));
        }
    }
    // Sorted so that the comparison depends on what the engine holds and not on the order in which
    // it lists it.
    world.sort();
    return world;
}

// The menu's entry of the id, or null.
QAction *entryOf(const QMenu *menu, uint id)
{
    // Looks at the menu's own actions only, not inside submenus, and passes over actions that are
    // not a ZelAction. The first match wins. A picker that returns the null of a failed search
    // chooses nothing.
    for (QAction *action : menu->actions()) {
        if (auto *entry = qobject_cast<ZelAction *>(action); entry && entry->menuId() == id)
            return action;
    }
    return nullptr;
}

// The operations that the "nothing reached the engine" and "exactly one call" checks look for. A
// call of an operation not named here goes unnoticed by them; forbidMic is one, so aGuestIsRefused
// adds it to the list itself.
const QStringList kEngineOperations { "deleteGroup", "setDefaultGroup", "moveUsers", "punishUser", "operateMicQueue",
    "setUserIdentity", "setMicMode", "reqSysInfo", "reqUserInfo", "reqUserInfoList", "enterGroup" };

} // namespace

// Each test enters a room, triggers one or more actions directly on it, and reads the outcome from
// the engine's call log, the recorded window requests, the notices or the boxes. Most go through
// enter(); copyingTheJumpLink and aGuestIsRefused set up m_host themselves because they need
// another world or further arguments. cleanup() then leaves the room, so room and item pointers
// must not be carried from one test to the next.
class tst_roomActions : public QObject
{
    Q_OBJECT

    MenuHost *m_host = nullptr;

    // Returns null when the room could not be entered, so every caller checks the pointer before
    // using it. The room is a member of the host: it lives as long as m_host does and is not to be
    // deleted by the test.
    roomWidget *enter(const Ranks &ranks = Ranks())
    {
        m_host = enterRoom(ranks);
        return m_host ? &m_host->room : nullptr;
    }

private slots:
    void cleanup()
    {
        // The picker goes first: rightClicksOpenTheirMenus and aUserOfTheZonesOwnGroup install
        // lambdas that hold references to their local variables, which are gone by now, so a menu
        // opened later must not call them.
        UIMenu::setPicker({});
        halvi::test::closeBoxes();
        leaveRoom();
        m_host = nullptr;
    }

    // The call column is a prefix. The punishUser rows stop before the closing parenthesis, so the
    // arguments after the 0 are left unchecked, while the rows that end in ")" pin the call down
    // completely.
    void barsAndQueueOperations_data()
    {
        QTest::addColumn<uint>("item");
        QTest::addColumn<QString>("call");
        QTest::newRow("allow speech") << 1022u << "punishUser(7, 701, 10001, 20001, 5, 4294967295, 0";
        QTest::newRow("forbid speech") << 1023u << "punishUser(7, 701, 10001, 20001, 4, 4294967295, 0";
        QTest::newRow("allow text") << 1024u << "punishUser(7, 701, 10001, 20001, 7, 4294967295, 0";
        QTest::newRow("forbid text") << 1025u << "punishUser(7, 701, 10001, 20001, 6, 4294967295, 0";
        QTest::newRow("enqueue") << 1026u << "operateMicQueue(7, 701, 10001, 20001, 7)";
        QTest::newRow("clear") << 1027u << "operateMicQueue(7, 701, 10001, 20001, 3)";
        QTest::newRow("add time") << 1028u << "operateMicQueue(7, 701, 10001, 20001, 1)";
        QTest::newRow("remove") << 1029u << "operateMicQueue(7, 701, 10001, 20001, 2)";
        QTest::newRow("up") << 1030u << "operateMicQueue(7, 701, 10001, 20001, 4)";
        QTest::newRow("down") << 1031u << "operateMicQueue(7, 701, 10001, 20001, 5)";
        QTest::newRow("second") << 1032u << "operateMicQueue(7, 701, 10001, 20001, 6)";
        // lp is the group the user comes from, and the target is the group the signed-in user
        // stands in. Here both are 701, hence the repeated number; the guest's row for the same
        // entry starts from 702 and shows the two apart.
        QTest::newRow("move one user here") << 1021u << "moveUsers(7, 701, 701, 10001, 20001, 2)";
        // The last argument is simply the entry's lp passed through. This test hands Mira's id to
        // every entry but the move, so 20001 appears where a real menu entry carries a mode, such
        // as the 1 in choosingAMicMode.
        QTest::newRow("mic mode") << 10001u << "setMicMode(7, 701, 10001, 3, 20001)";
        QTest::newRow("system information") << 10002u << "reqSysInfo(20001)";
    }

    void barsAndQueueOperations()
    {
        QFETCH(uint, item);
        QFETCH(QString, call);
        roomWidget *room = enter();
        QVERIFY(room);
        // For the bars lp is the user and rp his group; for a move lp is the group and rp the user.
        const bool groupFirst = item == 1021;
        room->mi_trigger(item, groupFirst ? kLobby : kMira, groupFirst ? kMira : kLobby);
        const QStringList calls = callsOf(kEngineOperations);
        // One call in all, not just one that fits: an entry that reached a second operation of the
        // list would fail here even with the right call first.
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().startsWith(call), qPrintable(calls.first()));
    }

    // In these rows a code below 50 is the new identity itself, and one from 50 up is the identity
    // plus 50: 51 gives 1, 50 gives 0, 56 gives 6. The second argument of the call is where the
    // rank applies: a top-level group when a group manager is made or unmade, the zone's id 7 for
    // room manager and visitor.
    void identityChanges_data()
    {
        QTest::addColumn<uint>("miraRank");
        QTest::addColumn<QString>("user");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("call");
        QTest::newRow("member made group manager: his top-level group")
            << 1u << "20001" << 4u << "setUserIdentity(7, 701, 10001, 20001, 4)";
        QTest::newRow("group manager made member: his top-level group")
            << 4u << "20001" << 51u << "setUserIdentity(7, 701, 10001, 20001, 1)";
        QTest::newRow("member made room manager: the zone")
            << 1u << "20001" << 6u << "setUserIdentity(7, 7, 10001, 20001, 6)";
        QTest::newRow("member made visitor") << 1u << "20001" << 50u << "setUserIdentity(7, 7, 10001, 20001, 0)";
        QTest::newRow("owner made room manager") << 1u << "20001" << 56u << "setUserIdentity(7, 7, 10001, 20001, 6)";
        QTest::newRow("a subgroup's visitor made group manager: the group above")
            << 0u << "20003" << 4u << "setUserIdentity(7, 702, 10001, 20003, 4)";
    }

    void identityChanges()
    {
        QFETCH(uint, miraRank);
        QFETCH(QString, user);
        QFETCH(uint, code);
        QFETCH(QString, call);
        Ranks ranks;
        ranks.mira = miraRank;
        roomWidget *room = enter(ranks);
        QVERIFY(room);
        // For entry 10000 lp is the identity code and rp the user, the reverse of the bar entries,
        // where lp is the user.
        room->mi_trigger(10000, code, user.toULongLong());
        QCOMPARE(callsOf({ "setUserIdentity" }), QStringList { call });
    }

    // The zone holds as many group managers as it may: the engine refuses one more, and the box names the
    // identity that was asked for. The same choice where there is room is taken without a box.
    void tooManyHoldersOfTheIdentity_data()
    {
        // One group manager already stands in the world, so a limit of 1 is full and a limit of 2
        // leaves exactly one place for Mira.
        QTest::addColumn<uint>("limit");
        QTest::addColumn<int32_t>("result");
        QTest::newRow("full") << 1u << TOOMUCH_MEMBER;
        QTest::newRow("room left") << 2u << 0;
    }

    void tooManyHoldersOfTheIdentity()
    {
        QFETCH(uint, limit);
        QFETCH(int32_t, result);
        Ranks ranks;
        ranks.groupManagerLimit = limit;
        roomWidget *room = enter(ranks);
        QVERIFY(room);
        // Both have to exist before the entry is triggered: the engine's answer is delivered while
        // waitIdle runs, and a recorder or answerer built after that would miss the notice or the
        // box.
        NoticeRecorder notices;
        BoxAnswerer answerer(true);
        room->mi_trigger(10000, 4u, kMira);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(callsOf({ "setUserIdentity" }), QStringList { "setUserIdentity(7, 701, 10001, 20001, 4)" });
        QVERIFY(notices.seen.contains(qMakePair(uint(C_ALTER_IDENTITY_MSG), result)));
        // The requested identity is kept on the room in both rows, whether the engine takes it or
        // not. It is the 4 whose name the refusal's box has to show.
        QCOMPARE(room->property("modi.hisband2").toUInt(), 4u);
        if (result == 0) {
            QVERIFY(answerer.texts.isEmpty());
            return;
        }
        // The expected text is put together from the same result text and identity name the
        // application uses, with "-band" replaced by the name of identity 4, so the test does not
        // depend on the wording in the language bundle.
        QString text = gateResultText(TOOMUCH_MEMBER);
        text.replace(QLatin1String("-band"), room->get_bandname(4));
        QTRY_COMPARE(answerer.texts, QStringList { text });
    }

    void deletingTheDefaultGroupIsRefusedHere()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        BoxAnswerer answerer(true);
        room->mi_trigger(1008, kLobby, 0);
        // Waits, as the box may come up after mi_trigger has returned. The question in
        // deletingAGroupAsksFirst is compared without waiting, so that one must have been asked
        // and answered before mi_trigger comes back.
        QTRY_VERIFY(answerer.answered());
        QCOMPARE(answerer.texts, QStringList { QStringLiteral("The default group cannot be deleted.") });
        QVERIFY(callsOf({ "deleteGroup" }).isEmpty());
    }

    void deletingAGroupAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("OK") << true << QStringList { "deleteGroup(7, 702, 0)" };
        QTest::newRow("cancelled") << false << QStringList();
    }

    void deletingAGroupAsksFirst()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, calls);
        roomWidget *room = enter();
        QVERIFY(room);
        BoxAnswerer answerer(ok);
        room->mi_trigger(1008, kSide, 0);
        QCOMPARE(answerer.texts, QStringList { QStringLiteral("Delete this group?") });
        // The answer decides alone: with OK the engine gets one deleteGroup for 702, and after a
        // cancel the log holds none. The call is already there when mi_trigger returns, so no
        // waiting is needed before this line.
        QCOMPARE(callsOf({ "deleteGroup" }), calls);
        // The engine's answers to a deletion are handled here, not in the next case.
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        halvi::test::closeBoxes();
    }

    void userInformation()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        Requests requests;
        // For the signed-in user the window is asked for at once with kind 0, and the engine is
        // not asked anything.
        room->mi_trigger(1006, kMe, 0);
        QCOMPARE(requests.made, QStringList { "userinfo 0 10001" });
        QVERIFY(callsOf(kEngineOperations).isEmpty());
        // For somebody else the order is turned round: two requests go to the engine and no window
        // is asked for within this call. The count below is still 1, the request left over from
        // the user's own entry.
        room->mi_trigger(1006, kMira, 0);
        QCOMPARE(callsOf(kEngineOperations), (QStringList { "reqUserInfo(20001)", "reqUserInfoList(20001)" }));
        QCOMPARE(requests.made.size(), 1);
    }

    void dialogRequests_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<uint>("item");
        QTest::addColumn<qulonglong>("lp");
        QTest::addColumn<qulonglong>("rp");
        QTest::addColumn<QString>("request");
        QTest::newRow("kick") << 6u << 1036u << qulonglong(kMira) << qulonglong(kLobby)
                              << "kick 7 701 10001 20001 Mira";
        QTest::newRow("black list") << 6u << 1033u << qulonglong(kMira) << qulonglong(kLobby)
                                    << "black 7 701 10001 20001 Mira";
        // For entry 1003 the two values place the new group, and the request adds the zone at the
        // end. Beside: lp 7 is the parent and rp 702 the neighbour, giving "7 702 7". Below: lp
        // 702 is the parent and there is no neighbour, giving "702 0 7".
        QTest::newRow("create beside") << 6u << 1003u << qulonglong(kZone) << qulonglong(kSide)
                                       << "creategroup 7 702 7";
        QTest::newRow("create below") << 6u << 1003u << qulonglong(kSide) << qulonglong(0) << "creategroup 702 0 7";
        QTest::newRow("manager: settings")
            << 6u << 1100u << qulonglong(kSide) << qulonglong(0) << "groupinfoset 7 702 10001";
        QTest::newRow("visitor: information") << 0u << 1100u << qulonglong(kSide) << qulonglong(0) << "groupinfo 7 702";
        // Entry 1100 chooses the dialog by rank and group together. Identity 4 gets the settings
        // of 701, the group he manages, but only the information of 70201; identity 6 gets the
        // settings of 702 as well, and identity 0 only the information.
        QTest::newRow("group manager: his group's settings")
            << 4u << 1100u << qulonglong(kLobby) << qulonglong(0) << "groupinfoset 7 701 10001";
        QTest::newRow("group manager: another group's information")
            << 4u << 1100u << qulonglong(kNook) << qulonglong(0) << "groupinfo 7 70201";
    }

    void dialogRequests()
    {
        QFETCH(uint, me);
        QFETCH(uint, item);
        QFETCH(qulonglong, lp);
        QFETCH(qulonglong, rp);
        QFETCH(QString, request);
        Ranks ranks;
        ranks.me = me;
        roomWidget *room = enter(ranks);
        QVERIFY(room);
        Requests requests;
        room->mi_trigger(item, lp, rp);
        QCOMPARE(requests.made, QStringList { request });
    }

    // A group's entry opens the settings exactly where the engine takes a change of that group's settings from
    // the user, and the information elsewhere: every rank against every kind of group, each checked by a change
    // sent to the simulated engine.
    void groupSettingsOfferedAsTheEngineTakesThem_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<qulonglong>("group");
        const QList<QPair<const char *, uint64_t>> groups { { "own group", kLobby }, { "a neighbour", kSide },
            { "a neighbour's subgroup", kNook }, { "the zone's group", kZone } };
        // Five identities against four groups make twenty rows. They carry no expected outcome,
        // since the test takes it from the engine's answer. The group is cast to qulonglong
        // because a value must have exactly its column's type, and uint64_t can be a different
        // type of the same size.
        for (const uint identity : { 0u, 3u, 4u, 5u, 6u }) {
            for (const auto &group : groups)
                QTest::addRow("identity %u, %s", identity, group.first) << identity << qulonglong(group.second);
        }
    }

    void groupSettingsOfferedAsTheEngineTakesThem()
    {
        QFETCH(uint, me);
        QFETCH(qulonglong, group);
        Ranks ranks;
        ranks.me = me;
        roomWidget *room = enter(ranks);
        QVERIFY(room);
        Requests requests;
        room->mi_trigger(1100, group, 0);
        QCOMPARE(requests.made.size(), 1);
        // A recorded request reads "groupinfoset 7 702 10001" or "groupinfo 7 702", so the first
        // word tells which dialog was offered. The count above makes sure there was exactly one.
        const bool offered = requests.made.first().startsWith(QLatin1String("groupinfoset "));

        NoticeRecorder notices;
        // The property is handed over as raw bytes, so the value is written in little-endian order
        // whatever the machine: 200 becomes C8 00 00 00.
        uint8_t micTime[4];
        qToLittleEndian<qint32>(200, micTime);
        // True only says that the request was sent. It is expected in every row, also where the
        // engine goes on to refuse, and the verdict comes later as a notice.
        QVERIFY(clientApp()->setGroupProperty(kZone, group, kMe, 6, micTime, 4));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!notices.seen.isEmpty());
        const bool taken = notices.seen.contains(qMakePair(uint(C_GROUP_MODIFY_NOTIFY), 0));
        // Each row must end in one of the two known answers. Without this line a lost answer or
        // another error would leave taken false and pass as a refusal wherever the information was
        // offered.
        QVERIFY(taken || notices.seen.contains(qMakePair(uint(C_OPERATE_MSG), GATE_NO_PERMISSIONS)));
        QCOMPARE(offered, taken);
    }

    // Group 0 (the root's menu) reaches neither the engine nor a dialog.
    void groupZeroGoesNowhere_data()
    {
        QTest::addColumn<uint>("item");
        for (uint item : { 1003u, 1007u, 1008u, 1009u, 1013u, 1020u, 1041u, 1100u, 10004u, 10005u })
            QTest::newRow(qPrintable(QString::number(item))) << item;
    }

    void groupZeroGoesNowhere()
    {
        QFETCH(uint, item);
        roomWidget *room = enter();
        QVERIFY(room);
        Requests requests;
        QSignalSpy links(room, &roomWidget::addlink);
        // A known text goes in first, so that an entry copying anything, even an empty string,
        // shows as a change below.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        room->mi_trigger(item, 0, 0);
        // The checks come after the engine has gone idle, so a box or window that is only brought
        // up by an answer would be caught too.
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(callsOf(kEngineOperations).isEmpty());
        QVERIFY(requests.made.isEmpty());
        QCOMPARE(links.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    void groupsAndMoves()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // Entering comes last because the move of 1013 goes from the chosen group 702 to the one
        // the user stands in, which is 701 until he enters another.
        room->mi_trigger(1009, kSide, 0);
        room->mi_trigger(1013, kSide, 0);
        room->mi_trigger(1007, kSide, 0);
        QCOMPARE(callsOf(kEngineOperations),
            (QStringList {
                "setDefaultGroup(7, 702, 10001)", "moveUsers(7, 702, 701, 10001, 0, 1)", "enterGroup(702, null, 0)" }));
    }

    void ignoring()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // 1016 and 1018 turn on the ignoring of speech and text, 1015 and 1017 turn it off.
        // Between the two the menu is filled again and must offer the two entries that undo the
        // choice, with the user's id as lp.
        room->mi_trigger(1016, kMira, 0);
        room->mi_trigger(1018, kMira, 0);
        QVERIFY(clientApp()->isSpeakIgnored(kMira));
        QVERIFY(clientApp()->isTextIgnored(kMira));
        UIMenu menu;
        room->fillUserMenu(&menu, item(*room, "u20001"), false);
        QVERIFY(entries(&menu).contains(QStringLiteral("1015:20001:0 1017:20001:0")));
        room->mi_trigger(1015, kMira, 0);
        room->mi_trigger(1017, kMira, 0);
        QVERIFY(!clientApp()->isSpeakIgnored(kMira));
        QVERIFY(!clientApp()->isTextIgnored(kMira));
    }

    void copyingANameAndLinks()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // The name is looked up from the id in lp; 1041 below does the same for a group, but emits
        // addlink with the name, "ghop" and the group's id instead of using the clipboard.
        room->mi_trigger(1038, kJonas, 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Jonas"));
        QSignalSpy links(room, &roomWidget::addlink);
        room->mi_trigger(1041, kSide, 0);
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.first().at(0).toString(), QStringLiteral("Side"));
        QCOMPARE(links.first().at(1).toString(), QStringLiteral("ghop"));
        QCOMPARE(links.first().at(2).toULongLong(), qulonglong(kSide));
    }

    // The jump link carries zone, group and the group's name as text: markup in the name stays text.
    void copyingTheJumpLink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Side"
                               << "Side";
        // The name passes through two layers of escaping. The C++ literal leaves a backslash
        // before each quote, which the world's JSON needs, and the engine then holds S<b
        // onclick="x">&. In the link the markup characters come out as entities and the space as a
        // non-breaking one.
        QTest::newRow("markup") << "S<b onclick=\\\"x\\\">&"
                                << "S&lt;b&nbsp;onclick=&quot;x&quot;&gt;&amp;";
    }

    void copyingTheJumpLink()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QString world = menuWorld(Ranks());
        // The name is changed in the world's text before loading, which is why this test builds
        // the host, the zone and the tree by hand instead of calling enter(). If the pattern no
        // longer matched the world's text, the group would stay "Side" and the markup row would
        // fail.
        world.replace(QStringLiteral("\"name\": \"Side\""), QStringLiteral("\"name\": \"%1\"").arg(name));
        QVERIFY(EngineFixture::loadWorld(world));
        QVERIFY(EngineFixture::signIn());
        m_host = new MenuHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MenuHost"), m_host);
        QVERIFY(enterZone());
        buildTree(m_host->room);
        m_host->room.mi_trigger(10005, kSide, 0);
        // The blank after the closing tag belongs to the copied text and is compared with it.
        QCOMPARE(QApplication::clipboard()->text(),
            QStringLiteral("<a zid=\"7\" gid=\"702\" type=\"jump\" href=\"ghop\">%1</a> ").arg(shown));
        // The confirmation is a top-level window of its own and not a child of the room, so it is
        // searched for among all of the application's windows.
        bool tip = false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *fade = qobject_cast<fades_widget *>(widget))
                tip = tip || fade->findChild<QLabel *>()->text() == GetString(QStringLiteral("IDS_COPY_OK"));
        }
        QVERIFY(tip);
    }

    void doubleClicks()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        _ZELTREEITEM *lobby = item(*room, "g701");
        QVERIFY(lobby->expanded);
        // The user stands in 701, so a double-click on it only folds the item. On the root or on a
        // user nothing is sent either, and a group he is not in is entered. The log is not cleared
        // in between, so the single enterGroup at the end covers the whole sequence.
        treeNotifyData current = notification(treeNotifyData::KindDoubleClick, "", lobby);
        room->on_usrlist_notify(&current);
        QVERIFY(!lobby->expanded);
        QVERIFY(callsOf(kEngineOperations).isEmpty());
        for (const char *key : { "root", "u20001" }) {
            treeNotifyData none = notification(treeNotifyData::KindDoubleClick, "", item(*room, key));
            room->on_usrlist_notify(&none);
        }
        QVERIFY(callsOf(kEngineOperations).isEmpty());
        treeNotifyData other = notification(treeNotifyData::KindDoubleClick, "", item(*room, "g702"));
        room->on_usrlist_notify(&other);
        QCOMPARE(callsOf(kEngineOperations), QStringList { "enterGroup(702, null, 0)" });
    }

    // The query's name says what is asked: "dragable" whether the item may be picked up,
    // "acceptable" whether it may be dropped on. Dragging needs a user other than oneself, a
    // sufficient rank and a group the engine records; dropping needs a group or the root.
    void dragQueries_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("manager drags another user") << 6u << "dragable"
                                                    << "u20001" << 1;
        QTest::newRow("the name's case does not matter") << 6u << "DragAble"
                                                         << "u20001" << 1;
        QTest::newRow("nobody drags himself") << 6u << "dragable"
                                              << "u10001" << 0;
        QTest::newRow("a group manager may not drag") << 4u << "dragable"
                                                      << "u20001" << 0;
        QTest::newRow("groups are not dragged") << 6u << "dragable"
                                                << "g702" << 0;
        QTest::newRow("an item under a group the engine does not record") << 6u << "dragable"
                                                                          << "u20004" << 0;
        QTest::newRow("a group takes a drop") << 6u << "acceptable"
                                              << "g702" << 1;
        QTest::newRow("the root takes a drop") << 6u << "acceptable"
                                               << "root" << 1;
        QTest::newRow("a user takes none") << 6u << "acceptable"
                                           << "u20001" << 0;
    }

    void dragQueries()
    {
        QFETCH(uint, me);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(int, result);
        Ranks ranks;
        ranks.me = me;
        roomWidget *room = enter(ranks);
        QVERIFY(room);
        const QByteArray n = name.toLatin1();
        treeNotifyData query = notification(treeNotifyData::KindDragQuery, n.constData(), item(*room, qPrintable(key)));
        room->on_usrlist_notify(&query);
        // The handler returns its answer in the notification itself, so the same object that was
        // passed in is read here.
        QCOMPARE(int(query.result), result);
    }

    void dropping()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // Onto his own group, onto the root, and a user the engine cannot read: nothing moves.
        for (const auto &drop :
            { std::make_pair("g701", "u20001"), std::make_pair("root", "u20001"), std::make_pair("g701", "u20004") }) {
            treeNotifyData data = notification(
                treeNotifyData::KindDragQuery, "candrop", item(*room, drop.first), item(*room, drop.second));
            room->on_usrlist_notify(&data);
        }
        QVERIFY(callsOf(kEngineOperations).isEmpty());
        // The property is set only when a move is really sent, so the three drops without effect
        // must leave it absent and not merely zero.
        QVERIFY(!room->property("drag.hop").isValid());
        treeNotifyData drop
            = notification(treeNotifyData::KindDragQuery, "candrop", item(*room, "g702"), item(*room, "u20001"));
        room->on_usrlist_notify(&drop);
        // The source 701 comes from the group of the dragged user and the target 702 from the item
        // dropped on; 20001 is the one user moved.
        QCOMPARE(callsOf(kEngineOperations), QStringList { "moveUsers(7, 701, 702, 10001, 20001, 2)" });
        QCOMPARE(room->property("drag.hop").toULongLong(), qulonglong(kMira));
        treeNotifyData again
            = notification(treeNotifyData::KindDragQuery, "candrop", item(*room, "g70201"), item(*room, "u20002"));
        // A second drop replaces the remembered user, so after two moves the property names Jonas,
        // the latest one, and not Mira.
        room->on_usrlist_notify(&again);
        QCOMPARE(room->property("drag.hop").toULongLong(), qulonglong(kJonas));
    }

    // A right-click opens the menu of the tree it happened in; the chosen entry runs.
    void rightClicksOpenTheirMenus()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        QStringList shown;
        // The picker stands in for the user: it gets each menu as it would open, notes the entries
        // and returns the one to run. In a menu without entry 1023 it returns null and nothing
        // runs.
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &) {
            shown << entries(menu);
            return entryOf(menu, 1023);
        });
        treeNotifyData user = notification(treeNotifyData::KindMouseCommand, "rclick", item(*room, "u20001"));
        room->on_usrlist_notify(&user);
        QCOMPARE(callsOf({ "punishUser" }).size(), 1);
        treeNotifyData group = notification(treeNotifyData::KindMouseCommand, "RClick", item(*room, "g702"));
        room->on_usrlist_notify(&group);
        // The queue and manager lists get an item from a separate tree, with the same user for
        // both. The menus still differ, so it is the handler called that decides on the menu and
        // not the item.
        UIVTreeScene others;
        _ZELTREEITEM *entry = addItem(&others, nullptr, "u20002");
        treeNotifyData queue = notification(treeNotifyData::KindMouseCommand, "rclick", entry);
        room->on_queuelist_notify(&queue);
        treeNotifyData manager = notification(treeNotifyData::KindMouseCommand, "rclick", entry);
        room->on_mgrlist_notify(&manager);
        // The kind counts and not only the name: a double-click named "rclick" opens nothing, so
        // five notifications leave four menus in shown.
        treeNotifyData notAClick = notification(treeNotifyData::KindDoubleClick, "rclick", entry);
        room->on_mgrlist_notify(&notAClick);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.at(1).startsWith(QStringLiteral("1007:702:0")));
        QVERIFY(shown.at(2).startsWith(QStringLiteral("10003:20002:0 1006:20002:0 1044:20002:0 1038")));
        QVERIFY(shown.at(3).contains(QStringLiteral("[10000:51:20002]")));
        QCOMPARE(callsOf({ "punishUser" }).size(), 2);
    }

    // A user under the root stands in the zone's own group, whose id is the zone's: his menu's entries and a
    // new rank act on that group, never on group 0.
    void aUserOfTheZonesOwnGroup()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        QString shown;
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &) {
            shown = entries(menu);
            return entryOf(menu, 1023);
        });
        treeNotifyData click = notification(treeNotifyData::KindMouseCommand, "rclick", item(*room, "u20005"));
        room->on_usrlist_notify(&click);
        // Entries read id:lp:rp. For this user rp is 7, the zone's own group, where an item
        // directly under the root could easily have been given 0.
        QVERIFY2(shown.contains(QStringLiteral("1023:20005:7 1025:20005:7")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("1020:7:0 1021:7:20005")), qPrintable(shown));
        // The rank 4 goes to group 7 here, while the same choice for Mira in identityChanges goes
        // to her top-level group 701.
        room->mi_trigger(10000, 4, kOmar);
        const QStringList calls = callsOf({ "punishUser", "setUserIdentity" });
        QCOMPARE(calls.size(), 2);
        QVERIFY2(calls.at(0).startsWith(QStringLiteral("punishUser(7, 7, 10001, 20005, 4, 4294967295, 0")),
            qPrintable(calls.at(0)));
        QCOMPARE(calls.at(1), QStringLiteral("setUserIdentity(7, 7, 10001, 20005, 4)"));
    }

    // Standing in the zone's own group, a manager may drag its users: the engine records them in the group
    // their items stand in.
    void draggingAUserOfTheZonesOwnGroup()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // The tree is built again once the engine has settled in the new group, and the item is
        // fetched after that, since the items of the earlier tree do not belong to the new one.
        QVERIFY(clientApp()->enterGroup(kZone, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        buildTree(*room);
        treeNotifyData query = notification(treeNotifyData::KindDragQuery, "dragable", item(*room, "u20005"));
        room->on_usrlist_notify(&query);
        QCOMPARE(int(query.result), 1);
    }

    void choosingAMicMode()
    {
        roomWidget *room = enter();
        QVERIFY(room);
        // Takes the first entry whatever it is. On an empty menu value(0) gives null, so nothing
        // is chosen and the comparison below fails instead of the test crashing.
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) { return menu->actions().value(0); });
        room->on_click_changemm();
        QCOMPARE(callsOf({ "setMicMode" }), QStringList { "setMicMode(7, 701, 10001, 3, 1)" });
    }

    // The engine checks every right itself: each of a guest's attempts is refused in its own answer, the world
    // reads back as it was, and the refusal shows as that answer's handler shows it (a box or a chat line).
    void aGuestIsRefused_data()
    {
        // "menu" rows trigger the entry with lp and rp; "drop" and "forbid" have actions of their
        // own and leave those three at 0. An empty box column means that the refusal is expected
        // as a chat line, a filled one gives the exact text of the box.
        QTest::addColumn<QString>("action");
        QTest::addColumn<uint>("entry");
        QTest::addColumn<qulonglong>("lp");
        QTest::addColumn<qulonglong>("rp");
        QTest::addColumn<QString>("call");
        QTest::addColumn<uint>("answer");
        QTest::addColumn<QString>("box");
        const QString menu = QStringLiteral("menu");
        const QString chatLine;
        auto refusal = [](const char *key) { return bundleLineWithin(key, 127, gateResultText(GATE_NO_PERMISSIONS)); };
        for (uint bar : { 1022u, 1023u, 1024u, 1025u })
            QTest::newRow(qPrintable(QString::number(bar)))
                << menu << bar << qulonglong(kMira) << qulonglong(kLobby) << "punishUser(7, 701, 10003, 20001, "
                << uint(C_OPERATE_MSG) << chatLine;
        for (uint queue : { 1026u, 1027u, 1028u, 1029u, 1030u, 1031u, 1032u })
            QTest::newRow(qPrintable(QString::number(queue)))
                << menu << queue << qulonglong(kMira) << qulonglong(0) << "operateMicQueue(7, 701, 10003, 20001, "
                << uint(C_OPERATE_MSG) << chatLine;
        QTest::newRow("10002") << menu << 10002u << qulonglong(kMira) << qulonglong(0) << "reqSysInfo(20001)"
                               << uint(C_OPERATE_MSG) << chatLine;
        // The refused mic mode has a fixed text without the reason, unlike the other boxes, whose
        // texts are built by refusal() with the engine's reason in them.
        QTest::newRow("10001") << menu << 10001u << qulonglong(1) << qulonglong(0) << "setMicMode(7, 701, 10003, "
                               << uint(C_CHANGE_MICMODE_MSG) << GetString(QStringLiteral("IDS_CHANGE_MICMODE_FAILED"));
        QTest::newRow("10000") << menu << 10000u << qulonglong(4) << qulonglong(kMira)
                               << "setUserIdentity(7, 701, 10003, 20001, 4)" << uint(C_ALTER_IDENTITY_MSG)
                               << refusal("IDS_ALTER_IDENTITY_FAILED");
        QTest::newRow("1008") << menu << 1008u << qulonglong(kNook) << qulonglong(0) << "deleteGroup(7, 70201, 0)"
                              << uint(C_DEL_GROUP_MSG) << refusal("IDS_DEL_GROUP_FAILED");
        QTest::newRow("1009") << menu << 1009u << qulonglong(kSide) << qulonglong(0) << "setDefaultGroup(7, 702, 10003)"
                              << uint(C_SET_DEFAULT_GROUP_MSG) << refusal("IDS_SET_DEFAULT_GROUP_FAILED");
        QTest::newRow("1013") << menu << 1013u << qulonglong(kSide) << qulonglong(0)
                              << "moveUsers(7, 702, 701, 10003, 0, 1)" << uint(C_DIVERT_MSG)
                              << refusal("IDS_DIVERT_FAILED");
        QTest::newRow("1021") << menu << 1021u << qulonglong(kSide) << qulonglong(kLena)
                              << "moveUsers(7, 702, 701, 10003, 20004, 2)" << uint(C_DIVERT_MSG)
                              << refusal("IDS_DIVERT_FAILED");
        QTest::newRow("drop") << "drop" << 0u << qulonglong(0) << qulonglong(0)
                              << "moveUsers(7, 701, 702, 10003, 20001, 2)" << uint(C_DIVERT_MSG)
                              << refusal("IDS_DIVERT_FAILED");
        QTest::newRow("forbid the mic") << "forbid" << 0u << qulonglong(0) << qulonglong(0)
                                        << "forbidMic(7, 701, 10003)" << uint(C_OPERATE_MSG) << chatLine;
    }

    void aGuestIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(uint, entry);
        QFETCH(qulonglong, lp);
        QFETCH(qulonglong, rp);
        QFETCH(QString, call);
        QFETCH(uint, answer);
        QFETCH(QString, box);
        Ranks ranks;
        ranks.account = kGuest;
        m_host = enterRoom(ranks, true);
        QVERIFY(m_host);
        roomWidget *room = &m_host->room;
        // The chat page has to be loaded and on_recv_msg recorded before the action, or the line
        // that shows the refusal would be gone before anyone listens.
        PageHarness chat(room->widgets().InterView);
        QVERIFY(chat.waitLoaded() && chat.waitFor(QStringLiteral("document.readyState === 'complete'")));
        QVERIFY(chat.record(QStringLiteral("on_recv_msg")));
        const QStringList before = worldNow();
        // Created after the room has been entered, because the notices of entering would otherwise
        // stand in the list that is compared as a whole below.
        NoticeRecorder notices;
        // A box that asks first (deleting a group) is answered yes: the engine is the one to refuse.
        BoxAnswerer answerer(true);
        if (action == QLatin1String("drop")) {
            treeNotifyData drop
                = notification(treeNotifyData::KindDragQuery, "candrop", item(*room, "g702"), item(*room, "u20001"));
            room->on_usrlist_notify(&drop);
        } else if (action == QLatin1String("forbid")) {
            room->on_forbid();
        } else {
            room->mi_trigger(entry, lp, rp);
        }
        QVERIFY(EngineFixture::waitIdle());
        const QStringList calls = callsOf(kEngineOperations + QStringList { "forbidMic" });
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().startsWith(call), qPrintable(calls.first()));
        // Refused with the operation's answer and nothing else: no queue, no right, no move, no system text.
        QCOMPARE(notices.seen, (QList<QPair<uint, int32_t>> { { answer, GATE_NO_PERMISSIONS } }));
        // The notice alone does not prove that nothing changed, so groups, mic and users are read
        // from the engine again and must match the snapshot taken before the action.
        QCOMPARE(worldNow(), before);
        if (!box.isEmpty()) {
            QTRY_VERIFY2(answerer.texts.contains(box), qPrintable(answerer.texts.join(QLatin1Char('|'))));
            // The refusal is told in one place: a row with a box must leave the chat empty, and a
            // chat row further down must leave no box.
            QVERIFY(chat.calls(QStringLiteral("on_recv_msg")).isEmpty());
            return;
        }
        // The refusal shows as the operation answer's line in the chat.
        QTRY_VERIFY(chat.calls(QStringLiteral("on_recv_msg")).size() == 1);
        // The page receives the line as its second argument, percent-encoded UTF-8, so it is
        // decoded before the text is looked for. A call without that argument gives an empty line
        // and fails the check below.
        const QString line = QString::fromUtf8(QByteArray::fromPercentEncoding(
            chat.calls(QStringLiteral("on_recv_msg")).first().toList().value(1).toString().toLatin1()));
        QVERIFY2(line.contains(GetString(QStringLiteral("IDS_CAOZUO_ERROR"))), qPrintable(line));
        QVERIFY(answerer.texts.isEmpty());
    }
};

HALVI_APP_TEST_MAIN(tst_roomActions)
#include "tst_roomActions.moc"
