// The simulated engine's hall: anchors and their rooms, the enter gate's refusals, the update check, the
// zone information text and the shipped world's lists with their pictures.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/NoticeCodes.h"
#include "tests/engine/SimEngineFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace simtest;

namespace {

// Bound handed to each waitIdle below; the nominal 5000 goes through MachinePace::paced, so no
// test carries a wait of its own.
const int kWait = halvi::test::MachinePace::paced(5000);

// Zones with the gate's refusals, anchors in two of them and an update on offer.
QString hallWorld(const QString &update = QStringLiteral(R"("update": {"version": "2.1.3.0200", "forced": true},)"))
{
    // A raw literal keeps its backslashes, so the zone name reaches the JSON parser as an escape.
    // The update text goes in at %1 with its own trailing comma; an empty argument leaves valid
    // JSON without the update key.
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        %1
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira"},
            {"userId": 20003, "nickname": "Kaito"}
        ],
        "zones": [
            {"zoneId": 1, "serverId": 11, "name": "Caf\u00e9 \u266b", "members": 5,
             "groups": [{"groupId": 1, "name": "Lobby", "default": true, "users": [20001]},
                        {"groupId": 101, "name": "Stage", "appMode": 2, "users": [20003, 20001]}]},
            {"zoneId": 2, "serverId": 12, "name": "Barred", "blockedUsers": [10001]},
            {"zoneId": 3, "serverId": 13, "name": "Address barred", "addressBlockedUsers": [10001]},
            {"zoneId": 4, "serverId": 14, "name": "Kicked", "kickedUsers": [10001]},
            {"zoneId": 5, "serverId": 15, "name": "New clients only", "minPlatformVersion": 3000000}
        ],
        "anchors": [
            {"userId": 20003, "zoneId": 1, "groupId": 101, "followers": 9},
            {"userId": 20001, "zoneId": 1, "groupId": 1, "model": 7}
        ]
    })")
        .arg(update);
}

} // namespace

