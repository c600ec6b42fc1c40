/*
 * Runs one command line per row through a fresh CGlobalHelper and compares a single parsed setting
 * with the text expected for it. A row names its setting by a string key, and parse() turns the
 * settings into text under such keys, so numbers, strings and flags share one table. A second test
 * follows the log folder from its default to the one given by logdir. Each row builds its own
 * helper, so nothing carries over between rows.
 */
#include "gameshow/CGlobalHelper.h"

#include <QtTest>

class tst_CGlobalHelper : public QObject
{
    Q_OBJECT

private slots:
    // The first argument in each row is the program's path. A number that is malformed or does not
    // fit its field is expected as 0, not clipped or cut at the first bad character.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const QString program = QStringLiteral("/opt/app/HalviLive");
        QTest::newRow("user id") << QStringList { program, "userid=42" } << "userId"
                                 << "42";
        // 12x must give 0 and not 12: digits followed by anything else do not count as a number.
        QTest::newRow("letters after digits") << QStringList { program, "userid=12x" } << "userId"
                                              << "0";
        // One more than 65535 would already be too much for a port; cut to 16 bits, 70000 would
        // wrongly come out as 4464.
        QTest::newRow("port out of range") << QStringList { program, "videoport=70000" } << "videoPort"
                                           << "0";
        QTest::newRow("port") << QStringList { program, "videoport=65535" } << "videoPort"
                              << "65535";
        QTest::newRow("negative zone") << QStringList { program, "zid=-1" } << "zoneId"
                                       << "0";
        // A leading sign is refused even when the value behind it would fit.
        QTest::newRow("plus sign") << QStringList { program, "zid=+5" } << "zoneId"
                                   << "0";
        QTest::newRow("zone above 32 bits") << QStringList { program, "zid=4294967296" } << "zoneId"
                                            << "0";
        QTest::newRow("empty number") << QStringList { program, "gid=" } << "groupId"
                                      << "0";
        // This is 2^64 - 1, which would be lost on the way through a signed 64-bit number or a
        // double.
        QTest::newRow("64-bit group") << QStringList { program, "gid=18446744073709551615" } << "groupId"
                                      << "18446744073709551615";
        // The later hwnd replaces the earlier one, also with another argument between them.
        QTest::newRow("last one counts") << QStringList { program, "hwnd=1", "uname=a", "hwnd=2" } << "clientWindow"
                                         << "2";
        // useridkem begins with userid, so matching without the equals sign would put 5 into the
        // wrong field; this row and the next check both fields.
        QTest::newRow("second user only") << QStringList { program, "useridkem=5" } << "userId"
                                          << "0";
        QTest::newRow("second user") << QStringList { program, "useridkem=5" } << "secondUserId"
                                     << "5";
        QTest::newRow("other case ignored") << QStringList { program, "HWND=5" } << "clientWindow"
                                            << "0";
        QTest::newRow("flash parent") << QStringList { program, "flashparentwnd=77" } << "flashParentWindow"
                                      << "77";
        // Only the first equals sign separates name and value; the one at the end belongs to the
        // text.
        QTest::newRow("text as given") << QStringList { program, "gname=a \"b\" <c>=" } << "groupName"
                                       << "a \"b\" <c>=";
        QTest::newRow("empty text") << QStringList { program, "uname=" } << "userName"
                                    << "";
        QTest::newRow("log folder") << QStringList { program, "logdir=/tmp/x y" } << "logDir"
                                    << "/tmp/x y";
        QTest::newRow("start number") << QStringList { program, "flashid=3" } << "startNumber"
                                      << "3";
        QTest::newRow("window mode") << QStringList { program, "-window" } << "windowMode"
                                     << "1";
        QTest::newRow("window mode by prefix") << QStringList { program, "-windowed" } << "windowMode"
                                               << "1";
        QTest::newRow("no window mode") << QStringList { program, "window" } << "windowMode"
                                        << "0";
        QTest::newRow("test flag") << QStringList { program, "testflash=1" } << "testFlag"
                                   << "1";
        QTest::newRow("server") << QStringList { program, "sid=9" } << "serverId"
                                << "9";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, field);
        QFETCH(QString, value);
        CGlobalHelper helper;
        helper.prase_cmdline(arguments);
        const QHash<QString, QString> fields {
            { "clientWindow", QString::number(helper.clientWindow) },
            { "flashParentWindow", QString::number(helper.flashParentWindow) },
            { "userId", QString::number(helper.userId) },
            { "secondUserId", QString::number(helper.secondUserId) },
            { "zoneId", QString::number(helper.zoneId) },
            { "groupId", QString::number(helper.groupId) },
            { "serverId", QString::number(helper.serverId) },
            { "userName", helper.userName },
            { "groupName", helper.groupName },
            { "logDir", helper.logDir },
            { "testFlag", QString::number(helper.testFlag) },
            { "videoPort", QString::number(helper.videoPort) },
            { "startNumber", QString::number(helper.startNumber) },
            { "windowMode", QString::number(helper.windowMode) },
        };
        // value() gives an empty string for an unknown key, which would pass as the expected
        // result of the empty text row.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), value);
    }

    void logFolder()
    {
        CGlobalHelper helper;
        QCOMPARE(helper.logFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/Log"));
        // The first entry takes the place of the program's path. The folder given is then returned
        // as it stands, with no Log added.
        helper.prase_cmdline({ QStringLiteral("p"), QStringLiteral("logdir=/var/tmp/logs") });
        QCOMPARE(helper.logFolder(), QStringLiteral("/var/tmp/logs"));
    }
};

QTEST_GUILESS_MAIN(tst_CGlobalHelper)

#include "tst_CGlobalHelper.moc"
