/*
 * Drives the simulated engine through its client interface and checks both what a call returns at
 * once and what reaches the callback later. A test starts from a newly loaded world and a new
 * client, signs in where it needs to, makes its calls, waits until the control is idle, and then
 * reads codes, results and payload bytes from the recorder. Calls and answers share that one
 * recorder, so a test has to wait before it compares and to clear before its next step. Records
 * and notice payloads are read by byte offset, so the numbers in the checks are the binary layout
 * the client relies on.
 */
#include "support/FileSizeLimit.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "tests/engine/SimEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <sys/stat.h>

using namespace simtest;

namespace {

// These three arrive as the result of a notice, not as the return value of the call. A login with
// a wrong password still returns 0, and kLoginRefused follows in C_LOGIN_MSG; in the same way
// enterZone() and punishUser() return true and the refusal comes later.
constexpr int32_t kLoginRefused = 0x5000002;
constexpr int32_t kNeedPassword = 0x4000016;
constexpr int32_t kNoPermission = 0x400000c;
// An upper bound in milliseconds, not a pause: the QTRY macros go on as soon as their condition
// holds, so a larger value costs time just when something fails.
const int kWait = halvi::test::MachinePace::paced(5000);

// The result is a temporary, so a caller that passes c_str() on keeps it in a local variable until
// the engine call has returned.
std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

// The libraries are loaded once for the whole class, while world, client and recorder contents are
// set up anew around each test by init() and cleanup(). A test may therefore change the world, the
// delay or the client without putting them back.
class tst_SimEngine : public QObject
{
    Q_OBJECT

private:
    // Gives out the client, the filter and the second audio object, and holds the test control.
    // The engine objects are released through it and not deleted.
    Engine m_engine;
    // The client is given this object's address in openClient(), so it is a member that lives
    // longer than any client; cleanup() releases the client before the recorder can go away.
    Recorder m_recorder;
    // Borrowed from m_engine and valid from openClient() until the client is released. It is null
    // between tests.
    ZelAudioClientApp *m_client = nullptr;

    // The loader's order: callback, addresses, start, then the initialisation.
    ZelAudioClientApp *openClient(bool ready = true)
    {
        m_client = m_engine.getClient();
        m_client->setEventFilter(&m_recorder);
        // With ready false the client gets its callback but neither start() nor initApp(). That is
        // the state in which login() must answer 0x10000001.
        if (ready) {
            m_client->setServerAddress(zeroed<ServerAddressBlock>());
            m_client->start();
            StartParam param = zeroed<StartParam>();
            // The host is a fixed field of 32 bytes, and the initialiser fills the rest with
            // zeros. The length passed is that of the text, 13 for this name, not the size of the
            // field.
            const char host[32] = "login.example";
            m_client->initApp(int32_t(std::strlen(host)), host, u"/tmp/log/", &recordEngineLog, 2010120, &param, 0, 1);
        }
        return m_client;
    }

    // Returns whether the login could start, 0 for yes; whether it was accepted comes later as a
    // notice. The two lengths count different things: the name is measured in UTF-16 units and the
    // password in bytes, so "demo" and "demo123" give 4 and 7.
    int32_t login(const QString &account, const QByteArray &password)
    {
        const std::u16string name = u16(account);
        return m_client->login(0, int32_t(name.size()), name.c_str(), password.size(), password.constData(), 0, 0);
    }

    // Signs in and waits for the gate login; the recorder starts empty afterwards.
    void signIn(const QString &account = QStringLiteral("demo"), const QByteArray &password = "demo123")
    {
        // The whole list of codes is compared, so the recorder must be empty before this is
        // called: a notice left from an earlier step would stand in front of C_LOGIN_MSG and fail
        // the check.
        QCOMPARE(login(account, password), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), (QList<uint32_t> { C_LOGIN_MSG, C_GATE_LOGIN_MSG }));
        m_recorder.clear();
    }

