#include "support/NoticeBoundsRows.h"
#include "support/TestMain.h"

#include "app/EngineEventQueues.h"
#include "engine/include/NoticeReader.h"

#include <QObject>
#include <QtEndian>

#include <algorithm>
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

        QList<uint> codes;
        const auto sink = [&](uint32_t code, DataHead *) { codes.append(code); };
        queues.dispatchServerMsg(sink);
        QCOMPARE(queues.serverMsgQueueBytes(), cost);
        queues.dispatchServerMsg(sink);
        QCOMPARE(queues.serverMsgQueueBytes(), qint64(0));
        QCOMPARE(queues.serverMsgQueueSize(), 0);
        QCOMPARE(codes, (QList<uint> { 7001u, 7002u }));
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
};

HALVI_TEST_MAIN(tst_EngineEventQueues)
#include "tst_EngineEventQueues.moc"
