// The simulated engine's world file: a broken world is refused with the file, the place and what is wrong there;
// a file that is no regular file is refused without waiting on it; while the engine has no world, signing in
// says so rather than calling the password wrong; and the id lists keep the first of each id in order.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/sim/SimWorld.h"
#include "engine/sim/SimWorldFields.h"
#include "tests/engine/SimEngineFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace simtest;

// Lets QtTest carry a ReadPart in a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(zelsim::ReadPart)

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);

// Its length is part of the expected columns below: the text has 59 characters, so in the row that
// ends inside a string, 14 characters before it and 18 from the closing bracket on put the opening
// quotation mark at column 91.
const char *const kDemo = R"({"account": "demo", "password": "demo123", "userId": 10001})";

// A world with the demo account and the given further top-level keys.
QString world(const QString &more)
{
    return QStringLiteral(R"({"accounts": [%1], %2})").arg(QLatin1String(kDemo), more);
}

// The shipped world as a fuzzer left it: its first bytes overwritten with "untd" and its last newline gone, so
// the fault lies at the first byte and lines follow it.
QString fuzzedShippedWorld()
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/data/simworld.json"));
    // An empty result stands for a shipped world that cannot be used, and brokenWorldsAreNamed
    // fails on it with its own message.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    if (bytes.size() < 4 || !bytes.contains('\n'))
        return QString();
    bytes.replace(0, 4, "untd");
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// A world of the demo account and `users` people, all in one group.
QByteArray crowdWorld(int users)
{
    QByteArray people;
    QByteArray ids;
    people.reserve(users * 48);
    ids.reserve(users * 9);
    for (int i = 0; i < users; ++i) {
        // Ids from 100000 up stay clear of the demo account's 10001, which would be refused as a
        // duplicate user.
        const QByteArray id = QByteArray::number(100000 + i);
        people += "{\"userId\":" + id + ",\"nickname\":\"User " + id + "\",\"sex\":" + QByteArray::number(i % 2) + "},";
        ids += id + ',';
    }
    // JSON allows no comma before a closing bracket, so the one after the last entry goes; with no
    // users both arrays are empty and chop leaves them so.
    people.chop(1);
    ids.chop(1);
    return "{\"accounts\":[" + QByteArray(kDemo) + "],\"users\":[" + people
        + "],\"zones\":[{\"zoneId\":1,\"serverId\":11,\"groups\":[{\"groupId\":1,\"default\":true,\"users\":[" + ids
        + "]}]}]}";
}

// Counts a read's checks of its stop flag, by part, and sets the flag at the chosen check of the chosen part. Only
// the test's own reads count: the engine may read a world of its own meanwhile, on its own thread.
struct StopPlacer
{
    // The probe is a static function with no object behind it, so it finds its counters through
    // this one shared instance.
    static StopPlacer &instance()
    {
        static StopPlacer placer;
        return placer;
    }
    static void probe(zelsim::ReadPart part)
    {
        if (!t_reading)
            return;
        StopPlacer &placer = instance();
        // Counted before the comparison, so a part's first check is number 1. The equality makes
        // the stop fire at a single check, though the read may go on checking afterwards.
        const int seen = ++placer.checks[int(part)];
        if (placer.stop && part == placer.stopPart && seen == placer.stopAtCheck) {
            // The clock starts before the flag is set, so the measured time covers all that
            // follows the request.
            placer.sinceStop.start();
            placer.stopPlaced = true;
            placer.stop->store(true);
        }
    }
    // Counts start again from zero so that atCheck refers to the coming read alone. The flag must
    // outlive that read, since only its address is kept.
    void arm(zelsim::ReadPart part, int atCheck, std::atomic<bool> *flag)
    {
        checks[0] = checks[1] = 0;
        stopPart = part;
        stopAtCheck = atCheck;
        stop = flag;
    }

    // Per thread, so that a world read on the engine's thread is left out while the test thread
    // reads; it also keeps the plain counters to one thread.
    static inline thread_local bool t_reading = false;
    // Indexed by the numeric value of ReadPart, so a part with a value above 1 would need a longer
    // array.
    int checks[2] = { 0, 0 };
    zelsim::ReadPart stopPart = zelsim::ReadPart::Text;
    int stopAtCheck = 0;
    std::atomic<bool> *stop = nullptr;
    bool stopPlaced = false;
    QElapsedTimer sinceStop;
};

