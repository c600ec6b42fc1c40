#include "engine/include/ByteWriter.h"
#include "engine/include/NoticeReader.h"

#include <QtTest>

#include <array>

// The one writer of UTF-16 text fields: its bound is the field's size in units with the NUL, so a field of N
// units holds at most N - 1 units of text, read back whole by the bounded reader.
class tst_ByteWriter : public QObject
{
    Q_OBJECT

private slots:
    void text16Field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fieldUnits");
        QTest::addColumn<QString>("stored");

        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::newRow("shorter than the field") << QStringLiteral("Mira") << 16 << QStringLiteral("Mira");
        QTest::newRow("one unit less than the field") << QString(15, QLatin1Char('a')) << 16 << QString(15, 'a');
        QTest::newRow("as long as the field") << QString(16, QLatin1Char('a')) << 16 << QString(15, 'a');
        QTest::newRow("longer than the field") << QString(40, QLatin1Char('a')) << 16 << QString(15, 'a');
        QTest::newRow("a pair across the cut") << QString(14, QLatin1Char('a')) + pair << 16 << QString(14, 'a');
        QTest::newRow("a pair just inside") << QString(13, QLatin1Char('a')) + pair << 16
                                            << QString(13, QLatin1Char('a')) + pair;
        QTest::newRow("a field of one unit holds the NUL only") << QStringLiteral("x") << 1 << QString();
        QTest::newRow("empty") << QString() << 16 << QString();
    }

    void text16Field()
    {
        QFETCH(QString, text);
        QFETCH(int, fieldUnits);
        QFETCH(QString, stored);

        // The field sits between two guard units that must survive the write.
        std::array<uint8_t, 2 * 20> buffer;
        buffer.fill(0xEE);
        ByteWriter w(buffer.data(), int(buffer.size()));
        w.text16Field(2, text, fieldUnits);

        const NoticeReader reader(buffer.data(), int(buffer.size()));
        QCOMPARE(reader.text16(2, fieldUnits), stored);
        QCOMPARE(reader.value<uint16_t>(2 + 2 * stored.size()), uint16_t(0));
        QCOMPARE(reader.value<uint16_t>(0), uint16_t(0xEEEE));
        QCOMPARE(reader.value<uint16_t>(2 + 2 * fieldUnits), uint16_t(0xEEEE));
        QCOMPARE(w.end(), 2 + 2 * fieldUnits);
    }

    // A field that would pass the end of the buffer is not written at all.
    void aFieldPastTheEndIsDropped()
    {
        std::array<uint8_t, 16> buffer;
        buffer.fill(0xEE);
        ByteWriter w(buffer.data(), int(buffer.size()));
        w.text16Field(8, QStringLiteral("abc"), 5);
        QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
        QCOMPARE(w.end(), 0);
    }
};

QTEST_APPLESS_MAIN(tst_ByteWriter)
#include "tst_ByteWriter.moc"