    // The server id is taken from byte 272 of the zone's record, because enterZone() refuses an id
    // that does not belong to the zone. Zone 1 gives 11 in the test world; zone 2 holds 0 until
    // findZone() has been answered. The answers stay in the recorder for the caller, which also
    // has to check the result, since a refused entry passes both checks here.
    void enter(uint32_t zoneId, uint64_t groupId = 0, const char16_t *password = nullptr)
    {
        ChannelInfo zone = zeroed<ChannelInfo>();
        m_client->getZoneInfo(zoneId, &zone);
        const uint32_t serverId = NoticeReader(&zone, sizeof zone).value<uint32_t>(272);
        QVERIFY(m_client->enterZone(serverId, zoneId, groupId, password, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_engine.load(), "the engine libraries and their exports are in the application directory");
    }

    // The order counts. A world text has an answerDelayMs of its own, so the delay is set after
    // the load. The call log is cleared before openClient(), so a test's log begins with its own
    // client's start() and initApp(), which callLogRecordsCallsAndHidesSecrets() looks for.
    void init()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(testWorld(), &error), qPrintable(error));
        m_engine.control->setAnswerDelay(0);
        m_engine.control->clearCallLog();
        m_recorder.clear();
        openClient();
    }

    // Runs after a failed test as well, so no sign-in, entered zone or pending answer is carried
    // into the next one. The filter and the audio object are released here even for tests that
    // never asked for them.
    void cleanup()
    {
        m_engine.releaseFilter();
        m_engine.releaseClient();
        m_engine.destroyAudioApp();
        m_client = nullptr;
    }

    // The two lists run in parallel, one result for each code. The rows fix that the account name
    // is matched without regard to case while the password is matched exactly: "DEMO" signs in,
    // "DEMO123" does not. An unknown account gets the same result as a wrong password, so the
    // answer does not tell which of the two was wrong.
    void loginByHand_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QList<uint32_t>>("codes");
        QTest::addColumn<QList<int32_t>>("results");

        QTest::newRow("known account") << "demo" << QByteArray("demo123")
                                       << QList<uint32_t> { C_LOGIN_MSG, C_GATE_LOGIN_MSG } << QList<int32_t> { 0, 0 };
        QTest::newRow("account in other case")
            << "DEMO" << QByteArray("demo123") << QList<uint32_t> { C_LOGIN_MSG, C_GATE_LOGIN_MSG }
            << QList<int32_t> { 0, 0 };
        QTest::newRow("wrong password") << "demo" << QByteArray("demo124") << QList<uint32_t> { C_LOGIN_MSG }
                                        << QList<int32_t> { kLoginRefused };
        QTest::newRow("password in other case")
            << "demo" << QByteArray("DEMO123") << QList<uint32_t> { C_LOGIN_MSG } << QList<int32_t> { kLoginRefused };
        QTest::newRow("another account's password")
            << "demo" << QByteArray("guest123") << QList<uint32_t> { C_LOGIN_MSG } << QList<int32_t> { kLoginRefused };
        QTest::newRow("unknown account") << "nobody" << QByteArray("demo123") << QList<uint32_t> { C_LOGIN_MSG }
                                         << QList<int32_t> { kLoginRefused };
    }

    void loginByHand()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, password);
        QFETCH(QList<uint32_t>, codes);
        QFETCH(QList<int32_t>, results);

        // 0 is expected for the refused rows too, because the call reports just that the attempt
        // began. A refused login ends with its C_LOGIN_MSG; C_GATE_LOGIN_MSG follows an accepted
        // one.
        QCOMPARE(login(account, password), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), codes);
        QCOMPARE(m_recorder.results(), results);
        // Only an accepted login gives the user's own record.
        UserRecord me = zeroed<UserRecord>();
        QCOMPARE(m_client->getMyInfo(&me), results.last() == 0);
    }

    void refusedLoginCanBeRetried()
    {
        QCOMPARE(login("demo", "wrong"), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Without this the refusal's C_LOGIN_MSG would still be in the list that signIn()
        // compares. That signIn() then passes shows that a refused attempt is over and does not
        // count as a login still running, which would return 0x10000004.
        m_recorder.clear();
        signIn();
    }

    // These failures are returned by login() itself and bring no notice. An account of blanks
    // counts as empty: two spaces give 0x10000002, the same as no text at all.
    void loginThatCannotStart_data()
    {
        QTest::addColumn<int>("setup"); // 0 not started, 1 ready, 2 ready and a login running
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int32_t>("expected");

        QTest::newRow("engine not started") << 0 << "demo" << QByteArray("demo123") << int32_t(0x10000001);
        QTest::newRow("empty account") << 1 << "" << QByteArray("demo123") << int32_t(0x10000002);
        QTest::newRow("blank account") << 1 << "  " << QByteArray("demo123") << int32_t(0x10000002);
        QTest::newRow("empty password") << 1 << "demo" << QByteArray() << int32_t(0x10000003);
        QTest::newRow("already logging in") << 2 << "demo" << QByteArray("demo123") << int32_t(0x10000004);
    }

    void loginThatCannotStart()
    {
        QFETCH(int, setup);
        QFETCH(QString, account);
        QFETCH(QByteArray, password);
        QFETCH(int32_t, expected);

        if (setup == 0) {
            // init() has already opened a started client, so it is given back first and a new one
            // is opened without start() and initApp().
            m_engine.releaseClient();
            openClient(false);
        }
        if (setup == 2) {
            // The delay keeps the first login unanswered while the second is tried. Without it the
            // first could be finished by then, and the second would be an ordinary login.
            m_engine.control->setAnswerDelay(200);
            QCOMPARE(login("demo", "demo123"), 0);
        }
        // Taken after the first login was asked for but before its delayed answers arrive, so with
        // setup 2 the difference is that login's two notices, C_LOGIN_MSG and C_GATE_LOGIN_MSG.
        const int before = m_recorder.count();
        QCOMPARE(login(account, password), expected);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Only the running login answers; the refused start sends nothing.
        QCOMPARE(m_recorder.count() - before, setup == 2 ? 2 : 0);
    }

    void ownRecordAfterLogin()
    {
        UserRecord me = zeroed<UserRecord>();
        QVERIFY(!m_client->getMyInfo(&me));
        signIn();
        QVERIFY(m_client->getMyInfo(&me));
        // The reader takes values at fixed byte offsets. A text field is given by its offset and
        // its size in UTF-16 units, so the 16 units of the account at 8 take 32 bytes and end at
        // 40, where the nickname begins.
        const NoticeReader record(&me, sizeof me);
        QCOMPARE(record.value<uint64_t>(UserRecord::kUserIdOffset), uint64_t(10001));
        QCOMPARE(record.text16(8, 16), QStringLiteral("demo"));
        QCOMPARE(record.text16(40, 16), QStringLiteral("Demo"));
        QCOMPARE(record.value<uint32_t>(284), 1u);
        // The length is checked against the field before it is used to cut out the cookie. The
        // bytes within that length must hold no zero, so a reader that stops at the first zero
        // gets the whole cookie as well.
        const uint32_t cookieLength = record.value<uint32_t>(UserRecord::kCookieLengthOffset);
        QVERIFY(cookieLength > 0 && cookieLength <= uint32_t(UserRecord::kCookieMax));
        QCOMPARE(record.bytes(UserRecord::kCookieOffset, int(cookieLength)).count('\0'), 0);
        QCOMPARE(record.text8(980, 16), QByteArray("127.0.0.1"));
        QVERIFY(record.value<uint16_t>(1012) != 0);
        QVERIFY(m_client->getLoginTime() > 0);
        QVERIFY(m_client->getGateSession() != 0);
    }

    void stopLoginDropsPendingAnswers()
    {
        // The delay leaves both answers pending when stopLogin() is called; at 0 they might
        // already have been delivered. The sign-in at the end shows that a stopped login does not
        // block the next one.
        m_engine.control->setAnswerDelay(100);
        QCOMPARE(login("demo", "demo123"), 0);
        QVERIFY(m_client->stopLogin());
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
        UserRecord me = zeroed<UserRecord>();
        QVERIFY(!m_client->getMyInfo(&me));
        m_engine.control->setAnswerDelay(0);
        signIn();
    }

    // Name and user id must belong together: "demo" with 10003, the id of the guest account, is
    // refused just like an unknown name. The result 0x80000005 does not fit a positive int32_t, so
    // it is cast and compared as -2147483643. An accepted sign-on starts with C_SSO_LOGIN_MSG
    // where a login by hand has C_LOGIN_MSG.
    void singleSignOn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QList<uint32_t>>("codes");
        QTest::addColumn<QList<int32_t>>("results");

        QTest::newRow("known user") << "demo" << qint64(10001) << QList<uint32_t> { C_SSO_LOGIN_MSG, C_GATE_LOGIN_MSG }
                                    << QList<int32_t> { 0, 0 };
        QTest::newRow("another user's id") << "demo" << qint64(10003) << QList<uint32_t> { C_SSO_LOGIN_MSG }
                                           << QList<int32_t> { int32_t(0x80000005u) };
        QTest::newRow("unknown user") << "nobody" << qint64(0) << QList<uint32_t> { C_SSO_LOGIN_MSG }
                                      << QList<int32_t> { int32_t(0x80000005u) };
    }

    void singleSignOn()
    {
        QFETCH(QString, name);
        QFETCH(qint64, userId);
        QFETCH(QList<uint32_t>, codes);
        QFETCH(QList<int32_t>, results);

        SsoLoginRecord record = zeroed<SsoLoginRecord>();
        const std::u16string text = u16(name);
        // Copies the characters without a terminator. The zero that ends the name comes from the
        // zeroed record, so the record has to be cleared before this.
        std::copy(text.begin(), text.end(), record.username);
        record.userid = userId;
        QVERIFY(m_client->ssoLogin(&record, 0, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), codes);
        QCOMPARE(m_recorder.results(), results);
    }

    void channelListAfterLogin()
    {
        signIn();
        QVERIFY(m_client->reqChannelList());
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_CHANNEL_GETLIST_MSG });
        QCOMPARE(m_recorder.first(C_CHANNEL_GETLIST_MSG).result(), 0);
    }

    void zoneListsAndRecords()
    {
        signIn();
        // Indexes start at 0, so with three public zones index 3, tried below, is the first one
        // that must be refused.
        QCOMPARE(m_client->getPublicZoneCount(), 3u);
        ChannelInfo zone = zeroed<ChannelInfo>();
        QVERIFY(m_client->getPublicZoneByIndex(0, &zone));
        const NoticeReader record(&zone, sizeof zone);
        QCOMPARE(record.value<uint32_t>(0), 1u);
        QCOMPARE(record.text16(4, 128), QStringLiteral("Lobby"));
        QCOMPARE(record.value<uint32_t>(272), 11u);
        QCOMPARE(record.value<uint32_t>(292), 6u); // the user is a manager of the Lobby
        QVERIFY(!m_client->getPublicZoneByIndex(3, &zone));
        QVERIFY(!m_client->getZoneInfo(99, &zone));
        QCOMPARE(m_client->getRecentZoneCount(), 0u);
        QCOMPARE(m_client->getSavedZoneCount(), 0u);

        // The saved list changes with the answer, so it is read after the wait. The notice carries
        // the zone id as its first four bytes, here 3, and the saved count goes from 0 to 1.
        QVERIFY(m_client->saveZone(10001, 3));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.first(C_COLLECT_ZONE_MSG).result(), 0);
        QCOMPARE(m_recorder.first(C_COLLECT_ZONE_MSG).reader().value<uint32_t>(0), 3u);
        QVERIFY(m_client->getSavedZoneById(3, &zone));
        QCOMPARE(m_client->getSavedZoneCount(), 1u);
    }

    // A world loaded after another brings its own zones' servers: the user can enter them at once.
    void aNewWorldBringsItsOwnServers()
    {
        // The replacement works on the exact spelling in testWorld(). If that text changes there,
        // nothing is replaced, and the check for server id 21 below fails because the record still
        // says 11.
        QString other = testWorld();
        other.replace(QStringLiteral("\"serverId\": 11"), QStringLiteral("\"serverId\": 21"));
        QVERIFY(m_engine.control->loadWorld(other));
        signIn();
        ChannelInfo zone = zeroed<ChannelInfo>();
        QVERIFY(m_client->getZoneInfo(1, &zone));
        QCOMPARE(NoticeReader(&zone, sizeof zone).value<uint32_t>(272), 21u);
        enter(1);
        QCOMPARE(m_recorder.first(C_ENTER_ZOON_MSG).result(), 0);
    }

    void searchFindsTheServerOfAZone()
    {
        signIn();
        ChannelInfo zone = zeroed<ChannelInfo>();
        QVERIFY(m_client->getZoneInfo(2, &zone));
        // No server id yet: the hall has to search the zone first.
        QCOMPARE(NoticeReader(&zone, sizeof zone).value<uint32_t>(272), 0u);

        // The notice brings back just the four bytes of the zone id. The server id is not in it:
        // the search fills it into the zone's record, so getZoneInfo() has to be called again, and
        // byte 272 then goes from 0 to 12.
        QVERIFY(m_client->findZone(2));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const Notice found = m_recorder.first(C_FIND_ZONE_MSG);
        QCOMPARE(found.result(), 0);
        QCOMPARE(found.reader().length(), 4);
        QCOMPARE(found.reader().value<uint32_t>(0), 2u);
        QVERIFY(m_client->getZoneInfo(2, &zone));
        QCOMPARE(NoticeReader(&zone, sizeof zone).value<uint32_t>(272), 12u);

        m_recorder.clear();
        enter(2);
        QCOMPARE(m_recorder.first(C_ENTER_ZOON_MSG).result(), 0);
    }

    void searchForAnUnknownZone()
    {
        signIn();
        QVERIFY(m_client->findZone(99));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const Notice answer = m_recorder.first(C_FIND_ZONE_MSG);
        QCOMPARE(answer.code, C_FIND_ZONE_MSG);
        QVERIFY(answer.result() != 0);
        // A failed search carries a UTF-16 text where a successful one carries the id. The payload
        // length is in bytes and text16() wants units, hence the division by two.
        QVERIFY(answer.reader().text16(0, answer.reader().length() / 2).contains(QLatin1String("99")));
    }

    void enteringAZoneAnswersInOrder()
    {
        signIn();
        enter(1);
        // A client builds its room step by step from these, so the order is part of the contract:
        // the zone's answer, the group's answer, the zone notice, the user list and last the
        // microphone mode.
        QCOMPARE(m_recorder.codes(),
            (QList<uint32_t> { C_ENTER_ZOON_MSG, C_ENTER_GROUP_MSG, C_ZONE_ENTERED_NOTIFY, C_CUR_GROUP_USER_NOTIFY,
                C_MIC_MODE_NOTIFY }));
        QCOMPARE(m_recorder.results(), (QList<int32_t> { 0, 0, 0, 0, 0 }));
        const NoticeReader group = m_recorder.first(C_ENTER_GROUP_MSG).reader();
        QVERIFY(group.length() >= 56);
        // enter() passed group 0, which names no group, and the user ended up in group 1. That
        // group has the same number as its zone, so this value alone does not tell the two ids
        // apart.
        QCOMPARE(group.value<uint64_t>(20), uint64_t(1));
        QVERIFY(m_recorder.first(C_ENTER_ZOON_MSG).reader().length() >= 56);

        CurRoomInfo room = zeroed<CurRoomInfo>();
        QVERIFY(m_client->getCurRoomInfo(&room));
        // The offsets fit together: the notice text at 276 has 256 units, that is 512 bytes, and
        // ends at 788, where the id of the current group begins.
        const NoticeReader current(&room, sizeof room);
        QCOMPARE(current.value<uint32_t>(0), 1u);
        QCOMPARE(current.text16(276, 256), QStringLiteral("Be nice."));
        QCOMPARE(current.value<uint64_t>(788), uint64_t(1));
        QCOMPARE(current.value<uint32_t>(796), 2u);

        QCOMPARE(m_client->getGroupUserCount(), 3u);
        UserRoomInfo me = zeroed<UserRoomInfo>();
        QVERIFY(m_client->getGroupUserInfo(10001, &me));
        const NoticeReader user(&me, sizeof me);
        QCOMPARE(user.value<uint64_t>(80), uint64_t(10001));
        QCOMPARE(user.value<uint64_t>(4), uint64_t(1));
        QCOMPARE(user.text16(88, 32), QStringLiteral("Demo"));
        QCOMPARE(user.value<uint32_t>(408), 6u);
        QVERIFY(!m_client->getGroupUserInfo(20003, &me)); // in the other group

        // The caller owns the array and passes its length, so the engine may fill two records
        // here. In the second one the flags at byte 156 are masked with 16, so other flags may be
        // set without failing the check.
        GroupRecord groups[2];
        std::memset(groups, 0, sizeof groups);
        QVERIFY(m_client->getGroupList(2, groups));
        QCOMPARE(NoticeReader(&groups[1], sizeof groups[1]).value<uint64_t>(4), uint64_t(101));
        QCOMPARE(NoticeReader(&groups[1], sizeof groups[1]).value<uint32_t>(156) & 16u, 16u); // password set

        // The zone is now the most recent one.
        QCOMPARE(m_client->getRecentZoneCount(), 1u);

        // No wait is needed after this call: the room record and the user list must already be
        // gone when exitZone() returns.
        QVERIFY(m_client->exitZone(1));
        QVERIFY(!m_client->getCurRoomInfo(&room));
        QCOMPARE(m_client->getGroupUserCount(), 0u);
    }

    // serverShift is added to the server id from the zone's record, so zone 1 is tried with 12
    // where 11 is right. "-" stands for a null password pointer and "" for a pointer to an empty
    // text; both must lead to the same refusal as a wrong password. "secreT" differs from the
    // right one by case alone.
    void enteringIsRefused_data()
    {
        QTest::addColumn<uint32_t>("zoneId");
        QTest::addColumn<int>("serverShift");
        QTest::addColumn<QString>("password"); // "-" for none
        QTest::addColumn<int32_t>("result");

        QTest::newRow("password zone without password") << 3u << 0 << "-" << kNeedPassword;
        QTest::newRow("password zone, empty password") << 3u << 0 << "" << kNeedPassword;
        QTest::newRow("password zone, wrong password") << 3u << 0 << "secreT" << kNeedPassword;
        QTest::newRow("wrong server id") << 1u << 1 << "-" << int32_t(0x400001e);
        QTest::newRow("unknown zone") << 99u << 0 << "-" << int32_t(0x400001d);
    }

    void enteringIsRefused()
    {
        QFETCH(uint32_t, zoneId);
        QFETCH(int, serverShift);
        QFETCH(QString, password);
        QFETCH(int32_t, result);

        signIn();
        ChannelInfo zone = zeroed<ChannelInfo>();
        m_client->getZoneInfo(zoneId, &zone);
        const uint32_t serverId = NoticeReader(&zone, sizeof zone).value<uint32_t>(272) + uint32_t(serverShift);
        const std::u16string text = u16(password);
        // True means that the request was taken. That the zone refused it is told by the result of
        // the one notice that follows.
        QVERIFY(m_client->enterZone(serverId, zoneId, 0, password == "-" ? nullptr : text.c_str(), 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Only the refusal: no group entry, no user list.
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_ENTER_ZOON_MSG });
        QCOMPARE(m_recorder.first(C_ENTER_ZOON_MSG).result(), result);
        CurRoomInfo room = zeroed<CurRoomInfo>();
        QVERIFY(!m_client->getCurRoomInfo(&room));
    }

    // The same zone 3 that turns "secreT" away opens with "secret". The group answer shows that
    // the entry went on past the zone's own check.
    void passwordZoneWithItsPassword()
    {
        signIn();
        enter(3, 0, u"secret");
        QCOMPARE(m_recorder.codes().first(), C_ENTER_ZOON_MSG);
        QCOMPARE(m_recorder.first(C_ENTER_ZOON_MSG).result(), 0);
        QVERIFY(m_recorder.codes().contains(C_ENTER_GROUP_MSG));
    }

    void enteringBeforeSignIn()
    {
        // Server 11 and zone 1 belong together and the zone needs no password, so the missing
        // sign-in is the one thing left to refuse. The call still returns true, and the refusal
        // comes as a notice.
        QVERIFY(m_client->enterZone(11, 1, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_ENTER_ZOON_MSG });
        QVERIFY(m_recorder.first(C_ENTER_ZOON_MSG).result() != 0);
    }

    void changingGroup()
    {
        // A visitor: managers enter a locked group without its password.
        signIn(QStringLiteral("guest"), "guest123");
        enter(1);
        m_recorder.clear();

        // A refused change sends C_CHANGE_GROUP_MSG alone, with no group entry or user list after
        // it, so the user stays in the old group. The accepted change below sends that same code
        // first and then the new group's notices.
        QVERIFY(m_client->enterGroup(101, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_CHANGE_GROUP_MSG });
        QCOMPARE(m_recorder.first(C_CHANGE_GROUP_MSG).result(), kNeedPassword);
        m_recorder.clear();

        QVERIFY(m_client->enterGroup(101, "pw", 2));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(),
            (QList<uint32_t> { C_CHANGE_GROUP_MSG, C_CHANGE_GROUP_NOTIFY, C_ENTER_GROUP_MSG, C_CUR_GROUP_USER_NOTIFY,
                C_MIC_MODE_NOTIFY }));
        // The notice names who moved and where to: the user id at byte 12, the guest's 10003, and
        // the new group at byte 64. Group 101 then holds two users, the guest and 20003.
        QCOMPARE(m_recorder.first(C_CHANGE_GROUP_NOTIFY).reader().value<uint64_t>(12), uint64_t(10003));
        QCOMPARE(m_recorder.first(C_CHANGE_GROUP_NOTIFY).reader().value<uint64_t>(64), uint64_t(101));
        QCOMPARE(m_recorder.first(C_ENTER_GROUP_MSG).reader().value<uint64_t>(20), uint64_t(101));
        QCOMPARE(m_client->getGroupUserCount(), 2u);
        UserRoomInfo user = zeroed<UserRoomInfo>();
        QVERIFY(m_client->getGroupUserInfo(20003, &user));
    }

    void aVisitorCannotKick()
    {
        signIn(QStringLiteral("guest"), "guest123");
        enter(1);
        m_recorder.clear();
        // The call is taken although the visitor lacks the right. The refusal comes in
        // C_OPERATE_MSG, and the target must still be found in the group afterwards.
        QVERIFY(m_client->punishUser(1, 1, 10003, 20001, 3, 0, 0, nullptr));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_OPERATE_MSG });
        QCOMPARE(m_recorder.first(C_OPERATE_MSG).result(), kNoPermission);
        UserRoomInfo user = zeroed<UserRoomInfo>();
        QVERIFY(m_client->getGroupUserInfo(20001, &user));
    }

    void aManagerKicksOutOfTheZone()
    {
        signIn();
        enter(1);
        m_recorder.clear();
        QVERIFY(m_client->punishUser(1, 1, 10001, 20002, 3, 0, 6, "noisy!"));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // A kick that succeeds sends no C_OPERATE_MSG. The notice about the right comes before the
        // one about leaving, so a client can still look up the user and show the reason before the
        // entry goes.
        QCOMPARE(m_recorder.codes(), (QList<uint32_t> { C_USER_RIGHT_NOTIFY, C_USER_LEAVE_NOTIFY }));
        const NoticeReader right = m_recorder.first(C_USER_RIGHT_NOTIFY).reader();
        // The reason field starts at 112 and has 512 bytes, so 624 is the shortest payload that
        // holds all of it. The name at 36 takes 32 units, 64 bytes, and ends at 100, where the
        // value 3 from the call is found.
        QVERIFY(right.length() >= 624);
        QCOMPARE(right.value<uint64_t>(20), uint64_t(10001));
        QCOMPARE(right.value<uint64_t>(28), uint64_t(20002));
        QCOMPARE(right.text16(36, 32), QStringLiteral("Jonas"));
        QCOMPARE(right.value<uint8_t>(100), uint8_t(3));
        QCOMPARE(right.utf8(112, 512), QStringLiteral("noisy!"));
        QCOMPARE(m_recorder.first(C_USER_LEAVE_NOTIFY).reader().value<uint64_t>(12), uint64_t(20002));
        UserRoomInfo user = zeroed<UserRoomInfo>();
        QVERIFY(!m_client->getGroupUserInfo(20002, &user));
    }

    void releaseWhileAnswersAreInFlight()
    {
        // A burst spread over a second, so most of it is still pending when the first ones have arrived.
        for (int i = 0; i < 200; ++i) {
            // The delay applies to what is injected after it is set, so the notices are due at 0,
            // 5, 10 and so on up to 995 milliseconds.
            m_engine.control->setAnswerDelay(5 * i);
            m_engine.control->injectNotice(C_SYSINFO_NOTIFY, simNoticeBlock(0, QByteArray("burst")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.count() > 0, kWait);
        m_engine.releaseClient();
        // Whatever was pending is dropped: nothing may reach the callback from here on.
        m_recorder.close();
        const int delivered = m_recorder.count();
        // Makes sure that the release met pending notices. Had all 200 arrived before it, the
        // checks below would hold without showing anything.
        QVERIFY(delivered < 200);

        // A new client engine runs its own answers; the old callback hears nothing of them.
        Recorder second;
        ZelAudioClientApp *client = m_engine.getClient();
        client->setEventFilter(&second);
        m_engine.control->setAnswerDelay(0);
        m_engine.control->injectNotice(C_SYSINFO_NOTIFY, simNoticeBlock(0, QByteArray("after")));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(second.count(), 1);
        QCOMPARE(m_recorder.late(), 0);
        QCOMPARE(m_recorder.count(), delivered);
        // The recorder second is local and ends with this test, while the client lives until
        // cleanup(). The callback is moved back to the member first, so the engine is not left
        // with the address of a destroyed object.
        client->setEventFilter(&m_recorder);
    }

    void callLogRecordsCallsAndHidesSecrets()
    {
        signIn();
        VoRstrctObj *filter = m_engine.getFilter();
        char16_t text[kFilterTextUnits] = u"hello";
        filter->filterText(text);
        ZelAudioApp *second = m_engine.createAudioApp();
        second->msgsrvSubscribe(20003);
        enter(1);

        const QStringList log = m_engine.control->callLog();
        // Gives the position of the first line with this prefix, or -1. Callers include the
        // opening bracket, so a method whose name merely begins the same way does not match.
        const auto indexOf = [&log](const QString &prefix) {
            for (int i = 0; i < log.size(); ++i) {
                if (log.at(i).startsWith(prefix))
                    return i;
            }
            return -1;
        };
        // The password argument is replaced by asterisks, but its length, 7, stays in the line as
        // the argument before it.
        QCOMPARE(log.at(indexOf("ZelAudioClientApp::login(")),
            QStringLiteral("ZelAudioClientApp::login(0, 4, \"demo\", 7, ***, 0, 0)"));
        QCOMPARE(log.at(indexOf("VoRstrctObj::filterText(")), QStringLiteral("VoRstrctObj::filterText(\"hello\")"));
        QCOMPARE(
            log.at(indexOf("ZelAudioApp::msgsrvSubscribe(")), QStringLiteral("ZelAudioApp::msgsrvSubscribe(20003)"));
        QVERIFY(log.at(indexOf("ZelAudioClientApp::enterZone(")).startsWith("ZelAudioClientApp::enterZone(11, 1, 0,"));
        // In call order, across the three objects.
        QVERIFY(indexOf("ZelAudioClientApp::start(") < indexOf("ZelAudioClientApp::initApp("));
        QVERIFY(indexOf("ZelAudioClientApp::initApp(") < indexOf("ZelAudioClientApp::login("));
        QVERIFY(indexOf("ZelAudioClientApp::login(") < indexOf("VoRstrctObj::filterText("));
        QVERIFY(indexOf("VoRstrctObj::filterText(") < indexOf("ZelAudioApp::msgsrvSubscribe("));
        QVERIFY(indexOf("ZelAudioApp::msgsrvSubscribe(") < indexOf("ZelAudioClientApp::enterZone("));
        // The password reaches neither the call log nor the engine's own log.
        QVERIFY(!log.join('\n').contains("demo123"));
        // The lock is held over both checks so that the lines stay the same between them. The log
        // must not be empty, since a search for the password in an empty log would pass without
        // showing anything.
        QMutexLocker lock(&engineLogMutex());
        QVERIFY(!engineLogLines().isEmpty());
        QVERIFY(!engineLogLines().join('\n').contains("demo123"));
    }

    // A chat font whose face name fills its field, with no zero: the call log shows the field and reads no further.
    void aFaceNameThatFillsItsFieldIsLoggedWithinIt()
    {
        ChatFontRecord font = zeroed<ChatFontRecord>();
        font.height = -12;
        // Overwrites the zeros of the cleared record up to the last unit, so nothing ends the name
        // but the size of the field. The expected line has exactly 32 letters, followed by the
        // height and the last argument.
        std::fill(std::begin(font.faceName), std::end(font.faceName), u'F');
        m_engine.control->clearCallLog();
        m_client->setChatFont(font, 3);
        QCOMPARE(m_engine.control->callLog(),
            QStringList { "ZelAudioClientApp::setChatFont(\"" + QString(32, QLatin1Char('F')) + "\", -12, 3)" });
    }

    void failingTheNextCall()
    {
        // The call to fail is named by its method alone or, as below, together with its class, and
        // the second argument is what it returns. The failed login sends no notice, and its log
        // line ends with the value in decimal: 0x10000003 is 268435459.
        m_engine.control->failNextCall("login", 0x10000003);
        QCOMPARE(login("demo", "demo123"), int32_t(0x10000003));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
        QVERIFY(m_engine.control->callLog().last().endsWith("-> failed with 268435459"));
        // Only the next call fails.
        signIn();

        UserRecord me = zeroed<UserRecord>();
        // 0 makes this call return false. The record must be left as the caller passed it, so its
        // first eight bytes, the user id, are still zero. The next call succeeds, as the failure
        // is used up by one call.
        m_engine.control->failNextCall("ZelAudioClientApp::getMyInfo", 0);
        QVERIFY(!m_client->getMyInfo(&me));
        QCOMPARE(NoticeReader(&me, sizeof me).value<uint64_t>(0), uint64_t(0));
        QVERIFY(m_client->getMyInfo(&me));

        ZelAudioApp *second = m_engine.createAudioApp();
        m_engine.control->failNextCall("ZelAudioApp::gateLogin", 7);
        QCOMPARE(second->gateLogin(), 7u);
    }

    void secondGateLogin()
    {
        Recorder secondRecorder;
        ZelAudioApp *second = m_engine.createAudioApp();
        second->setEventFilter(&secondRecorder);
        signIn();
        UserRecord me = zeroed<UserRecord>();
        QVERIFY(m_client->getMyInfo(&me));
        GateLoginRecord record = zeroed<GateLoginRecord>();
        // The second connection proves who it is with what the first one got at login: user id,
        // cookie length and cookie move from bytes 0, 464 and 468 of the own record to 68, 100 and
        // 104 of the login record. Changing one bit at 104, the first byte of the cookie, is
        // enough to be refused.
        std::memcpy(record.bytes + 68, me.bytes + 0, 8); // user id
        std::memcpy(record.bytes + 100, me.bytes + 464, 4); // cookie length
        std::memcpy(record.bytes + 104, me.bytes + 468, 512); // cookie
        GateLoginRecord forged = record;
        forged.bytes[104] ^= 1;

        second->setGateLoginInfo(&forged, &recordEngineLog);
        QVERIFY(second->gateLogin() != 0);
        second->setGateLoginInfo(&record, &recordEngineLog);
        QCOMPARE(second->gateLogin(), 0u);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // A single notice after two attempts: the forged one sent nothing. It did not spoil the
        // object for the right one either, since both went through the same second audio object.
        QCOMPARE(secondRecorder.codes(), QList<uint32_t> { C_MSGSRV_LOGIN_NOTIFY });
        QCOMPARE(second->msgsrvLogin(), 0u);
        // The local recorder is destroyed at the end of this test, but the audio object lives
        // until cleanup(), so the callback is taken away first.
        second->setEventFilter(nullptr);
    }

    void injectedNoticesAndFrames()
    {
        QByteArray block = simNoticeBlock(0x4000010, QByteArray("abc", 3));
        // A length beyond the block goes through as it is: the client has to clamp it.
        qToLittleEndian<quint16>(9000, block.data() + 2);
        m_engine.control->injectNotice(C_KICKOUT_NOTIFY, block);
        // Two by two pixels with 12 bytes, which makes three bytes a pixel.
        m_engine.control->injectFrame(QByteArray(12, '\x7f'), 2, 2);
        QVERIFY(m_engine.control->waitIdle(kWait));
        const Notice notice = m_recorder.first(C_KICKOUT_NOTIFY);
        QCOMPARE(notice.block, block);
        QCOMPARE(notice.reader().length(), kNoticeDataMax);
        const QList<Frame> frames = m_recorder.frames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().bytes, QByteArray(12, '\x7f'));
        QCOMPARE(frames.first().width, 2);
        QCOMPARE(frames.first().height, 2);
    }

    void answersKeepTheirDelay()
    {
        // With a delay the answers still come in order, and the control's idle wait covers them.
        m_engine.control->setAnswerDelay(30);
        QCOMPARE(login("demo", "demo123"), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), (QList<uint32_t> { C_LOGIN_MSG, C_GATE_LOGIN_MSG }));
    }

    // An operation the world slows is answered after its own delay, and the others, called later, before it: as a
    // server that is slow with one kind of request. Notices the test control sends are not slowed by it.
    void aSlowOperationIsAnsweredAfterTheOthers()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(
                     QString(testWorld())
                         .replace(QStringLiteral("\"answerDelayMs\": 0,"),
                             QStringLiteral("\"answerDelayMs\": 0, \"slowAnswers\": [{\"operation\": \"saveZone\", "
                                            "\"delayMs\": 300}],")),
                     &error),
            qPrintable(error));
        signIn();
        QVERIFY(m_client->saveZone(10001, 3));
        m_engine.control->injectNotice(C_KICKOUT_NOTIFY, simNoticeBlock(0));
        QVERIFY(m_client->unsaveZone(10001, 1));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // The calls were made in the order save, injected notice, unsave. The save waits its 300
        // ms and comes last, while the other two keep their order with a delay of 0. Comparing the
        // whole list also shows that waitIdle() waited for the slow answer.
        QCOMPARE(m_recorder.codes(), (QList<uint32_t> { C_KICKOUT_NOTIFY, C_UNCOLLECT_ZONE_MSG, C_COLLECT_ZONE_MSG }));
    }

    void optionsAreKeptInTheUserFolder()
    {
        m_client->setAutoLogin(true);
        m_client->setSavePassword(true);
        m_client->setSkin(3);
        m_client->saveHotkey(1, 0x71, "F2");
        m_client->setVolume(0, 42);
        m_client->setExitOption(2);
        QVERIFY(m_client->getAutoLogin());
        QVERIFY(m_client->getSavePassword());
        QCOMPARE(m_client->getSkin(), 3);
        QCOMPARE(m_client->getVolume(0), 42);
        QCOMPARE(m_client->getExitOption(), uint8_t(2));
        QCOMPARE(m_client->getHotkeyNameLen(), 2);
        int32_t mode = 0;
        int32_t code = 0;
        // Filled with letters so that the terminator has to come from getHotkey(): the comparison
        // below reads up to the first zero. The caller needs one byte more than getHotkeyNameLen()
        // returns, here 3 for a name of 2.
        char name[3] = { 'x', 'x', 'x' };
        QVERIFY(m_client->getHotkey(&mode, &code, name));
        QCOMPARE(mode, 1);
        QCOMPARE(code, 0x71);
        QCOMPARE(QByteArray(name), QByteArray("F2"));

        // The next run reads them from the user's own folder.
        QFile file(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarvo/zelsim-options.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(stored.value("autoLogin").toBool(), true);
        QCOMPARE(stored.value("skin").toInt(), 3);
        QVERIFY(file.permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(file.permissions() & QFileDevice::ReadOther));
    }

    // Uses the world file beside the application in place of testWorld(), so an edit to that data
    // which drops the demo account, its own zones or the unsearched zone is noticed here.
    void shippedWorldHasTheDemoAccount()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(QCoreApplication::applicationDirPath() + "/data/simworld.json", &error),
            qPrintable(error));
        m_engine.control->setAnswerDelay(0);
        signIn(QStringLiteral("demo"), "demo123");
        // One public zone is unknown to the engine until the hall searches it.
        bool searched = false;
        for (uint32_t i = 0; i < m_client->getPublicZoneCount(); ++i) {
            ChannelInfo zone = zeroed<ChannelInfo>();
            QVERIFY(m_client->getPublicZoneByIndex(i, &zone));
            searched = searched || NoticeReader(&zone, sizeof zone).value<uint32_t>(272) == 0;
        }
        QVERIFY(searched);
        QVERIFY(m_client->getMyZoneCount() > 0);
    }

    void liveRoomMovesAtItsPace()
    {
        QVERIFY(m_engine.control->loadWorld(testWorld(5)));
        m_engine.control->setAnswerDelay(0);
        signIn();
        enter(1);
        // Users come and go, queue, speak and chat in the user's group.
        const QList<uint32_t> live { C_USER_ENTER_NOTIFY, C_USER_LEAVE_NOTIFY, C_START_SPEAK_NOTIFY, C_MIC_QUEUE_NOTIFY,
            C_CHAT_MSG_NOTIFY };
        // True as soon as one of the live codes has arrived. Which of them comes first is left
        // open, so the test asks for any of them and afterwards waits for a chat message by
        // itself.
        const auto moved = [&] {
            const QList<uint32_t> codes = m_recorder.codes();
            return std::any_of(codes.begin(), codes.end(), [&live](uint32_t code) { return live.contains(code); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(moved(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.codes().contains(C_CHAT_MSG_NOTIFY), kWait);
        const NoticeReader chat = m_recorder.first(C_CHAT_MSG_NOTIFY).reader();
        // The content at 152 has 512 units, 1024 bytes, and ends at 1176, where the value checked
        // next begins. The length is checked first so that these reads lie within the payload.
        QVERIFY(chat.length() >= 1196);
        QCOMPARE(chat.text16(152, 512), QStringLiteral("Hello!"));
        QCOMPARE(chat.value<uint32_t>(1176), 1u);
        QVERIFY(chat.value<uint64_t>(32) != 10001);
        QVERIFY(m_client->exitZone(1));
    }

    // The world's chat script plays in the group just entered: the steps for every group and those of that
    // group, in order, and none of another group's; a sign-out step tells the client its login ended.
    void chatScriptPlaysInTheEnteredGroup()
    {
        QString world = testWorld();
        // The list of chat lines is emptied so that the only texts in the group come from the
        // script. Of its five steps, group 1 gets the four that name no group or name group 1, and
        // group 101 gets the two meant for all groups or for itself.
        world.replace(QStringLiteral("\"chatLines\": [\"Hello!\"]"),
            QStringLiteral("\"chatLines\": [], \"chatScriptPaceMs\": 1, \"chatScript\": ["
                           "{\"kind\": \"line\", \"from\": 20001, \"text\": \"everywhere\"},"
                           "{\"kind\": \"line\", \"from\": 20003, \"text\": \"locked only\", \"group\": 101},"
                           "{\"kind\": \"tip\", \"text\": \"lobby tip\", \"group\": 1},"
                           "{\"kind\": \"broadcast\", \"from\": 20001, \"text\": \"lobby news\", \"group\": 1},"
                           "{\"kind\": \"signOut\", \"group\": 1}]"));
        QVERIFY(m_engine.control->loadWorld(world));
        m_engine.control->setAnswerDelay(0);
        signIn();
        // Turns the notices into one list in order of arrival, so a single comparison covers
        // content and order. Lines and tips both come as chat messages and show their text; a
        // broadcast and a sign-out appear as fixed words.
        const auto played = [this] {
            QStringList texts;
            for (const Notice &n : m_recorder.notices()) {
                if (n.code == C_CHAT_MSG_NOTIFY)
                    texts.append(n.reader().text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits));
                else if (n.code == C_BROADCAST_CTRL_NOTIFY)
                    texts.append(QStringLiteral("broadcast"));
                else if (n.code == C_RELOGIN_NOTIFY)
                    texts.append(QStringLiteral("signed out"));
            }
            return texts;
        };
        enter(1);
        // The script runs at its own pace after the entry, so the list is built again and again
        // until it matches or the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(
            played(), (QStringList { "everywhere", "lobby tip", "broadcast", "signed out" }), kWait);
        m_recorder.clear();
        // The signed-in user is a manager and gets into the locked group without its password. The
        // sign-out step was a notice and nothing more: the engine still accepts the change of
        // group. The step without a group plays again in the new one.
        QVERIFY(m_client->enterGroup(101, nullptr, 0));
        QTRY_COMPARE_WITH_TIMEOUT(played(), (QStringList { "everywhere", "locked only" }), kWait);
        QVERIFY(m_client->exitZone(1));
    }

    // A private message goes to its receiver only; a user with replies answers it privately, in turn; the
    // script's private steps reach the signed-in user alone.
    void privateChat()
    {
        QString world = testWorld();
        // Gives one user two replies. Both replacements need the exact spelling of testWorld();
        // without a match the world stays as it is and the expected messages never come.
        world.replace(QStringLiteral("{\"userId\": 20001, \"nickname\": \"Mira\", \"sex\": 0}"),
            QStringLiteral("{\"userId\": 20001, \"nickname\": \"Mira\", \"sex\": 0, "
                           "\"privateReplies\": [\"hi back\", \"again\"]}"));
        world.replace(QStringLiteral("\"chatLines\": [\"Hello!\"]"),
            QStringLiteral("\"chatLines\": [], \"chatScriptPaceMs\": 1, \"chatScript\": ["
                           "{\"kind\": \"private\", \"from\": 20002, \"text\": \"psst\"}]"));
        QVERIFY(m_engine.control->loadWorld(world));
        m_engine.control->setAnswerDelay(0);
        signIn();
        // Writes each chat message as sender, receiver, zone and text, so "20002>10001 1 psst" is
        // Jonas writing to the signed-in user in zone 1. Other notices are left out, since
        // entering the zone brings several.
        const auto chats = [this] {
            QStringList seen;
            for (const Notice &n : m_recorder.notices()) {
                if (n.code != C_CHAT_MSG_NOTIFY)
                    continue;
                const NoticeReader r = n.reader();
                seen.append(QStringLiteral("%1>%2 %3 %4")
                                .arg(r.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset))
                                .arg(r.value<uint64_t>(ChatMsgInfoEx::kRecvUserIdOffset))
                                .arg(r.value<uint32_t>(ChatMsgInfoEx::kZoneOffset))
                                .arg(r.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits)));
            }
            return seen;
        };
        enter(1);
        QTRY_COMPARE_WITH_TIMEOUT(chats(), QStringList { "20002>10001 1 psst" }, kWait);
        m_recorder.clear();

        ChatMsgInfoEx record = zeroed<ChatMsgInfoEx>();
        const QString body = QStringLiteral("to Mira");
        // Copies the 7 characters as 14 bytes without a terminator; the zeroed record supplies it.
        std::memcpy(record.bytes + ChatMsgInfoEx::kContentOffset, body.utf16(), size_t(2 * body.size()));
        QVERIFY(m_client->sendChat(1, 20001, &record));
        // The list holds the reply alone: the user's own message does not come back as a notice.
        // Sending the same record again brings the second reply, after the first in the list.
        QTRY_COMPARE_WITH_TIMEOUT(chats(), QStringList { "20001>10001 1 hi back" }, kWait);
        QVERIFY(m_client->sendChat(1, 20001, &record));
        QTRY_COMPARE_WITH_TIMEOUT(chats(), (QStringList { "20001>10001 1 hi back", "20001>10001 1 again" }), kWait);
        // Jonas has no replies; nobody, oneself and another zone are refused.
        m_recorder.clear();
        QVERIFY(m_client->sendChat(1, 20002, &record));
        QVERIFY(!m_client->sendChat(1, 29999, &record));
        QVERIFY(!m_client->sendChat(1, 10001, &record));
        QVERIFY(!m_client->sendChat(2, 20001, &record));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Leaves a stray message some time to turn up after the control is idle, before the list
        // is found empty.
        QTest::qWait(20);
        QVERIFY(chats().isEmpty());
        QVERIFY(
            m_engine.control->callLog().contains(QStringLiteral("ZelAudioClientApp::sendChat(1, 20002, \"to Mira\")")));
        QVERIFY(m_client->exitZone(1));
    }

    // A user's picture is copied from the world's pictures into the client's picture folder, and said ready.
    void userImage()
    {
        QVERIFY(m_engine.control->loadWorld(pictureWorld()));
        m_engine.control->setAnswerDelay(0);
        signIn();
        const QString copied = halvi::test::TestUserFolders::simPictureFolder() + QStringLiteral("/user/20006.png");
        // A copy left by an earlier run would satisfy the check below, so it is removed before the
        // picture is asked for.
        QFile::remove(copied);
        QVERIFY(m_client->reqUserImage(20006, "png", 6));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(QFileInfo::exists(copied));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_USER_IMAGE_READY_MSG });
        QCOMPARE(m_recorder.first(C_USER_IMAGE_READY_MSG).reader().value<uint64_t>(UserImageReadyNotice::kUserIdOffset),
            uint64_t(20006));
        QFile::remove(copied);
        // No picture, an unknown user, or an extension that is no plain name: nothing copied, nothing said.
        m_recorder.clear();
        // These requests fail in the call itself, which returns false. For 20007 the request says
        // "png", but the world's own entry for that user holds "../x", which must not become part
        // of a file path.
        QVERIFY(!m_client->reqUserImage(20001, "png", 1));
        QVERIFY(!m_client->reqUserImage(29999, "png", 1));
        QVERIFY(!m_client->reqUserImage(20007, "png", 1));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
    }

    // A copy that fails on its way (here at a limit on the size of the files the process writes) leaves the
    // picture kept before whole, and nothing beside it; the folder the copy makes is the user's alone.
    void aUserImageIsKeptWholeOrNotAtAll()
    {
        QVERIFY(m_engine.control->loadWorld(pictureWorld()));
        m_engine.control->setAnswerDelay(0);
        signIn();
        const QString folder = halvi::test::TestUserFolders::simPictureFolder() + QStringLiteral("/user");
        QVERIFY(QDir(folder).removeRecursively());
        // Under this umask a folder made with default rights would get 0755, so the 0700 expected
        // below has to be set by the code that makes the folder. The old umask is put back before
        // the result is checked, because a failed check leaves the test at once.
        const mode_t umaskBefore = ::umask(022);
        const bool asked = m_client->reqUserImage(20006, "png", 6);
        ::umask(umaskBefore);
        QVERIFY(asked);
        struct stat made;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &made), 0);
        QCOMPARE(int(made.st_mode & 07777), 0700);

        const QString copied = folder + QStringLiteral("/20006.png");
        const QByteArray before("the picture kept before");
        {
            QFile old(copied);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(old.write(before), qint64(before.size()));
        }
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
        bool copiedNow = true;
        {
            // The process may now write files of at most 23 bytes, the size of the earlier
            // content, so the copy of the picture breaks off. The limit ends with the block, and
            // the result is kept in a variable so that it is checked after that.
            halvi::test::FileSizeLimit limit { rlim_t(before.size()) };
            QVERIFY(limit.isValid());
            copiedNow = m_client->reqUserImage(20006, "png", 6);
        }
        QVERIFY(!copiedNow);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
        QFile kept(copied);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        // Hidden and system entries are listed too, so a partly written file left under a dotted
        // name would also be found.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { "20006.png" });
    }

private:
    // The test world with a user whose picture the world has, and one whose extension is no plain name.
    static QString pictureWorld()
    {
        // Adds two users behind an existing entry of the test world. The function is in a plain
        // private section, not among the slots, so Qt Test does not run it as a test.
        QString world = testWorld();
        world.replace(QStringLiteral("{\"userId\": 20003, \"nickname\": \"Kaito\"}"),
            QStringLiteral("{\"userId\": 20003, \"nickname\": \"Kaito\"}, "
                           "{\"userId\": 20006, \"nickname\": \"Sofia\", \"pictureExtension\": \"png\"}, "
                           "{\"userId\": 20007, \"nickname\": \"Tariq\", \"pictureExtension\": \"../x\"}"));
        return world;
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included after it here; without that include the class's meta-object code would be missing
// at link time.
HALVI_TEST_MAIN(tst_SimEngine)
#include "tst_SimEngine.moc"
