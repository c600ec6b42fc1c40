/*
 * Checks what a menu's exec() returns and which signals it sends for a given choice. A function
 * set with UIMenu::setPicker() stands in for the user: it receives the menu and the position and
 * returns an action. If that action counts, exec() returns it and triggered is sent; otherwise
 * exec() returns null and nothing is sent. The picker is shared by the menus of the whole program,
 * so it has to be reset between tests.
 */
#include "zelui/UIMenu.h"

#include "support/TestMain.h"

#include <QPointer>
#include <QSignalSpy>

class TestUIMenu : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pickerChoosesWithoutAModalLoop();
    void pickInASubmenuReachesEveryMenu();
    void noChoiceTriggersNothing();
    void onlyEnabledEntriesOfTheMenuCount_data();
    void onlyEnabledEntriesOfTheMenuCount();
    void slotMayDeleteTheMenu();
};

// Qt Test calls this after each test function and each data row. A picker left in place would
// still refer to local variables of a test that has ended.
void TestUIMenu::cleanup()
{
    UIMenu::setPicker({});
}

void TestUIMenu::pickerChoosesWithoutAModalLoop()
{
    UIMenu menu;
    QAction *first = menu.addAction(QStringLiteral("first"));
    QAction *second = menu.addAction(QStringLiteral("second"));
    QSignalSpy firstSpy(first, &QAction::triggered);
    QSignalSpy secondSpy(second, &QAction::triggered);
    QSignalSpy menuSpy(&menu, &QMenu::triggered);
    QSignalSpy shown(&menu, &QMenu::aboutToShow);

    QPoint askedAt;
    UIMenu::setPicker([&](UIMenu *m, const QPoint &pos) {
        askedAt = pos;
        return m->actions().at(1);
    });
    QCOMPARE(menu.exec(QPoint(120, 45)), second);
    QCOMPARE(askedAt, QPoint(120, 45));
    QCOMPARE(firstSpy.count(), 0);
    QCOMPARE(secondSpy.count(), 1);
    QCOMPARE(menuSpy.count(), 1);
    QCOMPARE(menuSpy.at(0).at(0).value<QAction *>(), second);
    // aboutToShow is sent even though the picker makes the choice, so code that fills a menu at
    // that moment still runs.
    QCOMPARE(shown.count(), 1);
}

void TestUIMenu::pickInASubmenuReachesEveryMenu()
{
    UIMenu menu;
    menu.addAction(QStringLiteral("top"));
    UIMenu *sub = new UIMenu(&menu);
    sub->setTitle(QStringLiteral("identity"));
    QAction *inner = sub->addAction(QStringLiteral("promote"));
    // Being a child object does not put the submenu into the menu; addMenu() does, and only then
    // can the outer menu pass on its choices.
    menu.addMenu(sub);
    QSignalSpy outerSpy(&menu, &QMenu::triggered);
    QSignalSpy innerSpy(sub, &QMenu::triggered);

    UIMenu::setPicker([inner](UIMenu *, const QPoint &) { return inner; });
    QCOMPARE(menu.exec(), inner);
    QCOMPARE(innerSpy.count(), 1);
    QCOMPARE(outerSpy.count(), 1);
}

void TestUIMenu::noChoiceTriggersNothing()
{
    UIMenu menu;
    QAction *entry = menu.addAction(QStringLiteral("entry"));
    QSignalSpy spy(entry, &QAction::triggered);
    UIMenu::setPicker([](UIMenu *, const QPoint &) { return nullptr; });
    // Null from the picker stands for a menu closed without a choice.
    QVERIFY(menu.exec(QPoint()) == nullptr);
    QCOMPARE(spy.count(), 0);
}

void TestUIMenu::onlyEnabledEntriesOfTheMenuCount_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("disabled entry") << QStringLiteral("disabled");
    QTest::newRow("separator") << QStringLiteral("separator");
    QTest::newRow("entry of another menu") << QStringLiteral("foreign");
    QTest::newRow("entry of a disabled submenu") << QStringLiteral("inDisabledSub");
    QTest::newRow("the submenu entry itself") << QStringLiteral("submenu");
}

void TestUIMenu::onlyEnabledEntriesOfTheMenuCount()
{
    QFETCH(QString, which);
    UIMenu menu;
    UIMenu other;
    QAction *disabled = menu.addAction(QStringLiteral("off"));
    disabled->setEnabled(false);
    QAction *separator = menu.addSeparator();
    // This entry is enabled and could be chosen, but only in the other menu, which is not the one
    // being run.
    QAction *foreign = other.addAction(QStringLiteral("elsewhere"));
    QMenu *sub = menu.addMenu(QStringLiteral("sub"));
    QAction *inDisabledSub = sub->addAction(QStringLiteral("inner"));
    // Disabling the submenu's entry leaves the inner action itself enabled, so exec() has to look
    // at the way down to an action and not just at the action.
    sub->menuAction()->setEnabled(false);

    QAction *pick = which == QLatin1String("disabled") ? disabled
        : which == QLatin1String("separator")          ? separator
        : which == QLatin1String("foreign")            ? foreign
        : which == QLatin1String("inDisabledSub")      ? inDisabledSub
                                                       : sub->menuAction();
    QSignalSpy spy(pick, &QAction::triggered);
    UIMenu::setPicker([pick](UIMenu *, const QPoint &) { return pick; });
    QVERIFY(menu.exec(QPoint()) == nullptr);
    QCOMPARE(spy.count(), 0);
}

void TestUIMenu::slotMayDeleteTheMenu()
{
    auto *menu = new UIMenu;
    QAction *entry = menu->addAction(QStringLiteral("close"));
    QPointer<UIMenu> guard(menu);
    // deleteLater() only posts the deletion, so the menu is still there when exec() finishes
    // sending signals and returns.
    connect(entry, &QAction::triggered, menu, [menu] { menu->deleteLater(); });
    UIMenu::setPicker([entry](UIMenu *, const QPoint &) { return entry; });
    QCOMPARE(menu->exec(QPoint()), entry);
    // No event loop is running here, so the posted deletion is carried out by hand; the guard then
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

HALVI_TEST_MAIN(TestUIMenu)
#include "tst_UIMenu.moc"
