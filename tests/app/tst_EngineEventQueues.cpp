#include "support/NoticeBoundsRows.h"
#include "support/TestMain.h"

#include "app/EngineEventQueues.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/NoticeReader.h"
#include "framework/AppClock.h"

#include <QObject>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kHidden = 0xEE;

// A whole block as the engine passes it: the head claims `length`, the data bytes are 0, 1, 2, ... and every
// byte past the length is kHidden, which no handler may see.
std::vector<uint8_t> engineBlock(uint16_t length)
{
    std::vector<uint8_t> block(kNoticeBlockSize, kHidden);
    qToLittleEndian<quint16>(0, block.data());
    qToLittleEndian<quint16>(length, block.data() + 2);
    qToLittleEndian<qint32>(0, block.data() + 4);
    const int kept = std::min<int>(length, kNoticeDataMax);
    for (int i = 0; i < kept; ++i)
        block[sizeof(DataHead) + size_t(i)] = uint8_t(i);
    return block;
}

// Where the queue's events go: each EVENT_SERVER_MSG is counted and, once a sink is set, handed back to the
// queue's dispatch as the application object does.
class Receiver : public QObject
{
public:
    EngineEventQueues queues { this };
    EngineEventQueues::NoticeSink sink;
    int events = 0;

    // Handles the events posted so far, and those they post, until none is left.
    void handlePosted()
    {
        for (int round = 0; round < 1000000 && hasPosted(); ++round)
            QCoreApplication::sendPostedEvents(this, EVENT_SERVER_MSG);
    }
    bool hasPosted()
    {
        const int before = events;
        QCoreApplication::sendPostedEvents(this, EVENT_SERVER_MSG);
        return events != before;
    }

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != EVENT_SERVER_MSG)
            return;
        ++events;
        if (sink)
            queues.dispatchServerMsg(sink);
    }
};

// A tick source that moves only when told.
class StandingClock
{
public:
    StandingClock()
    {
        AppClock::setTickSource([this] { return m_ticks.load(); });
    }
    ~StandingClock() { AppClock::setTickSource({}); }
    void advance(uint32_t ms) { m_ticks += ms; }

private:
    std::atomic<uint32_t> m_ticks { 1000 };
};

} // namespace

class tst_EngineEventQueues : public QObject
{
    Q_OBJECT

private slots:
    void aWaitingNoticeCostsItsHeadAndItsData_data()
    {
        QTest::addColumn<int>("claimed");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<qint64>("cost");
        QTest::newRow("8 data bytes") << 8 << true << qint64(8 + 8);
        QTest::newRow("no data bytes") << 0 << true << qint64(8);
        QTest::newRow("a full block") << kNoticeDataMax << true << qint64(kNoticeBlockSize);
        QTest::newRow("a length past the block") << 0xFFFF << true << qint64(kNoticeBlockSize);
        QTest::newRow("no block at all") << 0 << false << qint64(8);
    }

    void aWaitingNoticeCostsItsHeadAndItsData()
    {
        QFETCH(int, claimed);
        QFETCH(bool, withData);
        QFETCH(qint64, cost);
        QObject receiver;
        EngineEventQueues queues(&receiver);
        const std::vector<uint8_t> block = engineBlock(uint16_t(claimed));
        queues.pushServerMsg(7001, withData ? block.data() : nullptr);
        queues.pushServerMsg(7002, withData ? block.data() : nullptr);
        QCOMPARE(queues.serverMsgQueueSize(), 2);
        QCOMPARE(queues.serverMsgQueueBytes(), 2 * cost);

        // A notice handed over no longer counts as waiting.
        QList<uint> codes;
        QList<qint64> waiting;
        queues.dispatchServerMsg([&](uint32_t code, DataHead *) {
            codes.append(code);
            waiting.append(queues.serverMsgQueueBytes());
        });
        QCOMPARE(codes, (QList<uint> { 7001u, 7002u }));
        QCOMPARE(waiting, (QList<qint64> { cost, 0 }));
        QCOMPARE(queues.serverMsgQueueSize(), 0);
    }

    // The reader's bounds, read from the copy the queue hands over: whatever the engine's block holds past the
    // length stays behind.
    void theHandlerSeesNothingPastTheLength_data()
    {
        halvi::test::addNoticeFieldBoundsRows();
        QTest::newRow("last word of a full block") << kNoticeDataMax << kNoticeDataMax - 4 << true;
        QTest::newRow("a length past the block, last word") << 0xFFFF << kNoticeDataMax - 4 << true;
        QTest::newRow("a length past the block, past it") << 0xFFFF << kNoticeDataMax - 3 << false;
    }

