#include "zelui/MaskWidget.h"

#include "support/TestMain.h"

#include <QHBoxLayout>

class TestMaskWidget : public QObject
{
    Q_OBJECT

private slots:
    void floatsOverTheLeftEdgeAndFollowsTheSize();
    void outerWindowCanBeAnotherWidget();
    void outerWindowAroundTheParentIsCoveredWhereShown();
    void parentLaidOutAfterFloatingIsFollowed();
    void dockedItNoLongerFollows();
};

void TestMaskWidget::floatsOverTheLeftEdgeAndFollowsTheSize()
{
    QWidget room;
    room.resize(800, 600);
    auto *layout = new QHBoxLayout(&room);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new MaskWidget(&room);
    panel->setFixedWidth(260);
    auto *rest = new QWidget(&room);
    layout->addWidget(panel);
    layout->addWidget(rest);
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));

    QCOMPARE(panel->outerWnd(), &room);
    layout->removeWidget(panel);
    panel->floatWnd(true);
    QVERIFY(panel->isFloating());
    QCOMPARE(panel->geometry(), QRect(0, 0, 260, 600));
    room.resize(900, 700);
    QCOMPARE(panel->geometry(), QRect(0, 0, 260, 700));
    // It lies above the other children.
    QCOMPARE(room.childAt(10, 10), panel);
}

void TestMaskWidget::outerWindowCanBeAnotherWidget()
{
    QWidget root;
    root.resize(600, 400);
    auto *view = new QWidget(&root);
    view->setGeometry(50, 40, 300, 200);
    auto *panel = new MaskWidget(&root);
    panel->resize(100, 10);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    panel->setOuterWnd(view);
    QCOMPARE(panel->outerWnd(), view);
    panel->floatWnd(true);
    QCOMPARE(panel->geometry(), QRect(50, 40, 100, 200));
    view->setGeometry(60, 45, 300, 250);
    QCOMPARE(panel->geometry(), QRect(60, 45, 100, 250));
}

// The main window around the room view: the panel floats in the room view over the main window's left edge,
// from the room view's top to its bottom, and follows the main window's size.
void TestMaskWidget::outerWindowAroundTheParentIsCoveredWhereShown()
{
    QWidget main;
    main.resize(800, 600);
    auto *room = new QWidget(&main);
    room->setGeometry(1, 90, 798, 509);
    auto *panel = new MaskWidget(room);
    panel->resize(260, 10);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    panel->setOuterWnd(&main);
    panel->floatWnd(true);
    QCOMPARE(panel->geometry(), QRect(0, 0, 260, 509));
    main.resize(900, 500);
    QCOMPARE(panel->geometry(), QRect(0, 0, 260, 410));
}

// Floated while its parent is still hidden and not laid out (a widget's first size), the panel takes the parent's
// size once the parent gets it, though the outer window keeps its own.
void TestMaskWidget::parentLaidOutAfterFloatingIsFollowed()
{
    QWidget main;
    main.resize(800, 600);
    auto *room = new QWidget(&main);
    room->hide();
    auto *panel = new MaskWidget(room);
    panel->resize(260, 10);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    panel->setOuterWnd(&main);
    panel->floatWnd(true);
    room->setGeometry(0, 40, 800, 520);
    room->show();
    QTRY_COMPARE(panel->geometry(), QRect(0, 0, 260, 520));
}

void TestMaskWidget::dockedItNoLongerFollows()
{
    QWidget room;
    room.resize(400, 300);
    auto *panel = new MaskWidget(&room);
    panel->resize(100, 50);
    panel->floatWnd(true);
    QCOMPARE(panel->height(), 300);
    panel->floatWnd(false);
    QVERIFY(!panel->isFloating());
    room.resize(500, 500);
    QCOMPARE(panel->height(), 300);
}

HALVI_TEST_MAIN(TestMaskWidget)
#include "tst_MaskWidget.moc"