// The file closes as the function returns, which flushes it before the engine opens it. Truncating
// matters because the data rows reuse one path and a shorter world must not keep the tail of a
// longer one.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_SimWorld : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    Recorder m_recorder;
    ZelAudioClientApp *m_client = nullptr;
    QTemporaryDir m_dir;

    QString worldPath() const { return m_dir.filePath(QStringLiteral("simworld.json")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_engine.load(), "the engine libraries and their exports are in the application directory");
    }

    // Runs before each test and each data row. The world is loaded anew because a refused load
    // leaves the engine with none, as signingInWithoutAWorldSaysSo shows, and a test may have
    // ended that way. The client starts after it, with the recorder emptied first.
    void init()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(testWorld(), &error), qPrintable(error));
        m_recorder.clear();
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
    }

    void cleanup()
    {
        m_engine.releaseClient();
        m_engine.destroyAudioApp();
        m_client = nullptr;
    }

    // Each row pairs a world with the exact words of its refusal. Syntax faults are given by line
    // and column, both counted from 1; faults inside an entry are given by the path to it, with
    // list positions counted from 0, as in zones[1] for the second zone.
    void brokenWorldsAreNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");

        // The fault is placed at the opening quotation mark of Lobby, the 35th character of its
        // line, and not at the end of the text where the search gave up.
        QTest::newRow("a string that never ends")
            << QStringLiteral("{\n  \"accounts\": [%1],\n  \"zones\": [{\"zoneId\": 1, \"name\": \"Lobby}]\n}\n")
                   .arg(QLatin1String(kDemo))
            << "line 3, column 35: a text without its closing quotation mark";
        QTest::newRow("a comma missing")
            << QStringLiteral("{\n    \"answerDelayMs\": 0\n    \"accounts\": [%1]\n}\n").arg(QLatin1String(kDemo))
            << "line 3, column 5: missing a comma or '}' after an object member";
        QTest::newRow("a string that ends the file")
            << QStringLiteral("{\"accounts\": [%1], \"chatLines\": [\"Hello").arg(QLatin1String(kDemo))
            << "line 1, column 91: a text without its closing quotation mark";
        QTest::newRow("a fault at the first byte") << fuzzedShippedWorld() << "line 1, column 1: invalid value";
        // The second line has 75 characters, 15 before the account, 59 of it and the closing
        // bracket, so column 76 lies just past the end.
        QTest::newRow("a fault at the last byte") << QStringLiteral("{\n  \"accounts\": [%1]").arg(QLatin1String(kDemo))
                                                  << "line 2, column 76: missing a comma or '}' after an object member";
        QTest::newRow("a fault at a line start")
            << QStringLiteral("{\n  \"accounts\": [%1]\n}\n{}\n").arg(QLatin1String(kDemo))
            << "line 4, column 1: the document root must not be followed by other values";
        QTest::newRow("nothing") << " \n"
                                 << "the world is empty";
        QTest::newRow("a list") << "[1, 2]"
                                << "the world is a list, not an object";
        QTest::newRow("no accounts") << R"({"zones": [{"zoneId": 1}]})"
                                     << R"(no "accounts": nobody can sign in)";
        QTest::newRow("an empty account list") << R"({"accounts": []})"
                                               << R"(no "accounts": nobody can sign in)";
        QTest::newRow("a zone without its id")
            << world(R"("zones": [{"zoneId": 1}, {"name": "Second"}])") << R"(zones[1]: a zone without a "zoneId")";
        QTest::newRow("a negative zone id")
            << world(R"("zones": [{"zoneId": -3}])") << "zones[0].zoneId: -3 is not a whole number from 0 up";
        QTest::newRow("a negative id in a group")
            << world(R"("users": [{"userId": 20001}],
                        "zones": [{"zoneId": 1, "groups": [{"groupId": 1, "users": [20001, -20001]}]}])")
            << "zones[0].groups[0].users[1]: -20001 is not a whole number from 0 up";
        QTest::newRow("a negative account id") << R"({"accounts": [{"account": "demo", "userId": -10001}]})"
                                               << "accounts[0].userId: -10001 is not a whole number from 0 up";
        QTest::newRow("an id with a fraction")
            << world(R"("users": [{"userId": 20001.5}])") << "users[0].userId: 20001.5 is not a whole number from 0 up";
        QTest::newRow("an id in words") << world(R"("users": [{"userId": "twenty"}])")
                                        << R"(users[0].userId: "twenty" is not a whole number from 0 up)";
        // One more than the largest 32-bit unsigned number; cut to 32 bits it would become 0 and
        // pass the check for numbers from 0 up.
        QTest::newRow("a zone id too large") << world(R"("zones": [{"zoneId": 4294967296}])")
                                             << "zones[0].zoneId: 4294967296 is more than the 4294967295 it may be";
        QTest::newRow("zones as an object")
            << world(R"("zones": {"zoneId": 1})") << "zones: a list is expected, not an object";
        QTest::newRow("a person as a number")
            << world(R"("users": [{"userId": 20001}, 20002])") << "users[1]: an object is expected, not a number";
        QTest::newRow("a group's name as a number")
            << world(R"("zones": [{"zoneId": 1, "groups": [{"groupId": 1, "name": 5}]}])")
            << "zones[0].groups[0].name: a text is expected, not a number";
        QTest::newRow("a flag as a text") << world(R"("zones": [{"zoneId": 1, "public": "yes"}])")
                                          << "zones[0].public: true or false is expected, not a text";
        QTest::newRow("a delay as a text")
            << world(R"("answerDelayMs": "fast")") << R"(answerDelayMs: a whole number is expected, not "fast")";
        QTest::newRow("a slow answer of no operation")
            << world(R"("slowAnswers": [{"delayMs": 500}])") << R"(slowAnswers[0]: a slow answer names no "operation")";
        QTest::newRow("a slow answer's delay as a text")
            << world(R"("slowAnswers": [{"operation": "saveZone", "delayMs": "long"}])")
            << R"(slowAnswers[0].delayMs: a whole number is expected, not "long")";
        QTest::newRow("a card as a list") << R"({"accounts": [{"account": "demo", "userId": 1, "micCard": []}]})"
                                          << "accounts[0].micCard: an object is expected, not a list";
        QTest::newRow("an award not a pair") << world(R"("users": [{"userId": 20001, "awards": [[1, 1], 7]}])")
                                             << "users[0].awards[1]: a list of two numbers is expected, not a number";
        QTest::newRow("a step of no known kind")
            << world(R"("chatScript": [{"kind": "shout", "text": "Hi"}])")
            << R"(chatScript[0].kind: "shout" is none of "line", "tip", "broadcast", "private", "signOut" and "leave")";
        QTest::newRow("a person without an id")
            << world(R"("users": [{"nickname": "Mira"}])") << R"(users[0]: a user without a "userId")";
        // The demo account already holds 10001, so an id must be unique across accounts and users
        // together, not within one list.
        QTest::newRow("a person twice") << world(R"("users": [{"userId": 10001}])")
                                        << "users[0].userId: user 10001 appears twice";
        QTest::newRow("an account without its name") << R"({"accounts": [{"userId": 10001}]})"
                                                     << R"(accounts[0]: user 10001 has no "account" to sign in with)";
        // Account names are compared without regard to case, so "Demo" repeats "demo" although the
        // ids differ.
        QTest::newRow("an account twice")
            << R"({"accounts": [{"account": "demo", "userId": 1}, {"account": "Demo", "userId": 2}]})"
            << R"(accounts[1].account: the account "Demo" appears twice)";
        QTest::newRow("a group without its id")
            << world(R"("zones": [{"zoneId": 1, "groups": [{"groupId": 1}, {"name": "Side"}]}])")
            << R"(zones[0].groups[1]: a group without a "groupId")";
        // Group ids are unique across the whole world: the second 11 is refused though it lies in
        // another zone.
        QTest::newRow("a group twice") << world(
            R"("zones": [{"zoneId": 1, "groups": [{"groupId": 11}]}, {"zoneId": 2, "groups": [{"groupId": 11}]}])")
                                       << "zones[1].groups[0].groupId: group 11 appears twice";
        QTest::newRow("a group of an unknown parent")
            << world(R"("zones": [{"zoneId": 1, "groups": [{"groupId": 1}, {"groupId": 12, "parentId": 99}]}])")
            << "zones[0].groups[1].parentId: group 12 names an unknown parent 99";
        QTest::newRow("a zone twice") << world(R"("zones": [{"zoneId": 1}, {"zoneId": 1}])")
                                      << "zones[1].zoneId: zone 1 appears twice";
    }

    // The file road names the file; a text handed over by a test has no file to name.
    void brokenWorldsAreNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        // The text is empty when fuzzedShippedWorld could not read the shipped world; the row for
        // a world with nothing in it still holds a space and a newline.
        QVERIFY2(!text.isEmpty(), "the shipped world is in the application directory");
        QVERIFY(writeFile(worldPath(), text.toUtf8()));
        QString error;
        QVERIFY(!m_engine.control->loadWorld(worldPath(), &error));
        QCOMPARE(error, QStringLiteral("the world %1 cannot be used: %2").arg(worldPath(), fault));
        // Rows that do not open with a brace, such as the blank world, the list and the fuzzed
        // one, go through the file only.
        if (text.trimmed().startsWith(QLatin1Char('{'))) {
            QVERIFY(!m_engine.control->loadWorld(text, &error));
            QCOMPARE(error, QStringLiteral("the world cannot be used: ") + fault);
        }
    }

    void filesThatAreNoWorldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "missing.json"
                                 << "there is no such file";
        QTest::newRow("a folder") << "folder.json"
                                  << "a folder, not a file";
    }

    void filesThatAreNoWorldFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        const QString path = m_dir.filePath(name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.json")));
        QString error;
        QVERIFY(!m_engine.control->loadWorld(path, &error));
        QCOMPARE(error, QStringLiteral("the world %1 cannot be read: %2").arg(path, why));
    }

    // A FIFO with no writer would hold a plain open for ever; the engine refuses it at once. Should it wait all
    // the same, the test opens the other end so that the load ends, and fails rather than hangs.
    void aFifoIsRefusedWithoutWaiting()
    {
        const QString path = m_dir.filePath(QStringLiteral("fifo.json"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        // Set last by the loading thread, after loaded and error are written; once the test sees
        // it true, it can read those two plain variables without a race.
        std::atomic<bool> done { false };
        QString error;
        bool loaded = true;
        std::thread load([&] {
            loaded = m_engine.control->loadWorld(path, &error);
            done = true;
        });
        // Runs on each way out, including a failed check, because a std::thread that is destroyed
        // before it is joined ends the program. Being declared after the thread, it runs before
        // the thread's destructor.
        const auto release = qScopeGuard([&] {
            if (!done) {
                // Opening the write end lets a blocked reader go on, and closing it gives that
                // reader the end of the file. Without O_NONBLOCK this open could itself wait for a
                // reader; with it, it fails at once when there is none.
                const int end = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (end >= 0)
                    ::close(end);
            }
            load.join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(!loaded);
        QCOMPARE(error, QStringLiteral("the world %1 cannot be read: not a regular file").arg(path));
    }

    // Signing in while the engine has no world says so, on both roads, and the engine's log says why; a world
    // loaded afterwards signs the account in again.
    void signingInWithoutAWorldSaysSo()
    {
        QVERIFY(writeFile(worldPath(), world(R"("zones": [{"name": "Lobby"}])").toUtf8()));
        QString error;
        QVERIFY(!m_engine.control->loadWorld(worldPath(), &error));
        const QString fault
            = QStringLiteral("the world %1 cannot be used: zones[0]: a zone without a \"zoneId\"").arg(worldPath());
        QCOMPARE(error, fault);

        // The client's log hears of it when it hands its log over.
        m_engine.releaseClient();
        {
            // Lines from earlier clients are dropped so that the later search finds what the new
            // client logs. The block ends the lock before startClient, during which lines are
            // added to the same list.
            QMutexLocker lock(&engineLogMutex());
            engineLogLines().clear();
        }
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
        {
            QMutexLocker lock(&engineLogMutex());
            QVERIFY2(engineLogLines().contains(QStringLiteral("no world: ") + fault),
                qPrintable(engineLogLines().join(QLatin1Char('\n'))));
        }

        // A return of 0 says only that the request was taken: the refusal comes later as a notice,
        // so the recorder is read after waitIdle.
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_LOGIN_MSG });
        QCOMPARE(m_recorder.results(), QList<int32_t> { SIM_WORLD_NOT_LOADED });
        {
            QMutexLocker lock(&engineLogMutex());
            QVERIFY(engineLogLines().contains(QStringLiteral("login of demo refused: there is no world")));
        }

        m_recorder.clear();
        // Zeroed first, since the four copied units bring no terminator of their own.
        SsoLoginRecord record = zeroed<SsoLoginRecord>();
        const std::u16string demo = u"demo";
        std::copy(demo.begin(), demo.end(), record.username);
        QVERIFY(m_client->ssoLogin(&record, 0, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t> { C_SSO_LOGIN_MSG });
        QCOMPARE(m_recorder.results(), QList<int32_t> { SIM_WORLD_NOT_LOADED });

        QVERIFY2(m_engine.control->loadWorld(testWorld(), &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        m_recorder.clear();
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        // A sign-in that succeeds raises two notices, both with result 0, where the refused one
        // raised a single notice.
        QCOMPARE(m_recorder.results(), (QList<int32_t> { 0, 0 }));
    }

    // Asked to stop, the read of a large world ends soon, wherever it is: in its text or in its people. The stop is
    // put at a place of the read by the read's own checks of its flag, counted in a whole read of the same world
    // first; "soon" is measured against that whole read, so that a busy machine slows both.
    void stoppedReadEndsSoon_data()
    {
        QTest::addColumn<zelsim::ReadPart>("part");
        QTest::addColumn<double>("stopAt");
        QTest::newRow("early") << zelsim::ReadPart::Text << 0.15;
        QTest::newRow("halfway") << zelsim::ReadPart::Fields << 0.5;
    }
    void stoppedReadEndsSoon()
    {
        QFETCH(zelsim::ReadPart, part);
        QFETCH(double, stopAt);
        // About 23 MB of text: 400000 people of 51 bytes each and as many ids of 7 bytes in the
        // group, so that a whole read takes long enough to compare against.
        const QByteArray text = crowdWorld(400000);
        StopPlacer &placer = StopPlacer::instance();
        // Clears the counts, flag pointer and stopPlaced left by the row before; a stale
        // stopPlaced would hide a stop that was not reached.
        placer = StopPlacer();
        zelsim::SimWorldFields::setStopProbe(&StopPlacer::probe);
        // Also runs when a check fails early. The placer keeps the address of a flag local to this
        // function, so the probe must not stay installed once the function has returned.
        const auto unset = qScopeGuard([] { zelsim::SimWorldFields::setStopProbe(nullptr); });

        // The whole read, with a flag that is never set, counts its checks of that flag.
        StopPlacer::t_reading = true;
        const auto doneReading = qScopeGuard([] { StopPlacer::t_reading = false; });
        std::atomic<bool> never { false };
        QElapsedTimer whole;
        whole.start();
        {
            zelsim::SimWorld world;
            QString error;
            QVERIFY2(zelsim::SimWorld::parse(text, &world, &error, &never), qPrintable(error));
            // The 400000 people and the demo account, which is counted among the users.
            QCOMPARE(world.users.size(), 400001);
        }
        const qint64 wholeMs = whole.elapsed();
        const int checks = placer.checks[int(part)];
        QVERIFY2(checks >= 4, qPrintable(QStringLiteral("%1 checks in that part of the read").arg(checks)));

        std::atomic<bool> stop { false };
        // With 40 checks and 0.5 the flag is set at check 20. With 4 checks and 0.15 the product
        // is cut to 0, which no check has as its number, so qMax raises it to 1.
        placer.arm(part, qMax(1, int(checks * stopAt)), &stop);
        zelsim::SimWorld world;
        QString error;
        const bool parsed = zelsim::SimWorld::parse(text, &world, &error, &stop);
        const qint64 stopMs = placer.stopPlaced ? placer.sinceStop.elapsed() : -1;
        QVERIFY2(placer.stopPlaced, "the read ended before it was asked to stop");
        QVERIFY(!parsed);
        QCOMPARE(error, QString::fromLatin1(zelsim::SimWorld::kStopped));
        // The stop has to take less than a quarter of the whole read: at 400 ms for the whole, 99
        // ms passes and 100 ms does not.
        QVERIFY2(stopMs * 4 < wholeMs,
            qPrintable(QStringLiteral("%1 ms after the stop, %2 ms for the whole read").arg(stopMs).arg(wholeMs)));
    }

    // The same id twice in a list counts once, where it came first; 0 is no id.
    void idListsKeepTheFirstOfEachId()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(world(R"("answerDelayMs": 0,
                "users": [{"userId": 20001}, {"userId": 20002}, {"userId": 20003}],
                "zones": [{"zoneId": 1, "serverId": 11, "groups": [
                    {"groupId": 1, "default": true, "users": [20002, 20001, "20002", 0, 20003, 20001]}]}])"),
                     &error),
            qPrintable(error));
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_client->enterZone(11, 1, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // Eight places for four people; the unused ones stay zero and are told by their id of 0 in
        // the loop below.
        std::vector<UserRoomInfo> users(8, zeroed<UserRoomInfo>());
        QVERIFY(m_client->getGroupUserList(uint32_t(users.size()), users.data()));
        QList<uint64_t> ids;
        for (const UserRoomInfo &user : users) {
            const uint64_t id = NoticeReader(&user, int(sizeof user)).value<uint64_t>(UserRoomInfo::kUserIdOffset);
            if (id != 0)
                ids.append(id);
        }
        // Of the six entries, 0 and the repeats of 20002 and 20001 fall away. The demo account is
        // not in the group's list and comes last, having entered by itself.
        QCOMPARE(ids, (QList<uint64_t> { 20002, 20001, 20003, 10001 }));
    }
};

HALVI_TEST_MAIN(tst_SimWorld)
#include "tst_SimWorld.moc"
