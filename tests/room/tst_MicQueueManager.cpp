// The microphone queue model: the combined list of speakers and waiting users, the speak notices' effect on
// it, and whether the own user holds or waits for the mic.
#include "support/TestMain.h"

#include "room/MicQueueManager.h"

#include <QtTest>

#include <vector>

namespace {

constexpr uint64_t kMe = 10001;
constexpr uint64_t kA = 20001;
constexpr uint64_t kB = 20002;
constexpr uint64_t kC = 20003;

} // namespace

class tst_MicQueueManager : public QObject
{
    Q_OBJECT

private slots:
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
        QCOMPARE(queue.at(3), uint64_t(0));
        QCOMPARE(queue.queueCount(), 2);
        QCOMPARE(queue.queueAt(1), kC);
        QCOMPARE(queue.queueAt(2), uint64_t(0));

        QCOMPARE(queue.indexInQueue(kC), 1);
        QCOMPARE(queue.indexInQueue(kA), -1);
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
        queue.setQueue(next, 1);
        QVERIFY(queue.isOnMicOrQueued());
    }
};

HALVI_TEST_MAIN(tst_MicQueueManager)
#include "tst_MicQueueManager.moc"
