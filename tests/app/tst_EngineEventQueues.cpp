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
};

HALVI_TEST_MAIN(tst_EngineEventQueues)
#include "tst_EngineEventQueues.moc"
