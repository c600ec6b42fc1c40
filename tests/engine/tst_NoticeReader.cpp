/*
 * Checks that NoticeReader stays inside the data it is given: a bad offset, count or length must
 * end in a refusal, an empty result or the caller's fallback. The block tests fill a NoticeBlock,
 * whose zeroed buffer carries a declared length and result, and read it back through its head. One
 * test puts the reader over a bare record instead, and the last checks the gate result key table
 * without a reader.
 */
#include "support/NoticeBoundsRows.h"
#include "support/TestMain.h"

#include "engine/include/ChannelInfo.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/GateLoginRecord.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/ImageDataRecord.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ServerAddressBlock.h"
#include "engine/include/ServerMsgRecord.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/include/StartParam.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"

#include <QtEndian>

#include <vector>

namespace {

// A notice block as the engine hands it: head, then up to 8192 data bytes.
struct NoticeBlock
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kNoticeBlockSize, 0);

    // The length is stored as given, even when it is more than the buffer holds, so a test can
    // declare a false one.
    explicit NoticeBlock(uint16_t length, int32_t result = 0)
    {
        qToLittleEndian<quint16>(length, bytes.data() + 2);
        qToLittleEndian<qint32>(result, bytes.data() + 4);
    }
    uint8_t *data() { return bytes.data() + sizeof(DataHead); }
    const DataHead *head() const { return reinterpret_cast<const DataHead *>(bytes.data()); }
    // Adds no terminator and checks no bound: the text ends because the buffer after it is still
    // zero, and the caller must keep offset + 2 * size within the data.
    void putText16(int offset, const QString &text)
    {
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), data() + offset + 2 * i);
    }
};

} // namespace

class tst_NoticeReader : public QObject
{
    Q_OBJECT

private slots:
    void headIsRead()
    {
        NoticeBlock block(12, 0x4000016);
        NoticeReader reader(block.head());
        QVERIFY(!reader.isNull());
        QCOMPARE(reader.length(), 12);
        QCOMPARE(reader.result(), 0x4000016);
    }

    void nullBlockReadsNothing()
    {
        NoticeReader reader(static_cast<const DataHead *>(nullptr));
        QVERIFY(reader.isNull());
        // A start value other than zero shows that a refused read leaves the output untouched.
        uint32_t out = 7;
        QVERIFY(!reader.read(0, out));
        QCOMPARE(out, 7u);
        QVERIFY(reader.text16(0, 10).isEmpty());
    }

    void lengthIsClampedToTheBlock()
    {
        NoticeBlock block(0xFFFF);
        NoticeReader reader(block.head());
        QCOMPARE(reader.length(), kNoticeDataMax);
        uint32_t out = 0;
        // Four bytes from kNoticeDataMax - 4 end on the last data byte; one byte further on, the
        // same read would leave the block.
        QVERIFY(reader.read(kNoticeDataMax - 4, out));
        QVERIFY(!reader.read(kNoticeDataMax - 3, out));
        QVERIFY(reader.bytes(kNoticeDataMax - 1, 2).isEmpty());
    }

    void integerFields_data()
    {
        // The rows must supply the columns length, offset and accepted, which integerFields
        // fetches by name.
        halvi::test::addNoticeFieldBoundsRows();
    }

    void integerFields()
    {
        QFETCH(int, length);
        QFETCH(int, offset);
        QFETCH(bool, accepted);
        // The braces matter: with parentheses this would declare a function taking a uint16_t
        // called length.
        NoticeBlock block { uint16_t(length) };
        // The value is written wherever the block has room, even past the declared length, so a
        // reader that ignored the length would return it and fail. Offsets outside the block skip
        // the write but still reach the reader.
        if (offset >= 0 && offset + 4 <= kNoticeDataMax)
            qToLittleEndian<quint32>(0xA1B2C3D4u, block.data() + offset);
        NoticeReader reader(block.head());
        uint32_t out = 0;
        QCOMPARE(reader.read(offset, out), accepted);
        QCOMPARE(out, accepted ? 0xA1B2C3D4u : 0u);
        QCOMPARE(reader.value<uint32_t>(offset, 99u), accepted ? 0xA1B2C3D4u : 99u);
    }

    void unalignedWideFieldsAreRead()
    {
        NoticeBlock block(32);
        qToLittleEndian<quint64>(0x0102030405060708ull, block.data() + 3);
        NoticeReader reader(block.head());
        QCOMPARE(reader.value<uint64_t>(3), 0x0102030405060708ull);
        // Low byte first, the two bytes at offset 3 are 08 07, which read as 0x0708.
        QCOMPARE(reader.value<int16_t>(3), int16_t(0x0708));
    }

