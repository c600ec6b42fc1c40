/*
 * Checks that a menu action hands back its command number and its two 64-bit values, both through
 * its own getters and through the properties "menu.id", "lparam" and "rparam" that the getters
 * read. The last test runs a menu with a picker function in place of a user and reads the command
 * off the action that exec() returns. The picker is static, shared by all menus, so it is cleared
 * after each test.
 */
#include "framework/ZelAction.h"
#include "zelui/UIMenu.h"

#include "support/TestMain.h"

#include <limits>

class TestZelAction : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void carriesItsValuesAsProperties_data();
    void carriesItsValuesAsProperties();
    void missingPropertiesReadAsZero();
    void chosenEntryOfAMenuGivesItsCommand();
};

// Qt Test runs this after every test and every data row, so a picker set in one test can't answer
// a menu in another.
void TestZelAction::cleanup()
{
    UIMenu::setPicker({});
}

void TestZelAction::carriesItsValuesAsProperties_data()
{
    QTest::addColumn<uint>("menuId");
    QTest::addColumn<qulonglong>("lparam");
    QTest::addColumn<qulonglong>("rparam");
    // 4000000001 is above the largest signed 32-bit number, 2147483647, so a value that passes
    // through an int on its way would come back changed.
    QTest::newRow("enter room") << 1007u << qulonglong(4000000001ULL) << qulonglong(0);
    QTest::newRow("divert") << 1021u << qulonglong(77) << qulonglong(0x1234567890ABCDEFULL);
    QTest::newRow("largest") << std::numeric_limits<uint>::max() << std::numeric_limits<qulonglong>::max()
                             << std::numeric_limits<qulonglong>::max();
}

void TestZelAction::carriesItsValuesAsProperties()
{
    QFETCH(uint, menuId);
    QFETCH(qulonglong, lparam);
    QFETCH(qulonglong, rparam);
    ZelAction action(menuId, lparam, rparam, QStringLiteral("entry"));
    QCOMPARE(action.text(), QStringLiteral("entry"));
    QCOMPARE(action.menuId(), menuId);
    QCOMPARE(action.lparam(), lparam);
    QCOMPARE(action.rparam(), rparam);
    // Code that only knows a QAction reads the same values by property name.
    const QAction &plain = action;
    QCOMPARE(plain.property("menu.id").toUInt(), menuId);
    QCOMPARE(plain.property("lparam").toULongLong(), lparam);
    QCOMPARE(plain.property("rparam").toULongLong(), rparam);
}

void TestZelAction::missingPropertiesReadAsZero()
{
    ZelAction action(5, 6, 7, QString());
    // Setting an invalid QVariant removes a dynamic property. The action starts with 5, 6 and 7,
    // so the zeros below can't be left over from the constructor.
    action.setProperty("menu.id", QVariant());
    action.setProperty("lparam", QVariant());
    action.setProperty("rparam", QVariant());
    QCOMPARE(action.menuId(), 0u);
    QCOMPARE(action.lparam(), 0ull);
    QCOMPARE(action.rparam(), 0ull);
}

void TestZelAction::chosenEntryOfAMenuGivesItsCommand()
{
    UIMenu menu;
    menu.addAction(new ZelAction(100, 0, 0, QStringLiteral("check"), &menu));
    menu.addAction(new ZelAction(1022, 42, 9001, QStringLiteral("allow speak"), &menu));

    // Picks the second entry, so a menu that simply returned its first one would fail. Both
    // returns need the same type for the lambda, hence the cast of the null pointer.
    UIMenu::setPicker([](UIMenu *m, const QPoint &) {
        for (QAction *a : m->actions()) {
            if (a->property("menu.id").toUInt() == 1022)
                return a;
        }
        return static_cast<QAction *>(nullptr);
    });
    auto *chosen = qobject_cast<ZelAction *>(menu.exec(QPoint()));
    QVERIFY(chosen);
    QCOMPARE(chosen->menuId(), 1022u);
    QCOMPARE(chosen->lparam(), 42ull);
    QCOMPARE(chosen->rparam(), 9001ull);
}

HALVI_TEST_MAIN(TestZelAction)
#include "tst_ZelAction.moc"
