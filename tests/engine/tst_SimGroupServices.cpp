// The simulated engine's services around a group: renaming it (only with the group right), the network speed
// test's result and its cancelling, and the sign-on cookie notice of a stage group.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/ChannelInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "tests/engine/SimEngineFixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

using namespace simtest;

namespace {

// Upper limit for a wait, not a fixed delay: the waits end as soon as their condition holds. It
// has to stay well above the second or so that a speed test needs before it reports.
const int kWait = halvi::test::MachinePace::paced(5000);

// The tests lean on these exact values: demo (10001) is listed as a manager and guest (10003) is
// not, group 11 is the default, group 12 is one where demo has no right to rename, and group 13
// with appMode 6 is the stage group.
QString world()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"},
            {"account": "guest", "password": "guest123", "userId": 10003, "nickname": "Visitor"}
        ],
        "users": [{"userId": 20001, "nickname": "Mira"}],
        "zones": [
            {"zoneId": 1, "serverId": 11, "name": "Lobby", "managers": [{"userId": 10001, "identity": 4}],
             "groups": [
                {"groupId": 11, "name": "Lobby", "default": true, "users": [20001]},
                {"groupId": 12, "name": "Side"},
                {"groupId": 13, "name": "Stage", "appMode": 6, "users": [20001]}
             ]}
        ]
    })");
}

} // namespace

