// UTF-8 texts cut to the engine's fixed fields never end inside a character, and the word filter works on its
// own bounded buffer whatever the field's size.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"

#include "framework/TextCuts.h"

#include <QtTest>

using halvi::test::EngineFixture;

namespace {

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units, four UTF-8 bytes

} // namespace

class tst_TextCuts : public QObject
{
    Q_OBJECT

private slots:
    void utf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("127 ASCII bytes whole") << QString(127, 'r') << 127;
        QTest::newRow("two-byte characters") << QString(64, QChar(0x00e9)) << 126;
        QTest::newRow("three-byte characters") << QString(50, QChar(0x20ac)) << 126;
        QTest::newRow("four-byte characters") << QString(40, QChar(' ')).replace(' ', kSmile) << 124;
        QTest::newRow("empty") << QString() << 0;
    }

    void utf8()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        const QByteArray cut = cutUtf8(text, 127);
        QCOMPARE(cut.size(), bytes);
        QVERIFY(text.toUtf8().startsWith(cut));
        QCOMPARE(QString::fromUtf8(cut).toUtf8(), cut);
    }

    // The filter sees at most 511 units however big the field, and its result is held to the field.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("filtered");
        QTest::newRow("name field") << "darn" + QString(196, 'x') << 127 << "****" + QString(123, 'x');
        QTest::newRow("big field held to the filter") << QString(1000, 'x') + "darn" << 1023 << QString(511, 'x');
        QTest::newRow("word at the end") << QString(507, 'x') + "darn" << 1023 << QString(507, 'x') + "****";
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(int, bound);
        QFETCH(QString, filtered);
        QVERIFY(EngineFixture::loadWorld(QStringLiteral(
            R"({"accounts": [{"account": "demo", "password": "demo123", "userId": 10001}], "filteredWords": ["darn"]})")));
        QCOMPARE(filteredText(text, bound), filtered);
    }
};

HALVI_APP_TEST_MAIN(tst_TextCuts)
#include "tst_TextCuts.moc"
