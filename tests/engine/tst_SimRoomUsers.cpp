// The simulated engine's users of the room: a group deleted, users moved between groups, another user's
// rooms, the voice notices of the speakers, the test controls that bring users in and out or put the own user
// out, and the room user's level; each refused road refused by the engine itself.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/ChannelInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/UserRoomInfo.h"
#include "tests/engine/SimEngineFixture.h"

#include <QtTest>

#include <cstring>
#include <vector>

using namespace simtest;

namespace {

// Bound for waitIdle and for events expected promptly; the tests that wait for the live room's
// paces use a longer 20000 instead.
const int kWait = halvi::test::MachinePace::paced(5000);

// Zone 1: the demo user manages it (6 unless a test ranks him otherwise), Kaito is a group manager (4); Mira
// has level 540; Sid waits in the side group.
QString usersWorld(int livePaceMs = 0, int micTime = 300, uint32_t demoIdentity = 6, const QString &more = QString())
{
    // The arguments fill %1 to %4 in order: pace, mic time, the demo user's identity and further
    // keys. Those keys stand between two others, so they must end in a comma or be empty. They go
    // in last, so that no later arg can replace a percent mark inside them.
    return QStringLiteral(R"({
        "answerDelayMs": 0,%4
        "livePaceMs": %1,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1},
            {"account": "guest", "password": "guest123", "userId": 10003, "nickname": "Visitor"}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira", "sex": 0, "level": 540},
            {"userId": 20002, "nickname": "Jonas"},
            {"userId": 20003, "nickname": "Kaito"},
            {"userId": 20004, "nickname": "Outside"},
            {"userId": 20005, "nickname": "Sid"}
        ],
        "zones": [
            {"zoneId": 1, "serverId": 11, "name": "Lobby",
             "managers": [{"userId": 10001, "identity": %3}, {"userId": 20003, "identity": 4}],
             "groups": [
                {"groupId": 11, "name": "Lobby", "default": true, "micMode": 3, "micTime": %2,
                 "users": [20001, 20002, 20003]},
                {"groupId": 12, "name": "Side", "users": [20005]},
                {"groupId": 13, "name": "Parent"},
                {"groupId": 131, "name": "Child", "parentId": 13}
             ]},
            {"zoneId": 2, "serverId": 12, "name": "Other", "managers": [{"userId": 20001, "identity": 5}]}
        ]
    })")
        .arg(livePaceMs)
        .arg(micTime)
        .arg(demoIdentity)
        .arg(more);
}

// Zone 1 whose default group holds the demo user and `count` users from 30001 on; 29999 is outside it.
QString bigGroupWorld(int count)
{
    // User 29999 is known to the world but left out of the member list, so a test can bring him in
    // later. The demo user is a member from the start, which makes the group one larger than
    // count.
    QStringList users { QStringLiteral(R"({"userId": 29999, "nickname": "Outside"})") };
    QStringList members { QStringLiteral("10001") };
    // Level and sex vary with the position, so that neighbouring records differ. With a count of
    // 1500 the ids run from 30001 to 31500, and the level starts again from 0 at 30701.
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(30001 + i);
        users << QStringLiteral(R"({"userId": %1, "nickname": "User %1", "level": %2, "sex": %3})")
                     .arg(id)
                     .arg(i % 700)
                     .arg(i % 2);
        members << id;
    }
    // Both texts go in with one arg call, which replaces them in a single pass; the long user list
    // is not searched again for %2.
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1}],
        "users": [%1],
        "zones": [{"zoneId": 1, "serverId": 11, "name": "Big",
                   "managers": [{"userId": 10001, "identity": 6}, {"userId": 30002, "identity": 4}],
                   "groups": [{"groupId": 11, "name": "Big", "default": true, "users": [%2]}]}]
    })")
        .arg(users.join(','), members.join(','));
}

// Collects the user ids in record order and skips records whose id is 0, as a zeroed record has
// when nothing was written to it. A position in the result is also the position in records as long
// as no such record stands before it.
QList<uint64_t> listedIds(const std::vector<UserRoomInfo> &records)
{
    QList<uint64_t> ids;
    for (const UserRoomInfo &record : records)
        if (const uint64_t id = NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kUserIdOffset))
            ids.append(id);
    return ids;
}

} // namespace

