// The microphone queue model: the combined list of speakers and waiting users, the speak notices' effect on
// it, whether the own user holds or waits for the mic, the requests it sends once per answer, what it reports
// and the timed speaker's countdown.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/TestClock.h"
#include "support/TimerWatch.h"

#include "engine/include/MicModeInfo.h"
#include "room/IMicQueueCallBack.h"
#include "room/MicQueueManager.h"

#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Feeds a MicQueueManager the inputs a room would give it (mode records, queue notices, speak and
// control notices) and checks the result in three ways: the engine calls that EngineFixture logs,
// the reports a Recorder keeps and the queue's own queries. Each test builds its own queue, so the
// engine's call log is what the tests share, and init empties it before every test and data row.
// Tests that name the own user by id give the queue kMe first. The timed tests create a TestClock
// before the queue and let QTRY_VERIFY run the event loop, so that timers can fire.
constexpr uint64_t kMe = 10001;
constexpr uint64_t kA = 20001;
constexpr uint64_t kB = 20002;
constexpr uint64_t kC = 20003;

using halvi::test::EngineFixture;

// One step done to a queue: a request, a notice input.
using QueueStep = std::function<void(MicQueueManager &)>;
using halvi::test::TestClock;
using halvi::test::TimerWatch;

// Keeps every report of the queue, in order.
class Recorder : public IMicQueueCallBack
{
public:
    void onMicStateChanged() override { reports.append(QStringLiteral("state")); }
    void onSpare() override { reports.append(QStringLiteral("spare")); }
    void onQueueChanged() override { reports.append(QStringLiteral("queue")); }
    void onMicTimeLeft(int seconds) override
    {
        // A countdown report is kept twice: as text, which holds its place in the order among the
        // other reports, and as a number for the tests that compare seconds.
        reports.append(QStringLiteral("time %1").arg(seconds));
        times.append(seconds);
    }

    QStringList reports;
    QList<int> times;
};

// A mode record: the mode, the open byte and the mic time.
MicModeInfo modeRecord(uint8_t mode, uint8_t open, uint32_t micTime = 60)
{
    MicModeInfo info;
    // Zeroing the whole record first gives the bytes that no parameter sets a fixed value of 0, so
    // the queue gets the same input on every run.
    std::memset(&info, 0, sizeof info);
    info.bytes[MicModeInfo::kModeOffset] = mode;
    info.bytes[MicModeInfo::kMicOpenOffset] = open;
    // The mic time is stored as a little-endian 32-bit number whatever the host's byte order: 60
    // becomes the bytes 3C 00 00 00.
    qToLittleEndian<quint32>(micTime, info.bytes + MicModeInfo::kMicTimeOffset);
    return info;
}

// A queue whose group is in series mode with the mic open, for the own user.
void openQueue(MicQueueManager &queue)
{
    queue.setMyUserId(kMe);
    // Open byte 1 is needed for on_mic to send anything; with 0 or 2 the grab is refused, as
    // grabIsRefusedLocally checks.
    const MicModeInfo info = modeRecord(3, 1);
    queue.setModeInfo(&info);
}

int callCount(const char *operation)
{
    // The log keeps growing within a test, so a repeated request shows as a total of 2, not as a
    // fresh 1.
    return EngineFixture::calls(QLatin1String(operation)).size();
}

} // namespace

// Lets a step travel as a column of test data through addColumn and QFETCH. The macro has to stand
// at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QueueStep)

class tst_MicQueueManager : public QObject
{
    Q_OBJECT

private slots:
    // If this check fails, QTest runs none of the tests, so they can all count on a signed-in
    // engine.
    void initTestCase() { QVERIFY(EngineFixture::signedIn()); }
    void init() { EngineFixture::engine()->clearCallLog(); }

    void grabTwiceSendsOneRequestUntilTheQueueAnswers()
    {
        MicQueueManager queue;
        openQueue(queue);
        queue.on_mic();
        // Swallowed: the first press is still unanswered, so the total stays at 1.
        queue.on_mic();
        QCOMPARE(callCount("joinMicQueue"), 1);
        // The queue notice answers: the next press asks again at once.
        queue.setQueue(nullptr, 0);
        queue.on_mic();
        QCOMPARE(callCount("joinMicQueue"), 2);
    }