// Each test builds its own state through enter(): a freshly loaded world, a new client and a
// signed-on user. The engine library is loaded once for them all. Requests are answered by
// notices, so a test clears the recorder, makes its call, waits until the engine is idle and only
// then looks at what was recorded.
class tst_SimGroupServices : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    Recorder m_recorder;
    // Set by enter() and released through m_engine in cleanup(), so a test must not delete it.
    ZelAudioClientApp *m_client = nullptr;

    // The order matters: the world is loaded before the client starts, and the sign-on has to
    // finish before the zone is entered. With groupId 0 no group is named.
    void enter(const char16_t *account, const char *password, uint64_t groupId = 0)
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(world(), &error), qPrintable(error));
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
        const std::u16string name = account;
        QCOMPARE(m_client->login(0, int32_t(name.size()), name.c_str(), int32_t(qstrlen(password)), password, 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // The 11 is the zone's serverId, not group 11, and the 1 is its zoneId; the group travels
        // separately in groupId.
        QVERIFY(m_client->enterZone(11, 1, groupId, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
    }

    // Asks the engine for its current record instead of trusting a notice, so a test can tell
    // whether a rename really took hold. The name is read from the raw record by offset.
    QString groupName(uint64_t groupId)
    {
        GroupRecord record = zeroed<GroupRecord>();
        if (!m_client->getGroupInfo(groupId, &record))
            return QStringLiteral("(unreadable)");
        return NoticeReader(&record, int(sizeof record)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
    }

private slots:
    void initTestCase() { QVERIFY(m_engine.load()); }

    // Runs after each test, also after a failed one. The recorder is cleared last, so notices that
    // arrive during the release don't reach the next test.
    void cleanup()
    {
        m_engine.releaseClient();
        m_client = nullptr;
        m_recorder.clear();
    }

    // The group manager renames his own group (117 with the name item); elsewhere, or as a visitor, the
    // engine refuses in 4009 and the name stays.
    void renameGroup_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<bool>("renamed");

        QTest::newRow("group manager, own group") << true << quint64(11) << true;
        // Same account as the row above, so only the group differs: the right held in 11 must not
        // carry over to 12, which stays "Side".
        QTest::newRow("group manager, another group") << true << quint64(12) << false;
        QTest::newRow("visitor") << false << quint64(11) << false;
    }

    void renameGroup()
    {
        QFETCH(bool, manager);
        QFETCH(quint64, group);
        QFETCH(bool, renamed);

        if (manager)
            enter(u"demo", "demo123");
        else
            enter(u"guest", "guest123");
        const QString before = groupName(group);
        m_recorder.clear();
        char16_t name[1024] = u"New name";
        const uint64_t me = manager ? 10001 : 10003;
        // The call returns true in the refused rows as well: it only says the request was taken,
        // and the verdict follows as a notice. The 8 is the length of "New name" without its
        // terminator.
        QVERIFY(m_client->setGroupProperty(1, group, me, GroupModifyNotice::kPropertyName, name, 8));
        QVERIFY(m_engine.control->waitIdle(kWait));
        if (renamed) {
            const Notice notice = m_recorder.first(C_GROUP_MODIFY_NOTIFY);
            QCOMPARE(notice.result(), 0);
            QCOMPARE(notice.reader().value<uint64_t>(GroupModifyNotice::kGroupIdOffset), quint64(group));
            QCOMPARE(notice.reader().value<uint32_t>(GroupModifyNotice::kCountOffset), 1u);
            QCOMPARE(notice.reader().value<uint32_t>(GroupModifyNotice::kItemsOffset), 12u);
            QVERIFY(notice.reader().length() >= GroupModifyNotice::kItemsOffset + GroupModifyNotice::kItemSize);
            QCOMPARE(groupName(group), QStringLiteral("New name"));
        } else {
            // first() yields code 0 when no notice of that kind was recorded, so this checks that
            // no change was announced.
            QCOMPARE(m_recorder.first(C_GROUP_MODIFY_NOTIFY).code, 0u);
            const Notice refused = m_recorder.first(C_OPERATE_MSG);
            QCOMPARE(refused.result(), int32_t(GATE_NO_PERMISSIONS));
            QCOMPARE(groupName(group), before);
        }
    }

    // Other properties, another operator or a name without its buffer are not taken.
    void renameRefusedOutright()
    {
        enter(u"demo", "demo123");
        char16_t name[1024] = u"Other";
        // Each of the three calls has one wrong argument: property 2, operator 20001 who is not
        // the signed-on user, then a null buffer. Unlike a missing right, these are refused by the
        // return value itself.
        QVERIFY(!m_client->setGroupProperty(1, 11, 10001, 2, name, 5));
        QVERIFY(!m_client->setGroupProperty(1, 11, 20001, 12, name, 5));
        QVERIFY(!m_client->setGroupProperty(1, 11, 10001, 12, nullptr, 5));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(groupName(11), QStringLiteral("Lobby"));
    }

    // A name of nothing or of blanks alone is not taken, even from the group's manager: no change is told and
    // the group keeps its name.
    void blankNameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("tab and line break") << QStringLiteral("\t\n");
    }

    void blankNameRefused()
    {
        QFETCH(QString, name);
        enter(u"demo", "demo123");
        m_recorder.clear();
        char16_t buffer[1024] = {};
        // The buffer is zeroed, so the copy stays terminated. For three blanks the length passed
        // is 3, so the refusal must come from the content, not from a zero length.
        std::copy(name.utf16(), name.utf16() + name.size(), buffer);
        QVERIFY(!m_client->setGroupProperty(1, 11, 10001, GroupModifyNotice::kPropertyName, buffer, name.size()));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_GROUP_MODIFY_NOTIFY).code, 0u);
        QCOMPARE(groupName(11), QStringLiteral("Lobby"));
    }

    // The result comes about a second after the start, with the speeds and the two texts inside the data.
    void rateTestResult()
    {
        enter(u"demo", "demo123");
        m_recorder.clear();
        QElapsedTimer timer;
        // Started before the test is requested, so the measured time can't come out shorter than
        // the engine's own wait.
        timer.start();
        m_client->startRateTest();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.first(C_NETSPEED_RESULT_NOTIFY).code != 0, kWait);
        // The limit lies a little under the nominal second to leave room for timer inaccuracy.
        QVERIFY(timer.elapsed() >= 900);
        const NoticeReader notice = m_recorder.first(C_NETSPEED_RESULT_NOTIFY).reader();
        QVERIFY(notice.length() >= NetSpeedNotice::kMinLength);
        QVERIFY(notice.value<uint32_t>(NetSpeedNotice::kDownloadOffset) > 0);
        QVERIFY(notice.value<uint32_t>(NetSpeedNotice::kUploadOffset) > 0);
        // These two fields hold positions, not text: each gives the offset in the same notice
        // where its string begins.
        const int ipAt = int(notice.value<uint32_t>(NetSpeedNotice::kIpTextOffset));
        const int addressAt = int(notice.value<uint32_t>(NetSpeedNotice::kAddressTextOffset));
        QCOMPARE(notice.utf8(ipAt, NetSpeedNotice::kTextBytes), QStringLiteral("127.0.0.1"));
        QCOMPARE(notice.utf8(addressAt, NetSpeedNotice::kTextBytes), QStringLiteral("Test server"));
    }

    // A stopped test reports nothing; a test started again reports once.
    void rateTestStopped()
    {
        enter(u"demo", "demo123");
        m_recorder.clear();
        m_client->startRateTest();
        m_client->stopRateTest();
        // Waiting for idle also covers a running speed test, as the second half shows by finding
        // its result after the same wait. The absence checked next is therefore not just a result
        // still on its way.
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_NETSPEED_RESULT_NOTIFY).code, 0u);

        m_client->startRateTest();
        m_client->startRateTest();
        QVERIFY(m_engine.control->waitIdle(kWait));
        int results = 0;
        // Counted over all codes, since first() would hide a second result from the doubled start.
        for (uint32_t code : m_recorder.codes())
            results += code == C_NETSPEED_RESULT_NOTIFY ? 1 : 0;
        QCOMPARE(results, 1);
    }

    // Entering a stage group, from the hall or from another group, ends with the cookie notice.
    void stageGroupSendsTheCookieNotice()
    {
        enter(u"demo", "demo123", 13);
        QVERIFY(m_recorder.codes().contains(C_COOKIE_NOTIFY));
        QVERIFY(m_recorder.codes().indexOf(C_COOKIE_NOTIFY) > m_recorder.codes().indexOf(C_CUR_GROUP_USER_NOTIFY));

        m_recorder.clear();
        QVERIFY(m_client->enterGroup(11, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // The user list shows that the entry into group 11 went through, which gives the missing
        // cookie notice its meaning.
        QVERIFY(m_recorder.codes().contains(C_CUR_GROUP_USER_NOTIFY));
        QVERIFY(!m_recorder.codes().contains(C_COOKIE_NOTIFY));
        // Cleared again so that the count below covers this entry alone.
        m_recorder.clear();
        QVERIFY(m_client->enterGroup(13, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes().count(C_COOKIE_NOTIFY), 1);
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code must be included
// after it, or the meta-object would be undefined at link time.
HALVI_TEST_MAIN(tst_SimGroupServices)
#include "tst_SimGroupServices.moc"