// Each test signs in to a world of its own, sends requests through the client, waits until the
// engine is idle and then reads the recorded notices at fixed byte offsets. The loaded engine is
// shared by the tests, while client and recorder start afresh for each one.
class tst_SimHall : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    Recorder m_recorder;
    // Obtained from m_engine in signIn and given back through releaseClient in cleanup; it is
    // never deleted here.
    ZelAudioClientApp *m_client = nullptr;

    // The world is JSON text or the path of a file, as shippedWorldFillsTheHall passes it. By
    // default a failed check leaves only this function, so the calling test still runs on.
    void signIn(const QString &world)
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(world, &error), qPrintable(error));
        // A world read from a file may bring a delay of its own, so it is put to 0 for whichever
        // world was loaded.
        m_engine.control->setAnswerDelay(0);
        m_client = m_engine.getClient();
        // The recorder is attached before start and login, so it is in place for the first notices
        // they bring.
        m_client->setEventFilter(&m_recorder);
        m_client->start();
        StartParam param = zeroed<StartParam>();
        QVERIFY(m_client->initApp(0, "", u"/tmp/log/", &recordEngineLog, 2010120, &param, 0, 1));
        const std::u16string name = u"demo";
        // Name and password go with their lengths: 4 UTF-16 units for demo and 7 bytes for
        // demo123.
        QCOMPARE(m_client->login(0, int32_t(name.size()), name.c_str(), 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Dropping the sign-in notices lets first() and codes() see what the test itself causes.
        // The wait has to come before, or late login answers would land in the cleared recorder.
        m_recorder.clear();
    }

    // Returns the result carried by the answer to entering the zone. A call refused on the spot,
    // or an engine that does not come to rest in time, gives -1, which no row of enterGateRefusals
    // expects.
    int32_t enterResult(uint32_t zoneId)
    {
        ChannelInfo zone = zeroed<ChannelInfo>();
        m_client->getZoneInfo(zoneId, &zone);
        // enterZone wants the server id beside the zone id; it is the four-byte number at byte 272
        // of the zone record, 12 for zone 2 of hallWorld.
        const uint32_t serverId = NoticeReader(&zone, sizeof zone).value<uint32_t>(272);
        m_recorder.clear();
        if (!m_client->enterZone(serverId, zoneId, 0, nullptr, 0) || !m_engine.control->waitIdle(kWait))
            return -1;
        return m_recorder.first(C_ENTER_ZOON_MSG).result();
    }

private slots:
    void initTestCase()
    {
        // Loaded once for the whole class, since cleanup releases the objects but not the
        // libraries. When this fails, Qt Test runs none of the test functions.
        QVERIFY2(m_engine.load(), "the engine libraries and their exports are in the application directory");
    }

    void cleanup()
    {
        // Runs after each data row as well. The recorder is emptied last, so notices sent while
        // the objects are torn down do not reach the next test.
        m_engine.releaseClient();
        m_engine.destroyAudioApp();
        m_client = nullptr;
        m_recorder.clear();
    }

    // The message server names the anchors once the second engine object has logged in to it.
    void anchorIdsFollowTheMessageServerLogin()
    {
        signIn(hallWorld());
        Recorder second;
        ZelAudioApp *audio = m_engine.createAudioApp();
        audio->setEventFilter(&second);
        UserRecord me = zeroed<UserRecord>();
        QVERIFY(m_client->getMyInfo(&me));
        GateLoginRecord record = zeroed<GateLoginRecord>();
        // The gate login record is put together from the client's own user record: bytes 0 to 7 go
        // to 68, bytes 464 to 467 go to 100, and the 512 bytes from 468 go to 104. The rest stays
        // zero.
        std::memcpy(record.bytes + 68, me.bytes + 0, 8);
        std::memcpy(record.bytes + 100, me.bytes + 464, 4);
        std::memcpy(record.bytes + 104, me.bytes + 468, 512);
        audio->setGateLoginInfo(&record, &recordEngineLog);
        QCOMPARE(audio->gateLogin(), 0u);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // The gate login alone must not name the anchors. The wait before this line is what gives
        // the absence a meaning.
        QVERIFY(!second.codes().contains(C_ANCHOR_IDS_NOTIFY));

        QCOMPARE(audio->msgsrvLogin(), 0u);
        QVERIFY(m_engine.control->waitIdle(kWait));
        const NoticeReader ids = second.first(C_ANCHOR_IDS_NOTIFY).reader();
        QCOMPARE(ids.result(), 0);
        // Two ids of 8 bytes each, in the order of the world's anchor list: 20003, then 20001.
        QCOMPARE(ids.length(), 16);
        QCOMPARE(ids.value<uint64_t>(0), uint64_t(20003));
        QCOMPARE(ids.value<uint64_t>(8), uint64_t(20001));
        // The recorder is a local and dies with this function, while the audio object lives until
        // cleanup; the filter has to be detached first.
        audio->setEventFilter(nullptr);
    }

    void anchorRoomsAndTheirUserNumbers()
    {
        signIn(hallWorld());
        // Unknown and malformed ids are skipped; the rooms come in the asked order.
        QVERIFY(m_client->reqAnchorRoomInfo(u"20001,99,x,20003"));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const NoticeReader rooms = m_recorder.first(C_ANCHOR_ROOM_LIST_MSG).reader();
        QCOMPARE(rooms.result(), 0);
        // Each room takes 284 bytes, so an offset written as 284 + n belongs to the second one. A
        // name of 64 units fills 128 bytes: the nickname from 8 ends at 136, the group name from
        // 152 ends at 280.
        QCOMPARE(rooms.length(), 2 * 284);
        QCOMPARE(rooms.value<uint64_t>(0), uint64_t(20001));
        QCOMPARE(rooms.text16(8, 64), QStringLiteral("Mira"));
        QCOMPARE(rooms.value<uint32_t>(136), 1u);
        QCOMPARE(rooms.value<uint32_t>(140), 1u);
        QCOMPARE(rooms.value<uint64_t>(144), uint64_t(1));
        QCOMPARE(rooms.text16(152, 64), QStringLiteral("Lobby"));
        // Mira's anchor entry has a model of 7, which wins over the group's mode.
        QCOMPARE(rooms.value<uint32_t>(280), 7u);
        QCOMPARE(rooms.value<uint64_t>(284), uint64_t(20003));
        QCOMPARE(rooms.value<uint32_t>(284 + 136), 2u);
        QCOMPARE(rooms.value<uint64_t>(284 + 144), uint64_t(101));
        QCOMPARE(rooms.text16(284 + 152, 64), QStringLiteral("Stage"));
        // Without a model of its own, an anchor room has its group's app mode.
        QCOMPARE(rooms.value<uint32_t>(284 + 280), 2u);

        // The user joins Kaito's group: the number counts the user too.
        QCOMPARE(enterResult(1), 0);
        QVERIFY(m_client->enterGroup(101, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
        QVERIFY(m_client->reqAnchorUserNum(u"20003,20001"));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const NoticeReader numbers = m_recorder.first(C_ANCHOR_USERNUM_MSG).reader();
        // Two entries of 12 bytes, an 8-byte user id and a 4-byte number, so the second id stands
        // at 12.
        QCOMPARE(numbers.length(), 24);
        QCOMPARE(numbers.value<uint64_t>(0), uint64_t(20003));
        // The world puts Kaito and Mira in Stage; the demo user who just entered makes three.
        QCOMPARE(numbers.value<uint32_t>(8), 3u);
        QCOMPARE(numbers.value<uint64_t>(12), uint64_t(20001));
    }

    void anchorRoomsForNobody()
    {
        signIn(hallWorld());
        QVERIFY(m_client->reqAnchorRoomInfo(u"42"));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // An id without an anchor is still answered, by this one notice with an empty body and
        // nothing else.
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_ANCHOR_ROOM_LIST_MSG });
        QCOMPARE(m_recorder.first(C_ANCHOR_ROOM_LIST_MSG).reader().length(), 0);
    }

    void enterGateRefusals_data()
    {
        // Each row names a zone of hallWorld built for one refusal. Row values must have exactly
        // the column's type, hence the int32_t around the codes.
        QTest::addColumn<uint32_t>("zoneId");
        QTest::addColumn<int32_t>("result");
        QTest::newRow("account barred") << 2u << int32_t(0x400000f);
        QTest::newRow("address barred") << 3u << int32_t(0x4000014);
        QTest::newRow("kicked out") << 4u << int32_t(0x4000010);
        // Zone 5 asks for at least 3000000, while signIn gives initApp 2010120.
        QTest::newRow("client too old") << 5u << int32_t(0x4000020);
        QTest::newRow("open zone") << 1u << 0;
    }

    void enterGateRefusals()
    {
        QFETCH(uint32_t, zoneId);
        QFETCH(int32_t, result);
        signIn(hallWorld());
        QCOMPARE(enterResult(zoneId), result);
    }

    void updateCheckAnswers()
    {
        signIn(hallWorld());
        // The client names an older version than the 2.1.3.0200 on offer in hallWorld.
        QVERIFY(m_client->startUpdate(u"2.1.2.0120", 0, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        const NoticeReader check = m_recorder.first(C_VERSION_CHECK_MSG).reader();
        // A result other than 0 says the check was answered.
        QVERIFY(check.result() != 0);
        QCOMPARE(check.value<uint32_t>(0), 1u);
        QCOMPARE(check.text8(4, 19), QByteArray("2.1.3.0200"));
        // No installer to run.
        QVERIFY(!m_client->runUpdate(u"2.1.3.0200.000", u"Halvi"));
    }

    void updateCheckRefusedWithoutAnOffer()
    {
        signIn(hallWorld(QString()));
        // Without the update key the call itself says no, and after the wait no notice may have
        // followed.
        QVERIFY(!m_client->startUpdate(u"2.1.2.0120", 0, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
    }

    // A notice holds 1,024 pairs: a larger hall's numbers come in several, every zone once.
    void theRefreshCoversEveryZone_data()
    {
        QTest::addColumn<int>("zones");
        QTest::addColumn<QList<int>>("pairs");
        QTest::newRow("one notice") << 3 << QList<int> { 3 };
        QTest::newRow("exactly full") << 1024 << QList<int> { 1024 };
        // 1500 zones fill one notice with 1024 pairs and leave 476 for the second.
        QTest::newRow("two notices") << 1500 << QList<int> { 1024, 476 };
    }

    void theRefreshCoversEveryZone()
    {
        QFETCH(int, zones);
        QFETCH(QList<int>, pairs);
        QStringList list;
        // The ids run from 1 without gaps, so the number of different ids seen can be compared
        // with the number of zones.
        for (int i = 1; i <= zones; ++i)
            list.append(
                QStringLiteral(R"({"zoneId": %1, "serverId": 9, "name": "z", "members": %2})").arg(i).arg(i % 7));
        signIn(QStringLiteral(R"({"answerDelayMs": 0,
            "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
            "zones": [%1]})")
                   .arg(list.join(QLatin1Char(','))));
        m_client->refreshHall();
        QVERIFY(m_engine.control->waitIdle(kWait));
        QList<int> counts;
        QSet<uint32_t> seen;
        for (const Notice &notice : m_recorder.notices()) {
            if (notice.code != C_ZONE_USERNUM_MSG)
                continue;
            const NoticeReader reader = notice.reader();
            // A pair is 8 bytes and starts with the zone id; a full notice of 1024 pairs is thus
            // 8192 bytes long.
            counts.append(reader.length() / 8);
            for (int at = 0; at + 8 <= reader.length(); at += 8)
                seen.insert(reader.value<uint32_t>(at));
        }
        QCOMPARE(counts, pairs);
        // The pair counts already add up to the number of zones, so as many different ids means
        // none is missing and none comes twice.
        QCOMPARE(seen.size(), zones);
    }

    void zoneInformationIsUtf8Json()
    {
        signIn(hallWorld());
        const char *text = m_client->getZoneInfoJson();
        QVERIFY(text);
        // QJsonDocument reads UTF-8 only, so text in another encoding would fail here or give a
        // wrong name below.
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray(text));
        QVERIFY(json.isObject());
        const QJsonObject first = json.object().value("zones").toArray().first().toObject();
        QCOMPARE(first.value("zonename").toString(), QString::fromUtf8("Caf\u00e9 \u266b"));
        QCOMPARE(first.value("zoneid").toInt(), 1);
    }

    // The shipped world gives the demo account all four hall lists, and every listed zone has its pictures.
    void shippedWorldFillsTheHall()
    {
        signIn(QCoreApplication::applicationDirPath() + "/data/simworld.json");
        const QString rooms = QCoreApplication::applicationDirPath() + "/img/room/";
        // A failed check leaves the lambda, not the test, so the other lists are still looked at.
        // The getter comes in as a member pointer, which lets one loop serve the four lists.
        const auto check = [&](uint32_t count, auto byIndex, bool cover) {
            // An empty list would pass the loop without a single check.
            QVERIFY(count > 0);
            for (uint32_t i = 0; i < count; ++i) {
                ChannelInfo zone = zeroed<ChannelInfo>();
                QVERIFY((m_client->*byIndex)(i, &zone));
                const NoticeReader record(&zone, sizeof zone);
                const QString id = QString::number(record.value<uint32_t>(0));
                const QString extension = record.text16(832, 6);
                // The file is named by zone id and the extension held in the record: zone 1 with
                // png needs img/room/1.png. Public zones also need 1_cover.png.
                QVERIFY2(QFileInfo::exists(rooms + id + "." + extension), qPrintable(id));
                if (cover)
                    QVERIFY2(QFileInfo::exists(rooms + id + "_cover.png"), qPrintable(id));
            }
        };
        check(m_client->getPublicZoneCount(), &ZelAudioClientApp::getPublicZoneByIndex, true);
        check(m_client->getMyZoneCount(), &ZelAudioClientApp::getMyZoneByIndex, false);
        check(m_client->getSavedZoneCount(), &ZelAudioClientApp::getSavedZoneByIndex, false);
        check(m_client->getRecentZoneCount(), &ZelAudioClientApp::getRecentZoneByIndex, false);

        UserRecord me = zeroed<UserRecord>();
        QVERIFY(m_client->getMyInfo(&me));
        const NoticeReader user(&me, sizeof me);
        QVERIFY(user.value<uint32_t>(448) != 0);
        // The user record keeps its extension as 8-bit text at byte 440, unlike the UTF-16 one of
        // a zone.
        QVERIFY(QFileInfo::exists(
            QCoreApplication::applicationDirPath() + "/img/user/10001." + QString::fromLatin1(user.text8(440, 8))));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
HALVI_TEST_MAIN(tst_SimHall)
#include "tst_SimHall.moc"
