#include "support/TestMain.h"

#include "app/LauncherRestart.h"

class tst_LauncherRestart : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<bool>("relogin");
        QTest::addColumn<bool>("neverStart");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("expected");
        const QStringList saved { "entranceApp", "url=zelaudio://action=EnterZone a b" };
        QTest::newRow("normal quit") << false << false << true << (saved + QStringList { "-cause=1" });
        QTest::newRow("change of user") << true << false << true
                                        << (saved + QStringList { "-cause=0", "-restartswitchuser" });
        QTest::newRow("change of user wins over a refused start")
            << true << true << true << (saved + QStringList { "-cause=0", "-restartswitchuser" });
        QTest::newRow("refused start") << false << true << false << QStringList {};
    }

    void arguments()
    {
        QFETCH(bool, relogin);
        QFETCH(bool, neverStart);
        QFETCH(bool, started);
        QFETCH(QStringList, expected);
        const QStringList saved { "entranceApp", "url=zelaudio://action=EnterZone a b" };
        const auto restart = LauncherRestart::arguments(relogin, neverStart, saved);
        QCOMPARE(restart.has_value(), started);
        if (restart)
            QCOMPARE(*restart, expected);
    }
};

HALVI_TEST_MAIN(tst_LauncherRestart)
#include "tst_LauncherRestart.moc"