    void anUnansweredRequestMayBeRepeatedAfterItsGuard()
    {
        // No answer is given in this test and the clock is not advanced by hand. The pending state
        // has to end by itself while QTRY_VERIFY runs the event loop, which it does for five
        // seconds at most by default.
        TestClock clock;
        clock.setSpeedUp(100);
        MicQueueManager queue;
        openQueue(queue);
        queue.on_mic();
        QVERIFY(queue.onMicPending());
        QTRY_VERIFY(!queue.onMicPending());
        queue.on_mic();
        QCOMPARE(callCount("joinMicQueue"), 2);
    }

    void grabIsRefusedLocally_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("holding");

        QTest::newRow("mic forbidden") << 0 << false << false;
        // A value other than 0 and 1 is refused as well, so testing the open byte for non-zero
        // would wrongly let this grab through.
        QTest::newRow("open byte 2") << 2 << false << false;
        QTest::newRow("already waiting") << 1 << true << false;
        QTest::newRow("holding the mic") << 1 << false << true;
    }

    void grabIsRefusedLocally()
    {
        QFETCH(int, open);
        QFETCH(bool, waiting);
        QFETCH(bool, holding);

        MicQueueManager queue;
        queue.setMyUserId(kMe);
        const MicModeInfo info = modeRecord(3, uint8_t(open));
        queue.setModeInfo(&info);
        if (waiting) {
            // The own user stands second, behind kA, so the refusal has to come from a search of
            // the whole queue and not from a look at its head.
            const uint64_t ids[] = { kA, kMe };
            queue.setQueue(ids, 2);
        }
        if (holding)
            queue.onChipIn();
        queue.on_mic();
        QCOMPARE(callCount("joinMicQueue"), 0);
        // A refused grab must not leave the guard set, or the queue would look as if it awaited an
        // answer to a request that was never sent.
        QVERIFY(!queue.onMicPending());
    }

    // Each request goes once until its own answer arrives; another request's answer does not free it.
    void requestGuards_data()
    {
        // The column names must match the names in QFETCH below, which looks them up as text at
        // run time.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QueueStep>("request");
        QTest::addColumn<QueueStep>("otherAnswer");
        QTest::addColumn<QueueStep>("answer");

        // Each of these answers frees some requests and not others: a queue notice frees leaving,
        // a mode record frees both forbidding and opening, and taking control frees only its own
        // request.
        const auto queueAnswer = [](MicQueueManager &q) { q.setQueue(nullptr, 0); };
        const auto modeAnswer = [](MicQueueManager &q) {
            const MicModeInfo info = modeRecord(3, 1);
            q.setModeInfo(&info);
        };
        const auto chipInAnswer = [](MicQueueManager &q) { q.onChipIn(); };
        QTest::newRow("leave") << QStringLiteral("leaveMic") << QueueStep([](MicQueueManager &q) { q.off_mic(); })
                               << QueueStep(modeAnswer) << QueueStep(queueAnswer);
        QTest::newRow("take control") << QStringLiteral("chipIn")
                                      << QueueStep([](MicQueueManager &q) { q.on_chipin(); }) << QueueStep(queueAnswer)
                                      << QueueStep(chipInAnswer);
        QTest::newRow("give up control") << QStringLiteral("chipOut") << QueueStep([](MicQueueManager &q) {
            q.on_unchipin();
        }) << QueueStep(chipInAnswer) << QueueStep([](MicQueueManager &q) { q.onUnChipIn(); });
        QTest::newRow("give up control, own stop")
            << QStringLiteral("chipOut") << QueueStep([](MicQueueManager &q) { q.on_unchipin(); })
            << QueueStep(queueAnswer) << QueueStep([](MicQueueManager &q) {
                   // The stop counts for the own user only while the mic is held, so control is
                   // taken first. That step cannot be what frees the request, since the row above
                   // uses the same onChipIn as the answer that must not free it.
                   q.onChipIn();
                   q.onStopSpeak(kMe);
               });
        QTest::newRow("forbid") << QStringLiteral("forbidMic")
                                << QueueStep([](MicQueueManager &q) { q.on_forbid(7, 701); }) << QueueStep(queueAnswer)
                                << QueueStep(modeAnswer);
        // The queue here already has open byte 1, and the request is still sent: on_unforbid does
        // not depend on the mic being forbidden.
        QTest::newRow("open") << QStringLiteral("unforbidMic")
                              << QueueStep([](MicQueueManager &q) { q.on_unforbid(7, 701); }) << QueueStep(chipInAnswer)
                              << QueueStep(modeAnswer);
    }

    void requestGuards()
    {
        QFETCH(QString, operation);
        QFETCH(QueueStep, request);
        QFETCH(QueueStep, otherAnswer);
        QFETCH(QueueStep, answer);

        MicQueueManager queue;
        openQueue(queue);
        request(queue);
        request(queue);
        otherAnswer(queue);
        // Third press: the first set the guard, the second met it, and the unrelated answer in
        // between must have left it in place, so one call is logged. Only after the matching
        // answer does the fourth press raise the total to 2.
        request(queue);
        QCOMPARE(EngineFixture::calls(operation).size(), 1);
        answer(queue);
        request(queue);
        QCOMPARE(EngineFixture::calls(operation).size(), 2);
    }

    void forbidNamesTheOwnUser()
    {
        MicQueueManager queue;
        openQueue(queue);
        queue.on_forbid(7, 701);
        // The caller passes just 7 and 701; the queue adds the third argument itself from
        // setMyUserId. The text spells out kMe as 10001, so the two must change together.
        QCOMPARE(EngineFixture::calls(QStringLiteral("forbidMic")), QStringList { QStringLiteral("(7, 701, 10001)") });
    }

    void reports_data()
    {
        QTest::addColumn<QueueStep>("input");
        QTest::addColumn<QStringList>("expected");

        using Input = QueueStep;
        // The notice is reported even though the queue was empty before, and the state report
        // comes ahead of the queue report. The lists are compared in order, so swapping the two
        // fails the row.
        QTest::newRow("empty queue notice")
            << Input([](MicQueueManager &q) { q.setQueue(nullptr, 0); }) << QStringList { "state", "queue" };
        QTest::newRow("untimed speaker") << Input([](MicQueueManager &q) { q.onStartSpeak(kA, 0, 0); })
                                         << QStringList { "queue" };
        QTest::newRow("untimed speaker again") << Input([](MicQueueManager &q) {
            q.onStartSpeak(kA, 0, 0);
            q.onStartSpeak(kA, 0, 0);
        }) << QStringList { "queue" };
        QTest::newRow("speaker stops") << Input([](MicQueueManager &q) {
            q.onStartSpeak(kA, 0, 0);
            q.onStopSpeak(kA);
        }) << QStringList { "queue", "queue" };
        QTest::newRow("own stop without the mic")
            << Input([](MicQueueManager &q) { q.onStopSpeak(kMe); }) << QStringList {};
        // Taking and losing the mic give one state report each. There is no queue report, because
        // holding the mic by onChipIn does not put the own user on the list of speakers.
        QTest::newRow("own stop with the mic") << Input([](MicQueueManager &q) {
            q.onChipIn();
            q.onStopSpeak(kMe);
        }) << QStringList { "state", "state" };
        // A null record is accepted and still reported as a state change.
        QTest::newRow("mode record") << Input([](MicQueueManager &q) { q.setModeInfo(nullptr); })
                                     << QStringList { "state" };
        QTest::newRow("control given up")
            << Input([](MicQueueManager &q) { q.onUnChipIn(); }) << QStringList { "state" };
        QTest::newRow("reset reports nothing") << Input([](MicQueueManager &q) { q.reset(); }) << QStringList {};
        // Three calls give two reports: adding kA is silent, while adding and then removing the
        // own user each report a state change.
        QTest::newRow("on-mic flag by list") << Input([](MicQueueManager &q) {
            q.addOnMic(kA);
            q.addOnMic(kMe);
            q.removeOnMic(kMe);
        }) << QStringList { "state", "state" };
    }

    void reports()
    {
        QFETCH(QueueStep, input);
        QFETCH(QStringList, expected);

        MicQueueManager queue;
        queue.setMyUserId(kMe);
        Recorder recorder;
        // The recorder is attached after the own id is set, so the expected lists hold only what
        // the input itself causes.
        queue.setCallback(&recorder);
        input(queue);
        QCOMPARE(recorder.reports, expected);
    }

    void ownStopClearsHoldingOnlyWhenSet()
    {
        MicQueueManager queue;
        queue.setMyUserId(kMe);
        // A stop without the mic must leave the flag clear; a toggle instead of a plain clear
        // would turn it on here.
        queue.onStopSpeak(kMe);
        QVERIFY(!queue.holdsMic());
        queue.onChipIn();
        queue.onStopSpeak(kMe);
        QVERIFY(!queue.holdsMic());
    }

    void timedSpeakerCountsDown()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        MicQueueManager queue;
        Recorder recorder;
        queue.setCallback(&recorder);
        const MicModeInfo info = modeRecord(3, 1, 60);
        queue.setModeInfo(&info);
        queue.onStartSpeak(kA, 1, 60);
        // 1200 ms are one whole second gone, so 60 - 1 = 59 is reported; 58 would need 2000 ms.
        clock.advance(1200);
        QTRY_VERIFY(recorder.times.contains(59));
        QVERIFY(!recorder.times.contains(58));

        // Past the speaker's time the count stays at 0 until the speaker stops.
        clock.advance(60000);
        // Clearing after the jump drops the counts from before it, so each value seen from here on
        // belongs to a time past the 60 seconds. Waiting for two of them shows that the reports go
        // on at 0 and do not end with the first.
        recorder.times.clear();
        QTRY_VERIFY(recorder.times.size() >= 2);
        QVERIFY(std::all_of(recorder.times.begin(), recorder.times.end(), [](int left) { return left == 0; }));

        TimerWatch watch(&queue);
        recorder.times.clear();
        queue.onStopSpeak(kA);
        // No event loop runs between the clearing and this check, so the single 0 comes from
        // onStopSpeak itself and not from a timer tick.
        QCOMPARE(recorder.times, QList<int> { 0 });
        QVERIFY(!watch.running());
    }

    void aSecondTimedSpeakerKeepsTheCountdown()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        MicQueueManager queue;
        Recorder recorder;
        queue.setCallback(&recorder);
        queue.onStartSpeak(kA, 1, 60);
        clock.advance(10000);
        queue.onStartSpeak(kB, 1, 60);
        clock.advance(1000);
        // The count runs on from the first start: 60 - (10 + 1) = 49. Had the second speaker
        // restarted it, 59 would be reported here.
        QTRY_VERIFY(recorder.times.contains(49));
        // The countdown now belongs to the second speaker: the first one's stop leaves it running.
        queue.onStopSpeak(kA);
        QVERIFY(!recorder.times.isEmpty() && recorder.times.last() != 0);
        queue.onStopSpeak(kB);
        QCOMPARE(recorder.times.last(), 0);
    }

    // A base below the time gone (a speaker who started long before the count was given) gives 0, never a
    // wrapped count.
    void aCountdownPastItsBaseReportsZero()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        // The ticks are set before the speaker starts, 0x1000 short of the 32-bit end. Advancing
        // by 0x2000 brings them to 0x1000, and only an unsigned 32-bit difference still gives the
        // true 8192 ms. That is 8 whole seconds against a base of 3, so plain subtraction would
        // give -5, or a huge number if unsigned.
        clock.setTicks(0xFFFFF000u);
        MicQueueManager queue;
        Recorder recorder;
        queue.setCallback(&recorder);
        queue.onStartSpeak(kA, 1, 3);
        clock.advance(0x2000); // the tick counter wraps on the way
        QTRY_VERIFY(!recorder.times.isEmpty());
        QCOMPARE(recorder.times.last(), 0);
    }

    void addedTimeIsCapped()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        MicQueueManager queue;
        Recorder recorder;
        queue.setCallback(&recorder);
        // The sums are chosen to overflow: 60 + 2147483632 already passes the largest signed
        // 32-bit value, and adding it once more gives 4294967324, which would wrap to 28 in 32
        // bits. The clock is not advanced, so nothing is taken off the cap before it is reported.
        const MicModeInfo info = modeRecord(3, 1, 0x7FFFFFF0u);
        queue.setModeInfo(&info);
        queue.onStartSpeak(kA, 1, 60);
        queue.addMicTime();
        queue.addMicTime();
        QTRY_VERIFY(!recorder.times.isEmpty());
        QCOMPARE(recorder.times.last(), MicQueueManager::kMaxCountdownSeconds);
    }

    void addedTimeExtendsTheRunningCountdown()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        MicQueueManager queue;
        Recorder recorder;
        queue.setCallback(&recorder);
        const MicModeInfo info = modeRecord(3, 1, 30);
        queue.setModeInfo(&info);
        queue.onStartSpeak(kA, 1, 30);
        clock.advance(5000);
        queue.addMicTime();
        // addMicTime adds the mode record's mic time to the running count and does not restart it:
        // 30 + 30 - 5 = 55. A restart would give 30.
        QTRY_VERIFY(recorder.times.contains(55));
    }

    void canDoAndTestState_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("holding");
        QTest::addColumn<bool>("someoneOnMic");
        QTest::addColumn<QList<bool>>("canDo");
        QTest::addColumn<QList<bool>>("testState");

        // canDo 0-7, testState 0-8.
        QTest::newRow("idle, open") << 1 << false << false << false
                                    << QList<bool> { true, true, true, true, true, true, true, true }
                                    << QList<bool> { true, false, true, false, true, false, true, false, true };
        QTest::newRow("idle, forbidden") << 0 << false << false << false
                                         << QList<bool> { false, true, false, true, true, true, true, true }
                                         << QList<bool> { true, false, false, true, true, false, true, false, true };
        // canDo(0) stays true for a waiting user although on_mic then sends nothing, so canDo(0)
        // alone does not tell whether a grab will go out.
        QTest::newRow("waiting") << 1 << true << false << false
                                 << QList<bool> { true, true, true, true, false, true, false, true }
                                 << QList<bool> { false, true, true, false, true, false, true, false, true };
        // Holding turns off canDo 0 and 6 and swaps testState 4 and 5. Someone else on the mic, in
        // the next row, turns off canDo 6 alone.
        QTest::newRow("holding") << 1 << false << true << false
                                 << QList<bool> { false, true, true, true, true, true, false, true }
                                 << QList<bool> { true, false, true, false, false, true, true, false, true };
        QTest::newRow("someone on the mic")
            << 1 << false << false << true << QList<bool> { true, true, true, true, true, true, false, true }
            << QList<bool> { true, false, true, false, true, false, true, false, true };
    }

    void canDoAndTestState()
    {
        QFETCH(int, open);
        QFETCH(bool, waiting);
        QFETCH(bool, holding);
        QFETCH(bool, someoneOnMic);
        QFETCH(QList<bool>, canDo);
        QFETCH(QList<bool>, testState);

        MicQueueManager queue;
        queue.setMyUserId(kMe);
        const MicModeInfo info = modeRecord(3, uint8_t(open));
        queue.setModeInfo(&info);
        if (waiting) {
            const uint64_t ids[] = { kMe };
            queue.setQueue(ids, 1);
        }
        if (holding)
            queue.onChipIn();
        if (someoneOnMic)
            queue.onStartSpeak(kA, 0, 0);
        // The loops check as many numbers as the row lists, and the message names the failing one,
        // which the bare condition would not show.
        for (int i = 0; i < canDo.size(); ++i)
            QVERIFY2(queue.canDo(uint(i)) == canDo.at(i), qPrintable(QStringLiteral("canDo(%1)").arg(i)));
        for (int i = 0; i < testState.size(); ++i)
            QVERIFY2(queue.testState(uint(i)) == testState.at(i), qPrintable(QStringLiteral("testState(%1)").arg(i)));
    }

    void onMicFlagBlocksGrabAndControl()
    {
        MicQueueManager queue;
        openQueue(queue);
        // The flag is not the same as holding by onChipIn: it blocks canDo(4) too, which the
        // holding row above leaves true.
        queue.setOnMicFlag();
        QVERIFY(!queue.canDo(0));
        QVERIFY(!queue.canDo(4));
        queue.clearOnMicFlag();
        QVERIFY(queue.canDo(0));
    }

    void copyIdsStopsAtItsCapacity()
    {
        MicQueueManager queue;
        queue.onStartSpeak(kA, 0, 0);
        const uint64_t ids[] = { kB, kC };
        queue.setQueue(ids, 2);
        uint64_t out[2] = {};
        // Three users are listed but only two fit: the copy keeps the list's order, drops kC and
        // returns the number written, not the number available. A null target gives 0 whatever the
        // capacity.
        QCOMPARE(queue.copyIds(out, 2), 2u);
        QCOMPARE(out[0], kA);
        QCOMPARE(out[1], kB);
        QCOMPARE(queue.copyIds(nullptr, 2), 0u);
    }

    void micTimeChangeIsKept()
    {
        MicQueueManager queue;
        queue.setMicTime(120);
        // The new time is written into the kept record in the same little-endian form, even when
        // no mode record has arrived yet.
        QCOMPARE(qFromLittleEndian<quint32>(queue.modeInfo().bytes + MicModeInfo::kMicTimeOffset), 120u);
    }
    // A speaks without a time limit while B and C wait: the speakers come first, then the queue in order.
    void combinedListPutsSpeakersBeforeTheQueue()
    {
        MicQueueManager queue;
        queue.onStartSpeak(kA, 0, 0);
        const uint64_t waiting[] = { kB, kC };
        queue.setQueue(waiting, 2);

        QCOMPARE(queue.size(), 3);
        QCOMPARE(queue.at(0), kA);
        QCOMPARE(queue.at(1), kB);
        QCOMPARE(queue.at(2), kC);
        // An index past the end gives 0 instead of failing, so 0 cannot stand for a user here.
        QCOMPARE(queue.at(3), uint64_t(0));
        QCOMPARE(queue.queueCount(), 2);
        QCOMPARE(queue.queueAt(1), kC);
        QCOMPARE(queue.queueAt(2), uint64_t(0));

        // Indexes count within the waiting users only: kC is 1 here but 2 in the combined list,
        // and a speaker who is not waiting gives -1.
        QCOMPARE(queue.indexInQueue(kC), 1);
        QCOMPARE(queue.indexInQueue(kA), -1);
        // 1 means speaking, 0 waiting and -1 neither. With true as its second argument, contains
        // looks only at the waiting users, which is why kA is missed there.
        QCOMPARE(queue.status(kA), 1);
        QCOMPARE(queue.status(kB), 0);
        QCOMPARE(queue.status(kMe), -1);
        QVERIFY(!queue.contains(kA, true));
        QVERIFY(queue.contains(kA, false));
        QVERIFY(queue.contains(kB, true));
    }

    void aUserOnBothListsCountsAsSpeaking()
    {
        MicQueueManager queue;
        queue.onStartSpeak(kA, 0, 0);
        const uint64_t waiting[] = { kA };
        queue.setQueue(waiting, 1);
        QCOMPARE(queue.status(kA), 1);
        // Speaking wins in status, but the place in the queue is still found.
        QCOMPARE(queue.indexInQueue(kA), 0);
    }

    void aNewQueueReplacesTheOldOne()
    {
        MicQueueManager queue;
        const uint64_t first[] = { kB, kC };
        queue.setQueue(first, 2);
        const uint64_t second[] = { kC };
        queue.setQueue(second, 1);
        QCOMPARE(queue.queueCount(), 1);
        QCOMPARE(queue.indexInQueue(kB), -1);
        // An empty queue notice empties it, whatever count comes with it.
        queue.setQueue(nullptr, 5);
        QCOMPARE(queue.queueCount(), 0);
    }

    void untimedSpeakerJoinsOnce()
    {
        MicQueueManager queue;
        queue.onStartSpeak(kA, 0, 0);
        queue.onStartSpeak(kA, 0, 0);
        QCOMPARE(queue.size(), 1);
        QVERIFY(queue.hasOnMic());
    }

    // A timed speaker is counted down, not listed.
    void timedSpeakerStaysOffTheOnMicList()
    {
        MicQueueManager queue;
        queue.onStartSpeak(kA, 1, 60);
        // The third argument decides the path: 1 starts a countdown, 0 puts the user on the list.
        QVERIFY(!queue.isOnMic(kA));
        QCOMPARE(queue.size(), 0);
        queue.onStopSpeak(kA);
        QCOMPARE(queue.size(), 0);
    }

    void stopSpeaking_data()
    {
        QTest::addColumn<uint64_t>("stopped");
        QTest::addColumn<bool>("aStillSpeaks");
        QTest::addColumn<bool>("stillHolding");

        // A speaks, the own user holds the mic.
        QTest::newRow("the speaker stops") << kA << false << true;
        QTest::newRow("the own user stops") << kMe << true << false;
        QTest::newRow("an unknown user stops") << kB << true << true;
    }

    void stopSpeaking()
    {
        QFETCH(uint64_t, stopped);
        QFETCH(bool, aStillSpeaks);
        QFETCH(bool, stillHolding);

        MicQueueManager queue;
        queue.setMyUserId(kMe);
        queue.onStartSpeak(kA, 0, 0);
        // The own user holds the mic without being listed as a speaker, so the two results can
        // change separately: each stop must touch only what belongs to the stopped user.
        queue.onChipIn();
        queue.onStopSpeak(stopped);
        QCOMPARE(queue.isOnMic(kA), aStillSpeaks);
        QCOMPARE(queue.holdsMic(), stillHolding);
    }

    void isOnMicOrQueued_data()
    {
        QTest::addColumn<bool>("myIdKnown");
        QTest::addColumn<QList<uint64_t>>("waiting");
        QTest::addColumn<bool>("holding");
        QTest::addColumn<bool>("speakingUntimed");
        QTest::addColumn<bool>("expected");

        const QList<uint64_t> none;
        QTest::newRow("idle") << true << none << false << false << false;
        QTest::newRow("waiting") << true << QList<uint64_t> { kA, kMe } << false << false << true;
        QTest::newRow("holding the mic") << true << none << true << false << true;
        QTest::newRow("holding and waiting") << true << QList<uint64_t> { kMe } << true << false << true;
        QTest::newRow("someone else waits") << true << QList<uint64_t> { kA, kB } << false << false << false;
        // Being listed as an untimed speaker is not enough; the answer looks at holding and
        // waiting.
        QTest::newRow("speaking without holding") << true << none << false << true << false;
        // Until the zone entry names the own user, the queue cannot tell that the user waits.
        QTest::newRow("own id not yet known") << false << QList<uint64_t> { kMe } << false << false << false;
    }

    void isOnMicOrQueued()
    {
        QFETCH(bool, myIdKnown);
        QFETCH(QList<uint64_t>, waiting);
        QFETCH(bool, holding);
        QFETCH(bool, speakingUntimed);
        QFETCH(bool, expected);

        MicQueueManager queue;
        if (myIdKnown)
            queue.setMyUserId(kMe);
        // setQueue takes a pointer and a count, so the list is copied into contiguous storage. For
        // an empty list the count is 0 and the pointer may be null, the same form as an empty
        // queue notice.
        const std::vector<uint64_t> ids(waiting.begin(), waiting.end());
        queue.setQueue(ids.data(), uint(ids.size()));
        if (holding)
            queue.onChipIn();
        if (speakingUntimed)
            queue.onStartSpeak(kMe, 0, 0);
        QCOMPARE(queue.isOnMicOrQueued(), expected);
    }

    void resetForgetsTheRoomButNotTheUser()
    {
        MicQueueManager queue;
        queue.setMyUserId(kMe);
        queue.onStartSpeak(kA, 0, 0);
        // A timed speaker runs beside the untimed one, so the reset meets every kind of room state
        // at once: speaker list, countdown, queue and held mic.
        queue.onStartSpeak(kB, 1, 30);
        const uint64_t waiting[] = { kMe, kC };
        queue.setQueue(waiting, 2);
        queue.onChipIn();

        queue.reset();
        QCOMPARE(queue.size(), 0);
        QVERIFY(!queue.holdsMic());
        QVERIFY(!queue.isOnMicOrQueued());
        QCOMPARE(queue.myUserId(), kMe);

        // The next room's queue still knows who the own user is.
        const uint64_t next[] = { kMe };
        // setMyUserId is not called again, so finding the own user in this queue depends on the id
        // having outlived the reset.
        queue.setQueue(next, 1);
        QVERIFY(queue.isOnMicOrQueued());
    }
};

HALVI_APP_TEST_MAIN(tst_MicQueueManager)
#include "tst_MicQueueManager.moc"
