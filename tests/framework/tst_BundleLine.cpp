#include "support/AppTestMain.h"

#include "framework/BundleLine.h"

// The bundle line's bound counts text units only: a caller whose bound is a buffer with its NUL passes one
// unit less and gets exactly what that buffer held.
class tst_BundleLine : public QObject
{
    Q_OBJECT

private slots:
    void cutToUnits_data()
    {
        QTest::addColumn<int>("maxUnits");
        QTest::addColumn<int>("expectedUnits");

        // "Guests may send at most 40 characters." is 38 units.
        QTest::newRow("room for more") << 200 << 38;
        QTest::newRow("exactly the line") << 38 << 38;
        QTest::newRow("one unit short") << 37 << 37;
        QTest::newRow("a 16-unit buffer with its NUL") << 15 << 15;
        QTest::newRow("one unit") << 1 << 1;
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("a negative bound") << -5 << 0;
    }

    void cutToUnits()
    {
        QFETCH(int, maxUnits);
        QFETCH(int, expectedUnits);

        const QString full = QStringLiteral("Guests may send at most 40 characters.");
        const QString line = bundleLineWithin("IDS_GUEST_CHATLEN", maxUnits, int32_t(40));
        QCOMPARE(line, full.left(expectedUnits));
    }

    // A value is only ever an argument: a conversion inside a name stays text.
    void aValueIsNeverAFormat()
    {
        const QString line = bundleLineWithin("IDS_WELCOME_ENTER_ROOM", 127, QStringLiteral("%s%d%n"));
        QCOMPARE(line, QStringLiteral("Welcome to %s%d%n."));
    }
};

HALVI_APP_TEST_MAIN(tst_BundleLine)
#include "tst_BundleLine.moc"
