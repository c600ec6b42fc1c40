/*
 * Checks how the JSON format of a system pop-up is read into SysPopInfo. Each table row gives
 * applyFormat one byte string on a fresh object and compares the show time, text format, position
 * and size with the expected values. The rows fix one main rule: input that cannot be used leaves
 * the default in place, while text values are converted leniently.
 */
#include "support/TestMain.h"

#include "shell/popups/SysPopInfo.h"

#include <QtTest>

#include <climits>

class tst_SysPopInfo : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("showTime");
        QTest::addColumn<int>("textFormat");
        QTest::addColumn<int>("position");
        QTest::addColumn<QSize>("size");
        // The expected defaults come from the class's own constants, so changing a default does
        // not break the rows.
        const QSize d(SysPopInfo::kDefaultWidth, SysPopInfo::kDefaultHeight);
        const int t = SysPopInfo::kDefaultShowTime;

        QTest::newRow("empty") << QByteArray() << t << 0 << 0 << d;
        QTest::newRow("string 5") << QByteArray(R"({"show_time":"5"})") << 5 << 0 << 0 << d;
        QTest::newRow("number 5") << QByteArray(R"({"show_time":5})") << 5 << 0 << 0 << d;
        QTest::newRow("number 5.5 is ignored") << QByteArray(R"({"show_time":5.5})") << t << 0 << 0 << d;
        // The way a number is written counts, not its value: 5.0 is refused just as 5.5 is.
        QTest::newRow("number 5.0 is not an integer") << QByteArray(R"({"show_time":5.0})") << t << 0 << 0 << d;
        // 3000000000 is above INT_MAX, 2147483647, and is dropped as a number; the same overflow
        // written as text becomes INT_MAX further down.
        QTest::newRow("past 32 bits is ignored") << QByteArray(R"({"show_time":3000000000})") << t << 0 << 0 << d;
        QTest::newRow("negative number") << QByteArray(R"({"show_time":-2})") << -2 << 0 << 0 << d;
        // Leading spaces are skipped, the sign is taken and reading stops at the a, which leaves
        // -12.
        QTest::newRow("text reads like atoi") << QByteArray(R"({"show_time":"  -12abc"})") << -12 << 0 << 0 << d;
        // Text without digits still counts as a value: it sets 0 instead of keeping the default.
        QTest::newRow("text without digits reads 0") << QByteArray(R"({"show_time":"soon"})") << 0 << 0 << 0 << d;
        QTest::newRow("huge text saturates") << QByteArray(R"({"show_time":"99999999999"})") << INT_MAX << 0 << 0 << d;
        QTest::newRow("bool is ignored") << QByteArray(R"({"show_time":true})") << t << 0 << 0 << d;
        QTest::newRow("every key") << QByteArray(
            R"({"show_time":"9","text_format":1,"position":"1","width":400,"height":"250"})")
                                   << 9 << 1 << 1 << QSize(400, 250);
        // Key names are case-sensitive, so Show_Time does not set the show time.
        QTest::newRow("other keys are ignored") << QByteArray(R"({"Show_Time":3,"colour":"red"})") << t << 0 << 0 << d;
        // The closing brace is missing, and the whole text is refused; the 5 already read is not
        // kept.
        QTest::newRow("not JSON") << QByteArray(R"({"show_time":5)") << t << 0 << 0 << d;
        QTest::newRow("root not an object") << QByteArray(R"([{"show_time":5}])") << t << 0 << 0 << d;
        QTest::newRow("the last of a repeated key") << QByteArray(R"({"position":1,"position":0})") << t << 0 << 0 << d;
    }

    void format()
    {
        QFETCH(QByteArray, format);
        // A new object per row, so the fields a format leaves out show the defaults and not values
        // from the row before.
        SysPopInfo info;
        info.applyFormat(format);
        QTEST(info.show_time, "showTime");
        QTEST(info.text_format, "textFormat");
        QTEST(info.position, "position");
        QTEST(QSize(info.width, info.height), "size");
    }
};

HALVI_TEST_MAIN(tst_SysPopInfo)
#include "tst_SysPopInfo.moc"
