// What a message becomes in a log line: one line, and what the message held read back without doubt.
#include "platform/text/LogText.h"
#include "support/LogLine.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// How a person or a tool reading the log reads a line back; "?" for a line that no message gives.
QString readBack(const QString &line)
{
    const QString message = halvi::test::messageOfLogLine(line);
    return message.isNull() ? QStringLiteral("?") : message;
}

} // namespace

class tst_LogText : public QObject
{
    Q_OBJECT

private slots:
    void oneLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("userinfo:demo(10001).") << QStringLiteral("userinfo:demo(10001).");
        QTest::newRow("not ASCII") << QString::fromUtf8("直播 Zo\u00eb \U0001F600")
                                   << QString::fromUtf8("直播 Zo\u00eb \U0001F600");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("return and break") << QStringLiteral("a\r\nb") << QStringLiteral("a\\r\\nb");
        // Written as typed, a backslash and an "n" would read as a line break.
        QTest::newRow("backslash and n") << QStringLiteral("a\\nb") << QStringLiteral("a\\\\nb");
        QTest::newRow("backslash") << QStringLiteral("C:\\temp\\") << QStringLiteral("C:\\\\temp\\\\");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("NUL") << QString(QLatin1String("a\0b", 3)) << QStringLiteral("a\\x00b");
        QTest::newRow("vertical tab") << QStringLiteral("a\vb") << QStringLiteral("a\\x0Bb");
        QTest::newRow("form feed") << QStringLiteral("a\fb") << QStringLiteral("a\\x0Cb");
        QTest::newRow("escape") << QStringLiteral("a\x1b[2Jb") << QStringLiteral("a\\x1B[2Jb");
        QTest::newRow("delete") << QStringLiteral("a\x7f"
                                                  "b")
                                << QStringLiteral("a\\x7Fb");
        QTest::newRow("next line (NEL)") << QStringLiteral("a\u0085b") << QStringLiteral("a\\x85b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\\u2028b");
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << QStringLiteral("a\\u2029b");
        QTest::newRow("half a surrogate pair")
            << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")) << QStringLiteral("a\\uD83Db");
        // Each of these would show the rest of the line in another order than it was written.
        QTest::newRow("right-to-left override")
            << QStringLiteral("user \u202Egnp.exe") << QStringLiteral("user \\u202Egnp.exe");
        QTest::newRow("embedding and its end")
            << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De") << QStringLiteral("a\\u202Ab\\u202Bc\\u202Cd\\u202De");
        QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069")
                                  << QStringLiteral("\\u2066a\\u2067b\\u2068c\\u2069");
        QTest::newRow("direction marks") << QStringLiteral("a\u200Eb\u200Fc\u061Cd")
                                         << QStringLiteral("a\\u200Eb\\u200Fc\\u061Cd");
        // A format that ends with a break ends its line there.
        QTest::newRow("breaks at the end") << QStringLiteral("done.\r\n\n") << QStringLiteral("done.");
        QTest::newRow("break at the end after a backslash") << QStringLiteral("a\\\n") << QStringLiteral("a\\\\");
        QTest::newRow("empty") << QString() << QString();
    }

    void oneLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(LogText::oneLine(message), line);
    }

    // A text inside a line keeps its breaks at the end: only a whole message loses them.
    void escapedKeepsEveryCharacter()
    {
        QCOMPARE(LogText::escaped(QStringLiteral("two\nlines\r\n")), QStringLiteral("two\\nlines\\r\\n"));
        QCOMPARE(LogText::escaped(QStringLiteral("a\u202Eb\t")), QStringLiteral("a\\u202Eb\\t"));
    }

    // Any message without breaks at its end reads back as it was, whatever it holds.
    void readsBackAsItWas()
    {
        QRandomGenerator random(2028);
        const QVector<ushort> awkward { '\\', 'n', 'x', 'u', '0', 'A', '\n', '\r', '\t', 0, 0x0B, 0x0C, 0x1B, 0x7F,
            0x85, 0x9F, 0xA0, 0x2028, 0x2029, 0xD83D, 0xDE00, 0x76F4, 0xFEFF, 0x202E, 0x2066, 0x2069, 0x200F };
        for (int round = 0; round < 2000; ++round) {
            QString message;
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                message += QChar(awkward.at(int(random.bounded(awkward.size()))));
            while (message.endsWith(QLatin1Char('\n')) || message.endsWith(QLatin1Char('\r')))
                message.chop(1);
            const QString line = LogText::oneLine(message);
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
            QCOMPARE(readBack(line), QString(QLatin1String("")) + message);
        }
    }
};

QTEST_GUILESS_MAIN(tst_LogText)
#include "tst_LogText.moc"
