/*
 * Checks, row by row, how a signed result code becomes the text shown for it. Each row names a key
 * of the string bundle and what must follow that string, and the test builds the expected text
 * from the same bundle, so rewording a string breaks nothing here. Codes without a string of their
 * own must give the undefined-error text with the code in hexadecimal; -15 stands apart with a
 * fixed text.
 */
#include "support/AppTestMain.h"

#include "framework/GetString.h"
#include "framework/gateResultText.h"

class tst_gateResultText : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("suffix");

        QTest::newRow("success") << 0 << "GATE_RES_SUCC"
                                 << "";
        QTest::newRow("time-out") << 0x1000002 << "TIME_OUT"
                                  << "";
        QTest::newRow("system error") << -1 << "GATE_RES_SYSTEM_ERROR"
                                      << "";
        QTest::newRow("first of the 0x4000001 run") << 0x4000001 << "GATE_RES_USER_REPAET"
                                                    << "";
        QTest::newRow("password needed") << 0x4000016 << "GATE_ERROR_ENTER_NEED_PASS_WORD"
                                         << "";
        QTest::newRow("last of the 0x4000001 run") << 0x4000019 << "GATE_ERROR_SET_PASS_WORD"
                                                   << "";
        // The codes are not contiguous: 0x400001a and 0x400001c have no string although their
        // neighbours do. The suffix is the code in lower-case hexadecimal, without "0x" and with
        // no separator before it.
        QTest::newRow("gap 0x400001a") << 0x400001a << "IDS_UNDEFINED_ERROR"
                                       << "400001a";
        QTest::newRow("too many members") << 0x400001b << "TOOMUCH_MEMBER"
                                          << "";
        QTest::newRow("gap 0x400001c") << 0x400001c << "IDS_UNDEFINED_ERROR"
                                       << "400001c";
        QTest::newRow("room does not exist") << 0x400001d << "IDS_ROOM_NOEXISTED"
                                             << "";
        QTest::newRow("past the run") << 0x4000021 << "IDS_UNDEFINED_ERROR"
                                      << "4000021";
        QTest::newRow("router") << 0x2000006 << "GATE_ROUTER_EXCEPTION"
                                << "";
        QTest::newRow("relogin") << 0x5000003 << "GATE_ERROR_USER_RELOGIN_FAILED"
                                 << "";
        // 0x80000001 doesn't fit a positive int and arrives as -2147483647, so the lookup has to
        // match negative values too.
        QTest::newRow("high bit, signed") << int(0x80000001u) << "GATE_RES_USER_NOT_EXIST"
                                          << "";
        QTest::newRow("high bit, last") << int(0x80000007u) << "GATE_RES_NODCENTER"
                                        << "";
        QTest::newRow("0x6050 run") << 0x60500002 << "GATE_RES_NO_GROUP_SERVER"
                                    << "";
        // In 32 bits -2 is 0xfffffffe; a signed conversion would print "-2" instead.
        QTest::newRow("undefined negative") << -2 << "IDS_UNDEFINED_ERROR"
                                            << "fffffffe";
    }

    void text()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, suffix);

        const QString expected = GetString(key);
        // Without this check a missing string could go unnoticed, as an empty expectation equals
        // an empty result.
        QVERIFY2(!expected.isEmpty(), qPrintable(key + QStringLiteral(" is missing from the string bundle")));
        QCOMPARE(gateResultText(code), expected + suffix);
    }

    // Unlike the undefined codes, -15 gives no bundle text, only the number with its "0x" prefix:
    // 2^32 - 15 is 0xfffffff1.
    void minusFifteen_isItsHexadecimalCode() { QCOMPARE(gateResultText(-15), QStringLiteral("0xfffffff1")); }
};

HALVI_APP_TEST_MAIN(tst_gateResultText)
#include "tst_gateResultText.moc"