    void texts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("fieldUnits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("terminated") << 64 << QStringLiteral("abc") << 16 << QStringLiteral("abc");
        QTest::newRow("no terminator stops at the field's end")
            << 64 << QStringLiteral("abcdefgh") << 4 << QStringLiteral("abcd");
        QTest::newRow("stops at the data length") << 4 << QStringLiteral("abcdefgh") << 16 << QStringLiteral("ab");
        // 5 / 2 gives two whole units, so the fifth byte, half of the "c", is left out.
        QTest::newRow("odd length keeps whole units") << 5 << QStringLiteral("abcdefgh") << 16 << QStringLiteral("ab");
        QTest::newRow("non-ASCII") << 64 << QString::fromUtf8("房间") << 16 << QString::fromUtf8("房间");
        QTest::newRow("no data") << 0 << QStringLiteral("abc") << 16 << QString();
    }

    void texts()
    {
        QFETCH(int, length);
        QFETCH(QString, stored);
        QFETCH(int, fieldUnits);
        QFETCH(QString, expected);
        NoticeBlock block { uint16_t(length) };
        block.putText16(0, stored);
        NoticeReader reader(block.head());
        QCOMPARE(reader.text16(0, fieldUnits), expected);
    }

    void textPastTheDataIsRefused()
    {
        // The text starts exactly at the declared length, so its bytes are in the buffer but not
        // in the data.
        NoticeBlock block(8);
        block.putText16(8, QStringLiteral("hidden"));
        NoticeReader reader(block.head());
        QVERIFY(reader.text16(8, 16).isEmpty());
        QVERIFY(reader.text8(9, 16).isEmpty());
    }

    void eightBitTexts()
    {
        NoticeBlock block(10);
        std::memcpy(block.data(), "abcdefghijkl", 12);
        NoticeReader reader(block.head());
        QCOMPARE(reader.text8(0, 4), QByteArray("abcd"));
        // The 64-byte field is cut at data length 10: from offset 2 that leaves eight bytes, and
        // the copied "kl" stays out.
        QCOMPARE(reader.text8(2, 64), QByteArray("cdefghij"));
        block.data()[5] = 0;
        QCOMPARE(reader.text8(0, 64), QByteArray("abcde"));
    }

    void recordsAreBoundedByTheirSize()
    {
        UserRecord record {};
        qToLittleEndian<quint64>(4242, record.bytes + UserRecord::kUserIdOffset);
        qToLittleEndian<quint32>(600, record.bytes + UserRecord::kCookieLengthOffset);
        NoticeReader reader(&record, int(sizeof record));
        QCOMPARE(reader.value<uint64_t>(UserRecord::kUserIdOffset), 4242ull);
        QCOMPARE(reader.value<uint32_t>(UserRecord::kCookieLengthOffset), 600u);
        // A count larger than its field still cannot take a read past the record.
        QVERIFY(reader.bytes(UserRecord::kCookieOffset, 600).isEmpty());
        // The largest count the field can hold must still be returned whole.
        QCOMPARE(reader.bytes(UserRecord::kCookieOffset, UserRecord::kCookieMax).size(), UserRecord::kCookieMax);
        QVERIFY(!reader.contains(1016, 8));
    }

    void gateKeysAreUniqueAndOrdered()
    {
        QSet<int32_t> codes;
        // Codes must be unique because keyOf returns the first match and would hide a second
        // entry.
        for (const auto &entry : kGateResultKeys) {
            QVERIFY2(!codes.contains(entry.code), entry.key);
            codes.insert(entry.code);
        }
        auto keyOf = [](int32_t code) -> QByteArray {
            for (const auto &entry : kGateResultKeys)
                if (entry.code == code)
                    return entry.key;
            return QByteArray();
        };
        QCOMPARE(keyOf(0x4000016), QByteArray("GATE_ERROR_ENTER_NEED_PASS_WORD"));
        QCOMPARE(keyOf(0x4000019), QByteArray("GATE_ERROR_SET_PASS_WORD"));
        QCOMPARE(keyOf(int32_t(0x80000007u)), QByteArray("GATE_RES_NODCENTER"));
        QCOMPARE(keyOf(0x60500002), QByteArray("GATE_RES_NO_GROUP_SERVER"));
        // Neither code may have a key; an entry added for one of them fails here.
        QVERIFY(keyOf(0x400001a).isEmpty());
        QVERIFY(keyOf(0x400001c).isEmpty());
    }
};

HALVI_TEST_MAIN(tst_NoticeReader)
#include "tst_NoticeReader.moc"