// Most tests call enter to bring an account into zone 1, start one operation, wait for the engine
// to rest and compare both the recorded notices and the state the client then reports. Refusals
// are checked the same way: the call is accepted, and the verdict comes in the answer's result.
// The engine stays loaded between tests; client, audio object and recorder are reset by cleanup.
class tst_SimRoomUsers : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    Recorder m_recorder;
    ZelAudioClientApp *m_client = nullptr;
    // Further top-level keys of the next world entered.
    QString m_moreWorld;

    // Takes an account from a fresh world into zone 1, where it lands in the default group 11. The
    // recorder is empty at the end, so a test sees its own notices only. By default a failed check
    // leaves just this function and the test continues.
    void enter(const char16_t *account, const char *password, int passwordLength, int paceMs = 0, int micTime = 300,
        uint32_t demoIdentity = 6)
    {
        QString error;
        // m_moreWorld is read here and nowhere else, so a test has to set it before it calls
        // enter.
        QVERIFY2(m_engine.control->loadWorld(usersWorld(paceMs, micTime, demoIdentity, m_moreWorld), &error),
            qPrintable(error));
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
        const std::u16string name = account;
        QCOMPARE(m_client->login(0, int32_t(name.size()), name.c_str(), passwordLength, password, 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        ChannelInfo zone = zeroed<ChannelInfo>();
        QVERIFY(m_client->getZoneInfo(1, &zone));
        // enterZone needs the server id along with the zone id; it is read from the zone's own
        // record, 11 for zone 1.
        const uint32_t serverId = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kServerIdOffset);
        QVERIFY(m_client->enterZone(serverId, 1, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
    }

    // The lookup finds users of the own user's current group. So 0 means outside that group, not
    // without a group: Sid sits in group 12 and gives 0 while the demo user is in 11.
    uint64_t groupOf(uint64_t userId)
    {
        UserRoomInfo record = zeroed<UserRoomInfo>();
        if (!m_client->getGroupUserInfo(userId, &record))
            return 0;
        return NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kGroupIdOffset);
    }

    // The zone's default group as the group list gives it; 0 when none is marked.
    uint64_t defaultGroup()
    {
        // Room for eight groups, more than the four in usersWorld. Entries that are not filled
        // stay zero, carry no flag and are passed over by the loop.
        std::vector<GroupRecord> groups(8, zeroed<GroupRecord>());
        if (!m_client->getGroupList(uint32_t(groups.size()), groups.data()))
            return 0;
        for (const GroupRecord &group : groups) {
            const NoticeReader record(&group, int(sizeof group));
            // The flags are a bit set, so the default mark is tested by its bit and not by
            // comparing the whole number.
            if (record.value<uint32_t>(GroupRecord::kFlagsOffset) & GroupRecord::kFlagDefaultGroup)
                return record.value<uint64_t>(GroupRecord::kGroupIdOffset);
        }
        return 0;
    }

private slots:
    void initTestCase() { QVERIFY(m_engine.load()); }

    void cleanup()
    {
        // The client and the audio object are released before the recorder is cleared, so nothing
        // they send on the way out is left for the next test or data row.
        m_engine.releaseClient();
        m_engine.destroyAudioApp();
        m_client = nullptr;
        m_recorder.clear();
    }

    // The room record carries the user's level; a user is found by id in a group of thousands.
    void roomUserCarriesTheLevel()
    {
        enter(u"demo", "demo123", 7);
        UserRoomInfo record = zeroed<UserRoomInfo>();
        QVERIFY(m_client->getGroupUserInfo(20001, &record));
        QCOMPARE(NoticeReader(&record, int(sizeof record)).value<uint32_t>(UserRoomInfo::kLevelOffset), 540u);
        // User 20004 is listed in the world but placed in no group, so being known is not enough
        // to be found in the room.
        QVERIFY(!m_client->getGroupUserInfo(20004, &record));
    }

    // The visitor aims at group 12, the same one the manager may delete, so his refusal can only
    // come from his rank. The other refused rows keep the manager and change the target: the
    // zone's id, the default group, group 13 with its child 131, and an id that does not exist.
    void deleteGroup_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<int>("result");
        QTest::newRow("manager") << QStringLiteral("demo") << quint64(12) << 0;
        QTest::newRow("visitor") << QStringLiteral("guest") << quint64(12) << int(GATE_NO_PERMISSIONS);
        QTest::newRow("the zone's own group") << QStringLiteral("demo") << quint64(1) << int(GATE_DST_GROUP_ERROR);
        QTest::newRow("the default group") << QStringLiteral("demo") << quint64(11) << int(GATE_DST_GROUP_ERROR);
        QTest::newRow("with a sub-group") << QStringLiteral("demo") << quint64(13) << int(GATE_DST_GROUP_ERROR);
        QTest::newRow("unknown") << QStringLiteral("demo") << quint64(99) << int(GATE_DST_GROUP_ERROR);
    }

    void deleteGroup()
    {
        QFETCH(QString, account);
        QFETCH(quint64, group);
        QFETCH(int, result);
        if (account == QLatin1String("demo"))
            enter(u"demo", "demo123", 7);
        else
            enter(u"guest", "guest123", 8);
        // The call returns true for the refused rows too; it says the request was taken, and the
        // verdict follows in the answer.
        QVERIFY(m_client->deleteGroup(1, group, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_DEL_GROUP_MSG).result(), result);
        // When no such notice was recorded, first gives one whose code is 0. The refused rows rely
        // on that to show that nobody was told of a deletion.
        const Notice deleted = m_recorder.first(C_DEL_GROUP_NOTIFY);
        GroupRecord record = zeroed<GroupRecord>();
        if (result != 0) {
            QCOMPARE(deleted.code, 0u);
            return;
        }
        QCOMPARE(deleted.reader().length(), DelGroupNotice::kMinLength);
        QCOMPARE(deleted.reader().value<uint64_t>(DelGroupNotice::kGroupIdOffset), quint64(group));
        QCOMPARE(
            deleted.reader().text16(DelGroupNotice::kNameOffset, DelGroupNotice::kNameUnits), QStringLiteral("Side"));
        QCOMPARE(deleted.reader().value<uint64_t>(DelGroupNotice::kOperatorIdOffset), quint64(10001));
        // Besides the notices, the group must be gone from what the client can look up.
        QVERIFY(!m_client->getGroupInfo(group, &record));
    }

    // Moving: a manager moves lower ranks and himself (4014, then 2008); nobody moves a higher rank.
    void moveUsers_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("from");
        QTest::addColumn<quint64>("to");
        QTest::addColumn<int>("result");
        QTest::newRow("visitor by manager")
            << QStringLiteral("demo") << quint64(20001) << quint64(11) << quint64(12) << 0;
        QTest::newRow("self by manager") << QStringLiteral("demo") << quint64(10001) << quint64(11) << quint64(12) << 0;
        QTest::newRow("by a visitor") << QStringLiteral("guest") << quint64(20001) << quint64(11) << quint64(12)
                                      << int(GATE_NO_PERMISSIONS);
        // Mira is in group 11, so naming 12 as the group she leaves is refused although the
        // manager may move her and the target exists.
        QTest::newRow("not in the group")
            << QStringLiteral("demo") << quint64(20001) << quint64(12) << quint64(11) << int(GATE_USER_NOT_IN_GROUP);
        QTest::newRow("to no group") << QStringLiteral("demo") << quint64(20001) << quint64(11) << quint64(98)
                                     << int(GATE_DST_GROUP_ERROR);
    }

    void moveUsers()
    {
        QFETCH(QString, account);
        QFETCH(quint64, user);
        QFETCH(quint64, from);
        QFETCH(quint64, to);
        QFETCH(int, result);
        if (account == QLatin1String("demo"))
            enter(u"demo", "demo123", 7);
        else
            enter(u"guest", "guest123", 8);
        // The operator's id goes with the request and has to be the id of the account signed in; a
        // foreign one is refused, as rightsOfTheRoomOperations shows.
        const uint64_t me = account == QLatin1String("demo") ? 10001 : 10003;
        QVERIFY(m_client->moveUsers(1, from, to, me, user, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_DIVERT_MSG).result(), result);
        const Notice moved = m_recorder.first(C_CHANGE_GROUP_NOTIFY);
        if (result != 0) {
            QCOMPARE(moved.code, 0u);
            return;
        }
        // The operator gets the answer to his request first and the notice of the changed group
        // after it.
        QVERIFY(m_recorder.codes().indexOf(C_DIVERT_MSG) < m_recorder.codes().indexOf(C_CHANGE_GROUP_NOTIFY));
        QCOMPARE(moved.reader().length(), MovedUserNotice::kMinLength);
        QCOMPARE(moved.reader().value<uint64_t>(MovedUserNotice::kUserIdOffset), quint64(user));
        QCOMPARE(moved.reader().value<uint64_t>(MovedUserNotice::kToGroupOffset), quint64(to));
        // The own user's group is the one he was moved to; another user is now outside the own group.
        if (user == me)
            QCOMPARE(groupOf(user), quint64(to));
        else
            QCOMPARE(groupOf(user), quint64(0));
    }

    // Groups and moves are a room manager's (above 4); closing the mic is a room manager's anywhere and a group
    // manager's in the group he is in. Each refusal comes in the operation's own answer, and changes nothing.
    void rightsOfTheRoomOperations_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<quint64>("operatorId");
        // The notice expected to carry the outcome. It can differ within one operation: a
        // successful forbid shows as C_MIC_MODE_NOTIFY, a refused one as C_OPERATE_MSG.
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        const int refused = GATE_NO_PERMISSIONS;
        const quint64 me = 10001;
        QTest::newRow("default group: room manager")
            << 6u << "default" << quint64(12) << me << uint(C_SET_DEFAULT_GROUP_MSG) << 0;
        QTest::newRow("default group: group manager")
            << 4u << "default" << quint64(12) << me << uint(C_SET_DEFAULT_GROUP_MSG) << refused;
        // The rank of 6 would be enough here; the refusal comes from the operator id, which is
        // Kaito's and not the signed-in user's.
        QTest::newRow("default group: named for another")
            << 6u << "default" << quint64(12) << quint64(20003) << uint(C_SET_DEFAULT_GROUP_MSG) << refused;
        // This row and the next differ in the group alone: a rank of 4 may close the mic in group
        // 11, where the user is, but not in 12.
        QTest::newRow("forbid: group manager in his group")
            << 4u << "forbid" << quint64(11) << me << uint(C_MIC_MODE_NOTIFY) << 0;
        QTest::newRow("forbid: group manager elsewhere")
            << 4u << "forbid" << quint64(12) << me << uint(C_OPERATE_MSG) << refused;
        QTest::newRow("forbid: member") << 1u << "forbid" << quint64(11) << me << uint(C_OPERATE_MSG) << refused;
        QTest::newRow("forbid: named for another")
            << 6u << "forbid" << quint64(11) << quint64(20003) << uint(C_OPERATE_MSG) << refused;
        QTest::newRow("delete: group manager")
            << 4u << "delete" << quint64(12) << me << uint(C_DEL_GROUP_MSG) << refused;
        QTest::newRow("move all: room manager") << 6u << "move all" << quint64(12) << me << uint(C_DIVERT_MSG) << 0;
        QTest::newRow("move all: group manager")
            << 4u << "move all" << quint64(12) << me << uint(C_DIVERT_MSG) << refused;
        QTest::newRow("move all: named for another")
            << 6u << "move all" << quint64(12) << quint64(20003) << uint(C_DIVERT_MSG) << refused;
        QTest::newRow("move one: group manager")
            << 4u << "move one" << quint64(12) << me << uint(C_DIVERT_MSG) << refused;
    }

    void rightsOfTheRoomOperations()
    {
        QFETCH(uint, identity);
        QFETCH(QString, operation);
        QFETCH(quint64, group);
        QFETCH(quint64, operatorId);
        QFETCH(uint, code);
        QFETCH(int, result);
        // The row's identity becomes the demo user's rank in zone 1, so the same account plays
        // room manager, group manager and plain member.
        enter(u"demo", "demo123", 7, 0, 300, identity);
        // The moves lead from the row's group to 11, so Sid is the one to arrive from group 12.
        // Moving all names no user and passes 0 with a last argument of 1; moving one names Sid
        // and passes 2.
        if (operation == QLatin1String("default"))
            QVERIFY(m_client->setDefaultGroup(1, group, operatorId));
        else if (operation == QLatin1String("forbid"))
            QVERIFY(m_client->forbidMic(1, group, operatorId));
        else if (operation == QLatin1String("delete"))
            QVERIFY(m_client->deleteGroup(1, group, 0));
        else if (operation == QLatin1String("move all"))
            QVERIFY(m_client->moveUsers(1, group, 11, operatorId, 0, 1));
        else
            QVERIFY(m_client->moveUsers(1, group, 11, operatorId, 20005, 2));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // The code is checked before the result, because a notice that never came has code 0 and
        // its result would say nothing about the operation.
        QCOMPARE(m_recorder.first(code).code, code);
        QCOMPARE(m_recorder.first(code).result(), result);
        GroupMicInfo mic = zeroed<GroupMicInfo>();
        QVERIFY(m_client->getGroupMicInfo(&mic));
        const bool micOpen
            = NoticeReader(&mic.modeInfo, int(sizeof mic.modeInfo)).value<uint8_t>(MicModeInfo::kMicOpenOffset);
        GroupRecord side = zeroed<GroupRecord>();
        if (result != 0) {
            // The answer alone; the world as it was.
            QCOMPARE(m_recorder.codes(), QList<uint32_t> { code });
            QCOMPARE(defaultGroup(), quint64(11));
            QVERIFY(micOpen);
            QVERIFY(m_client->getGroupInfo(12, &side));
            // Sid still in group 12 is outside the demo user's group and therefore gives 0; 11
            // would mean that the refused move took place.
            QCOMPARE(groupOf(20005), quint64(0));
            return;
        }
        // After a success the three states are checked together, so an operation that also changed
        // something else would show. Only the default row may give 12 here.
        QCOMPARE(defaultGroup(), operation == QLatin1String("default") ? quint64(12) : quint64(11));
        QCOMPARE(micOpen, operation != QLatin1String("forbid"));
        QCOMPARE(groupOf(20005), operation == QLatin1String("move all") ? quint64(11) : quint64(0));
    }

    // Another user's rooms: the zones he holds a rank in.
    void userInfoList()
    {
        enter(u"demo", "demo123", 7);
        QVERIFY(m_client->reqUserInfoList(20001));
        QVERIFY(m_client->reqUserInfoList(20003));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QList<QList<uint32_t>> lists;
        for (const Notice &n : m_recorder.notices()) {
            if (n.code != C_USER_INFO_LIST_MSG)
                continue;
            QCOMPARE(n.result(), 0);
            QList<uint32_t> zones;
            // The body is a plain run of 4-byte zone ids, so its length divided by 4 is the number
            // of zones.
            for (int i = 0; i < n.reader().length() / 4; ++i)
                zones.append(n.reader().value<uint32_t>(i * 4));
            lists.append(zones);
        }
        // The lists come in the order of the requests. Mira is present in zone 1 but has a rank in
        // zone 2 only, so her list is 2; Kaito manages in zone 1.
        QCOMPARE(lists, (QList<QList<uint32_t>> { { 2 }, { 1 } }));
    }

    // A big group's list, which the engine writes ahead while its notice waits, is the list as it stands when the
    // client asks for it: byte for byte what a list written at the call gives, with every change made since. The
    // list written ahead is handed over when nothing changed, whatever the client looked up meanwhile.
    void aBigGroupsListIsTheListAtTheCall_data()
    {
        QTest::addColumn<QString>("change");
        // How many lists written ahead the two list calls of the test may use up between them: 1
        // when nothing changed, 0 after a change.
        QTest::addColumn<int>("takenAhead");
        QTest::newRow("none") << "none" << 1;
        QTest::newRow("look-ups") << "look" << 1;
        QTest::newRow("a user leaves") << "leave" << 0;
        QTest::newRow("a user enters") << "enter" << 0;
        QTest::newRow("one leaves, another enters") << "leave enter" << 0;
        QTest::newRow("a user barred from speaking") << "bar" << 0;
        QTest::newRow("the own signature") << "signature" << 0;
    }

    void aBigGroupsListIsTheListAtTheCall()
    {
        QFETCH(QString, change);
        QFETCH(int, takenAhead);
        const int count = 1500;
        QString error;
        // This world is not the one enter loads, so the way into the zone is repeated here, with
        // the server id 11 written out.
        QVERIFY2(m_engine.control->loadWorld(bigGroupWorld(count), &error), qPrintable(error));
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_client->enterZone(11, 1, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Comparing the code with itself proves the notice came, since a missing one has code 0.
        QVERIFY(m_recorder.first(C_CUR_GROUP_USER_NOTIFY).code == C_CUR_GROUP_USER_NOTIFY);

        // User 30701, from the middle of the list and without a rank. He is the one who leaves,
        // and in another row the one barred.
        const uint64_t leaver = 30001 + 700;
        // The row's text is searched for words, so that "leave enter" sets both flags and makes a
        // change that keeps the number of users the same.
        const bool leaves = change.contains(QLatin1String("leave"));
        const bool enters = change.contains(QLatin1String("enter"));
        if (leaves)
            QVERIFY(m_engine.control->simUserLeave(leaver));
        if (enters)
            QVERIFY(m_engine.control->simUserEnter(29999));
        if (change == QLatin1String("bar"))
            QVERIFY(m_client->punishUser(1, 11, 10001, leaver, 4, 0, 0, nullptr));
        else if (change == QLatin1String("signature"))
            QVERIFY(m_client->setUserInfo(2, 0, 0, u"changed", u"", u"", u""));
        else if (change == QLatin1String("look")) {
            // Reads of the groups, the zone and one user, which must not make the list written
            // ahead stale.
            QCOMPARE(defaultGroup(), quint64(11));
            ChannelInfo zone = zeroed<ChannelInfo>();
            QVERIFY(m_client->getZoneInfo(1, &zone));
            QCOMPARE(groupOf(30001), quint64(11));
        }
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Taken after the change has settled, so the difference further down counts the two list
        // calls and nothing earlier.
        const int before = m_engine.control->groupListsTakenAhead();

        const uint32_t users = m_client->getGroupUserCount();
        std::vector<UserRoomInfo> asked(users, zeroed<UserRoomInfo>());
        // The first call may be served by the list written ahead. The second has to be written at
        // the call, since the counter may rise by 1 at most, and so serves as the measure for the
        // first.
        QVERIFY(m_client->getGroupUserList(users, asked.data()));
        std::vector<UserRoomInfo> written(users, zeroed<UserRoomInfo>());
        QVERIFY(m_client->getGroupUserList(users, written.data()));
        // Whole records are compared, including bytes no test reads. Both buffers start zeroed, so
        // parts the engine leaves alone are equal too.
        QVERIFY(std::memcmp(asked.data(), written.data(), users * sizeof(UserRoomInfo)) == 0);
        QCOMPARE(m_engine.control->groupListsTakenAhead() - before, takenAhead);

        const QList<uint64_t> ids = listedIds(asked);
        // The demo user is the one added to count: 1501 without a change, 1500 after a leave, 1502
        // after an enter and 1501 again after both.
        QCOMPARE(ids.size(), count + 1 + int(enters) - int(leaves));
        QCOMPARE(ids.contains(leaver), !leaves);
        QCOMPARE(ids.contains(29999), enters);
        // When the leaver is gone he has no record to look at, so 30001 stands in for him and must
        // not be barred. The index from ids fits asked because the records are filled without
        // gaps.
        const UserRoomInfo &barred = asked[size_t(ids.indexOf(leaves ? 30001 : leaver))];
        QCOMPARE(bool(NoticeReader(&barred, int(sizeof barred)).value<uint32_t>(UserRoomInfo::kRightsOffset)
                     & UserRoomInfo::kRightSpeechBarred),
            change == QLatin1String("bar"));
        const UserRoomInfo &own = asked[size_t(ids.indexOf(10001))];
        // Both sides are truth values: the signature must read "changed" in its own row and must
        // not in the others.
        QCOMPARE(
            NoticeReader(&own, int(sizeof own)).text16(UserRoomInfo::kSignatureOffset, UserRoomInfo::kSignatureUnits)
                == QLatin1String("changed"),
            change == QLatin1String("signature"));
    }

    // The test controls: a user comes in (2003) and leaves (2004); the own user is put out (5004).
    void testControls()
    {
        enter(u"demo", "demo123", 7);
        QVERIFY(m_engine.control->simUserEnter(20004));
        // A user already in the room cannot come in again, just as one who has left cannot leave a
        // second time below.
        QVERIFY(!m_engine.control->simUserEnter(20004));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_USER_ENTER_NOTIFY).reader().value<uint64_t>(UserEnterNotice::kUserIdOffset),
            quint64(20004));
        QCOMPARE(groupOf(20004), quint64(11));
        QVERIFY(m_engine.control->simUserLeave(20004));
        QVERIFY(!m_engine.control->simUserLeave(20004));
        // The own user is not put out by this control; simKickout is the way for him.
        QVERIFY(!m_engine.control->simUserLeave(10001));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_USER_LEAVE_NOTIFY).reader().value<uint64_t>(UserLeaveNotice::kUserIdOffset),
            quint64(20004));
        QCOMPARE(groupOf(20004), quint64(0));
        QVERIFY(m_engine.control->simKickout(2));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const Notice kicked = m_recorder.first(C_KICKOUT_NOTIFY);
        QCOMPARE(kicked.reader().length(), KickoutNotice::kMinLength);
        QCOMPARE(kicked.reader().value<uint32_t>(KickoutNotice::kZoneIdOffset), 1u);
        // The number given to simKickout comes back as the notice's kind.
        QCOMPARE(kicked.reader().value<uint64_t>(KickoutNotice::kKindOffset), quint64(2));
    }

    // A speaker's start and stop come with his voice on and off.
    void speakersSendVoice()
    {
        // The pace of 20 sets the live room going, so that its simulated users take turns without
        // a request from the test.
        enter(u"demo", "demo123", 7, 20);
        QVERIFY(m_engine.control->simUserEnter(20004));
        // The live room lets its queue speak; wait for a voice on and a voice off.
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.codes().contains(C_USER_VOICE_OFF_NOTIFY), 20000);
        const Notice on = m_recorder.first(C_USER_VOICE_ON_NOTIFY);
        QCOMPARE(on.result(), 0);
        QCOMPARE(on.reader().length(), VoiceNotice::kMinLength);
        // Which user speaks first is not fixed, so the id is taken from the voice notice and
        // compared with the one in the start notice.
        const uint64_t speaker = on.reader().value<uint64_t>(VoiceNotice::kUserIdOffset);
        QCOMPARE(m_recorder.first(C_START_SPEAK_NOTIFY).reader().value<uint64_t>(SpeakNotice::kUserIdOffset), speaker);
        QVERIFY(m_recorder.codes().indexOf(C_START_SPEAK_NOTIFY) < m_recorder.codes().indexOf(C_USER_VOICE_ON_NOTIFY));
    }

    // The queue's first user speaks for the group's mic time; his turn ends when the time is over or when he
    // leaves the mic: he stops, his voice goes off and the queue goes out without him.
    void aTurnEnds_data()
    {
        QTest::addColumn<int>("micTime");
        QTest::addColumn<bool>("leaves");
        // One second runs out well within the wait. The 300 of the other row does not, so there
        // the turn can end only by leaving the mic.
        QTest::newRow("mic time over") << 1 << false;
        QTest::newRow("left the mic") << 300 << true;
    }

    void aTurnEnds()
    {
        QFETCH(int, micTime);
        QFETCH(bool, leaves);
        enter(u"demo", "demo123", 7, 0, micTime);
        // Nobody is queued before the demo user at a pace of 0, so he is first and his turn begins
        // at once.
        QVERIFY(m_client->joinMicQueue());
        QVERIFY(m_engine.control->waitIdle(kWait));
        if (leaves)
            QVERIFY(m_client->leaveMic());
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.codes().contains(C_STOP_SPEAK_NOTIFY), kWait);
        QVERIFY(m_engine.control->waitIdle(kWait));
        const NoticeReader start = m_recorder.first(C_START_SPEAK_NOTIFY).reader();
        QCOMPARE(start.value<uint64_t>(SpeakNotice::kUserIdOffset), quint64(10001));
        QCOMPARE(start.value<uint32_t>(SpeakNotice::kTimedOffset), 1u);
        QCOMPARE(start.value<int32_t>(SpeakNotice::kSecondsOffset), micTime);
        QCOMPARE(
            m_recorder.first(C_STOP_SPEAK_NOTIFY).reader().value<uint64_t>(SpeakNotice::kUserIdOffset), quint64(10001));
        const QList<uint32_t> codes = m_recorder.codes();
        // Cut from the stop onwards and compared as a whole, which fixes the order and also
        // excludes a fourth notice.
        const QList<uint32_t> afterStop = codes.mid(codes.indexOf(C_STOP_SPEAK_NOTIFY));
        QCOMPARE(afterStop, (QList<uint32_t> { C_STOP_SPEAK_NOTIFY, C_USER_VOICE_OFF_NOTIFY, C_MIC_QUEUE_NOTIFY }));
        // A queue notice that ends where its ids would begin lists nobody.
        QCOMPARE(m_recorder.notices().last().reader().length(), MicQueueNotice::kIdsOffset);
    }

    // The world's fixed level stands for the random one: the own microphone's while he speaks, none before.
    void fixedDeviceLevel()
    {
        // Put among the world's keys right after the answer delay, hence the comma at its end.
        m_moreWorld = QStringLiteral(R"( "deviceLevel": 37,)");
        enter(u"demo", "demo123", 7);
        // cleanup does not reset this text, so it is emptied as soon as the world is loaded;
        // otherwise later tests would get the fixed level as well.
        m_moreWorld.clear();
        QCOMPARE(m_client->getDeviceLevel(1), 0u);
        QVERIFY(m_client->joinMicQueue());
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.codes().contains(C_START_SPEAK_NOTIFY), kWait);
        // Several polls in a row, because a random level could hit 37 once by chance.
        for (int poll = 0; poll < 5; ++poll)
            QCOMPARE(m_client->getDeviceLevel(1), 37u);
        // The speakers play nobody else.
        QCOMPARE(m_client->getDeviceLevel(0), 0u);
    }

    // The simulated speakers hand the mic on after a few paces of the live room; the own user keeps it
    // while the others queue behind him.
    void theOwnUserKeepsTheMicThroughThePaces()
    {
        // The mic time stays at its default of 300, so the turn does not run out during the test
        // and a stop could come only from the room's paces.
        enter(u"demo", "demo123", 7, 20);
        QVERIFY(m_client->joinMicQueue());
        // Works out the number of queued ids from the notice length, less the part before the ids,
        // and keeps the longest queue recorded so far. A notice that holds the first part and four
        // ids gives 4.
        const auto queueLength = [this] {
            int longest = 0;
            for (const Notice &notice : m_recorder.notices()) {
                if (notice.code == C_MIC_QUEUE_NOTIFY)
                    longest = qMax(
                        longest, (notice.reader().length() - MicQueueNotice::kIdsOffset) / MicQueueNotice::kIdSize);
            }
            return longest;
        };
        // Three more in the queue took at least three paces, enough for any simulated speaker's turn.
        QTRY_VERIFY_WITH_TIMEOUT(queueLength() >= 4, 20000);
        QVERIFY(!m_recorder.codes().contains(C_STOP_SPEAK_NOTIFY));
        // The room is still running at its pace, so the zone is left before cleanup releases the
        // client.
        QVERIFY(m_client->exitZone(1));
    }
};

// The moc output belongs after the Q_OBJECT class, which is defined in this source file and not in
// a header.
HALVI_TEST_MAIN(tst_SimRoomUsers)
#include "tst_SimRoomUsers.moc"