    void theHandlerSeesNothingPastTheLength()
    {
        QFETCH(int, length);
        QFETCH(int, offset);
        QFETCH(bool, accepted);
        QObject receiver;
        EngineEventQueues queues(&receiver);
        const std::vector<uint8_t> block = engineBlock(uint16_t(length));
        queues.pushServerMsg(7001, block.data());

        const int kept = std::min(length, kNoticeDataMax);
        bool delivered = false;
        queues.dispatchServerMsg([&](uint32_t, DataHead *data) {
            delivered = true;
            // The head the handler reads names only what it was handed.
            QCOMPARE(int(qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data) + 2)), kept);
            const NoticeReader reader(data);
            QCOMPARE(reader.length(), kept);
            const QByteArray all = reader.bytes(0, kept);
            QCOMPARE(all.size(), kept);
            for (int i = 0; i < kept; ++i)
                QCOMPARE(uint8_t(all.at(i)), uint8_t(i));
            uint32_t word = 0;
            QCOMPARE(reader.read(offset, word), accepted);
            if (accepted) {
                const uint8_t *expected = block.data() + sizeof(DataHead) + offset;
                QCOMPARE(word, qFromLittleEndian<quint32>(expected));
            }
            QVERIFY(reader.text16(kept, 4).isEmpty());
            QVERIFY(reader.bytes(kept, 1).isEmpty());
        });
        QVERIFY(delivered);
    }

    // The ring across its chunk boundaries: notices of mixed lengths, more than a chunk holds, come out in order
    // with exactly their bytes, whether the queue is drained at once or while more come.
    void theRingKeepsOrderAcrossChunks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("drainEvery"); // dispatches after each push of this many; 0: drained at the end
        QTest::newRow("fewer than a chunk holds") << 10 << 0;
        QTest::newRow("several chunks, drained at the end") << 200 << 0;
        QTest::newRow("several chunks, drained as they come") << 500 << 3;
        QTest::newRow("one in, one out") << 300 << 1;
    }

    void theRingKeepsOrderAcrossChunks()
    {
        QFETCH(int, count);
        QFETCH(int, drainEvery);
        QObject receiver;
        EngineEventQueues queues(&receiver);
        const int lengths[] = { 0, 1, 7, 1020, kNoticeDataMax, 3, 4096 };
        int next = 0;
        bool exact = true;
        const auto sink = [&](uint32_t code, DataHead *data) {
            const int length = lengths[size_t(next) % 7];
            const NoticeReader reader(data);
            exact = exact && code == uint32_t(7000 + next) && reader.length() == length;
            const QByteArray all = reader.bytes(0, length);
            for (int i = 0; exact && i < length; ++i)
                exact = uint8_t(all.at(i)) == uint8_t(i);
            ++next;
        };
        for (int i = 0; i < count; ++i) {
            const std::vector<uint8_t> block = engineBlock(uint16_t(lengths[size_t(i) % 7]));
            queues.pushServerMsg(uint32_t(7000 + i), block.data());
            if (drainEvery > 0 && i % drainEvery == 0)
                queues.dispatchServerMsg(sink);
        }
        while (queues.serverMsgQueueSize() > 0)
            queues.dispatchServerMsg(sink);
        QVERIFY(exact);
        QCOMPARE(next, count);
        QCOMPARE(queues.serverMsgQueueBytes(), qint64(0));
        // Dispatching an empty queue delivers nothing.
        queues.dispatchServerMsg(sink);
        QCOMPARE(next, count);
    }

    // Emptied chunks are used again: a steady stream keeps one chunk, and a burst keeps at most the kept chunks
    // beyond what waits.
    void emptiedChunksAreReused()
    {
        QObject receiver;
        EngineEventQueues queues(&receiver);
        const std::vector<uint8_t> full = engineBlock(uint16_t(kNoticeDataMax));
        const auto sink = [](uint32_t, DataHead *) {};
        for (int i = 0; i < 1000; ++i) {
            queues.pushServerMsg(7001, full.data());
            queues.dispatchServerMsg(sink);
        }
        QCOMPARE(queues.serverMsgChunkCount(), 1);

        const int perChunk = EngineEventQueues::kChunkBytes / (kNoticeBlockSize + 8);
        const int burst = perChunk * (EngineEventQueues::kKeptChunks + 10);
        for (int i = 0; i < burst; ++i)
            queues.pushServerMsg(7002, full.data());
        QVERIFY(queues.serverMsgChunkCount() >= EngineEventQueues::kKeptChunks + 10);
        while (queues.serverMsgQueueSize() > 0)
            queues.dispatchServerMsg(sink);
        QVERIFY(queues.serverMsgChunkCount() <= EngineEventQueues::kKeptChunks + 1);
        const int kept = queues.serverMsgChunkCount();
        for (int i = 0; i < perChunk * 4; ++i)
            queues.pushServerMsg(7003, full.data());
        QCOMPARE(queues.serverMsgChunkCount(), kept);
    }

    // While a backlog lasts, the chunks it emptied stay with the ring and take the next notices: the engine side
    // maps no fresh memory in the middle of a burst. Once the backlog is gone, what it took goes back.
    void backlogKeepsItsChunksWhileItLasts()
    {
        QObject receiver;
        EngineEventQueues queues(&receiver);
        const std::vector<uint8_t> full = engineBlock(uint16_t(kNoticeDataMax));
        const int perChunk = EngineEventQueues::kChunkBytes / (kNoticeBlockSize + 8);
        const int burst = perChunk * (EngineEventQueues::kKeptChunks + 10);
        for (int i = 0; i < burst; ++i)
            queues.pushServerMsg(7002, full.data());
        const int peak = queues.serverMsgChunkCount();

        // Half of it is read; the turn that reads the last of that half runs out of time.
        int delivered = 0;
        const auto halfway = [&](uint32_t, DataHead *) {
            if (++delivered == burst / 2)
                QThread::msleep(EngineEventQueues::kTurnBudgetMs + 2);
        };
        while (delivered < burst / 2)
            queues.dispatchServerMsg(halfway);
        QVERIFY(queues.serverMsgQueueSize() > 0);
        QCOMPARE(queues.serverMsgChunkCount(), peak);

        for (int i = 0; i < delivered; ++i)
            queues.pushServerMsg(7003, full.data());
        QCOMPARE(queues.serverMsgChunkCount(), peak);

        const auto sink = [](uint32_t, DataHead *) {};
        while (queues.serverMsgQueueSize() > 0)
            queues.dispatchServerMsg(sink);
        QVERIFY(queues.serverMsgChunkCount() <= EngineEventQueues::kKeptChunks + 1);
    }

    // A sink that runs a nested loop dispatching the next notice still reads its own notice afterwards.
    void aNestedDispatchKeepsTheOuterNotice()
    {
        QObject receiver;
        EngineEventQueues queues(&receiver);
        queues.pushServerMsg(7001, engineBlock(16).data());
        queues.pushServerMsg(7002, engineBlock(kNoticeDataMax).data());
        QList<uint> codes;
        bool outerIntact = false;
        queues.dispatchServerMsg([&](uint32_t code, DataHead *outer) {
            codes.append(code);
            queues.dispatchServerMsg([&](uint32_t inner, DataHead *) { codes.append(inner); });
            const NoticeReader reader(outer);
            outerIntact = reader.length() == 16 && uint8_t(reader.bytes(15, 1).at(0)) == 15;
        });
        QCOMPARE(codes, (QList<uint> { 7001u, 7002u }));
        QVERIFY(outerIntact);
    }

    // One event hands over what waits, in order, for as long as its turn lasts; what is left waits for the next
    // event, which was posted before the turn ended. The first notice is handed over however long it takes.
    void aTurnEndsWhenItsTimeIsUsed_data()
    {
        QTest::addColumn<int>("ticksPerNotice");
        QTest::addColumn<QList<int>>("perEvent");
        QTest::newRow("the clock stands still: one event for all") << 0 << QList<int> { 10 };
        QTest::newRow("a millisecond a notice")
            << 1 << QList<int> { int(EngineEventQueues::kTurnBudgetMs), int(EngineEventQueues::kTurnBudgetMs), 2 };
        QTest::newRow("each notice outlasts the turn")
            << int(EngineEventQueues::kTurnBudgetMs) + 1 << QList<int> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    }

    void aTurnEndsWhenItsTimeIsUsed()
    {
        QFETCH(int, ticksPerNotice);
        QFETCH(QList<int>, perEvent);
        StandingClock clock;
        Receiver receiver;
        const std::vector<uint8_t> block = engineBlock(4);
        for (uint32_t i = 0; i < 10; ++i)
            receiver.queues.pushServerMsg(7000 + i, block.data());
        QList<uint> codes;
        QList<int> delivered;
        receiver.sink = [&](uint32_t code, DataHead *) {
            codes.append(code);
            clock.advance(uint32_t(ticksPerNotice));
        };
        while (receiver.queues.serverMsgQueueSize() > 0) {
            const int before = codes.size();
            QVERIFY2(receiver.hasPosted(), "notices wait with no event posted for them");
            delivered.append(codes.size() - before);
        }
        QCOMPARE(delivered, perEvent);
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(codes.at(i), uint(7000 + i));
        QCOMPARE(codes.size(), 10);
        // At most one event is left over, and it finds nothing to do and posts nothing.
        receiver.handlePosted();
        QCOMPARE(codes.size(), 10);
        QVERIFY(!receiver.hasPosted());
    }

    // A sink that runs a nested event loop goes on receiving the notices that waited behind its own; its own
    // notice stays intact while the nested loop empties the ring and new notices are written.
    void aNestedLoopReceivesTheWaitingNotices()
    {
        Receiver receiver;
        receiver.queues.pushServerMsg(7001, engineBlock(16).data());
        receiver.queues.pushServerMsg(7002, engineBlock(kNoticeDataMax).data());
        QList<uint> codes;
        bool outerIntact = false;
        bool nested = false;
        receiver.sink = [&](uint32_t code, DataHead *data) {
            codes.append(code);
            if (code != 7001)
                return;
            nested = true;
            // The nested loop finds the event for 7002 already posted.
            receiver.handlePosted();
            // After it, the ring is empty: new notices must not be written over this one.
            for (uint32_t i = 0; i < 3; ++i)
                receiver.queues.pushServerMsg(7003 + i, engineBlock(kNoticeDataMax).data());
            const NoticeReader reader(data);
            const QByteArray bytes = reader.bytes(0, 16);
            outerIntact = reader.length() == 16 && bytes.size() == 16;
            for (int i = 0; outerIntact && i < 16; ++i)
                outerIntact = uint8_t(bytes.at(i)) == uint8_t(i);
        };
        QCoreApplication::postEvent(&receiver, new QEvent(EVENT_SERVER_MSG));
        receiver.handlePosted();
        QVERIFY(nested);
        QVERIFY(outerIntact);
        QCOMPARE(codes, (QList<uint> { 7001u, 7002u, 7003u, 7004u, 7005u }));
        QCOMPARE(receiver.queues.serverMsgQueueSize(), 0);
        // The ring went back to its one chunk once nothing read it.
        QCOMPARE(receiver.queues.serverMsgChunkCount(), 1);
    }

    // Engine threads write while the GUI thread reads: every notice arrives once, each thread's in its order, with
    // exactly its bytes, across chunk boundaries and whether or not a record is still being copied.
    void writersAndTheReaderAtOnce()
    {
        constexpr int kThreads = 4;
        constexpr int kPerThread = 3000;
        const int lengths[] = { 0, 1, 7, 1020, kNoticeDataMax, 3, 4096 };
        Receiver receiver;
        std::vector<int> next(kThreads, 0);
        bool exact = true;
        int delivered = 0;
        receiver.sink = [&](uint32_t code, DataHead *data) {
            ++delivered;
            const int thread = int(code / 100000) - 1;
            const int index = int(code % 100000);
            if (thread < 0 || thread >= kThreads || index != next[size_t(thread)]) {
                exact = false;
                return;
            }
            ++next[size_t(thread)];
            const int length = lengths[size_t(index) % 7];
            const NoticeReader reader(data);
            const QByteArray all = reader.bytes(0, length);
            exact = exact && reader.length() == length && all.size() == length;
            for (int i = 0; exact && i < length; ++i)
                exact = uint8_t(all.at(i)) == uint8_t(i);
        };
        std::vector<std::vector<uint8_t>> blocks;
        for (int length : lengths)
            blocks.push_back(engineBlock(uint16_t(length)));
        std::atomic<int> finished { 0 };
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                    receiver.queues.pushServerMsg(uint32_t((t + 1) * 100000 + i), blocks[size_t(i) % 7].data());
                ++finished;
            });
        }
        while (finished < kThreads || receiver.queues.serverMsgQueueSize() > 0)
            QCoreApplication::sendPostedEvents(&receiver, EVENT_SERVER_MSG);
        for (std::thread &writer : writers)
            writer.join();
        receiver.handlePosted();
        QVERIFY(exact);
        QCOMPARE(delivered, kThreads * kPerThread);
        for (int t = 0; t < kThreads; ++t)
            QCOMPARE(next[size_t(t)], kPerThread);
        QCOMPARE(receiver.queues.serverMsgQueueBytes(), qint64(0));
    }
};

HALVI_TEST_MAIN(tst_EngineEventQueues)
#include "tst_EngineEventQueues.moc"
