/*
 * Drives an ExpandBtn with mouse events made by the test and checks its hover state, its clicked
 * signal, its fill colours and the arrow it paints. The button is never shown: events are sent
 * straight to it and grab() renders it into a picture. Each test with a widget makes it 10 by 100
 * pixels, and the mouse points and sampled pixels depend on that size.
 */
#include "framework/ExpandBtn.h"

#include "support/TestMain.h"

#include <QPixmap>
#include <QSignalSpy>

class TestExpandBtn : public QObject
{
    Q_OBJECT

private slots:
    void statesFollowTheMouse();
    void releaseOutsideEmitsNothing();
    void fillColours_data();
    void fillColours();
    void drawsThePictureOfItsFlag();
};

void TestExpandBtn::statesFollowTheMouse()
{
    ExpandBtn button;
    button.resize(10, 100);
    QCOMPARE(button.hoverState(), 0);
    QVERIFY(!button.isExpanded());
    QVERIFY(!button.isPressed());

    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the state can be checked without running an event
    // loop.
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(button.hoverState(), 1);

    QSignalSpy clicked(&button, &ExpandBtn::clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
    QCOMPARE(button.hoverState(), 2);
    QVERIFY(button.isPressed());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
    // A release goes back to 0, not to 1, although the pointer is still over the button; it takes
    // another enter event to hover again.
    QCOMPARE(button.hoverState(), 0);
    QVERIFY(!button.isPressed());
    QCOMPARE(clicked.count(), 1);

    QApplication::sendEvent(&button, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.hoverState(), 0);
}

void TestExpandBtn::releaseOutsideEmitsNothing()
{
    ExpandBtn button;
    button.resize(10, 100);
    QSignalSpy clicked(&button, &ExpandBtn::clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
    // The button is 10 wide, so x = 15 lies beyond its right edge.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 50));
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
    // Rows run from 0 to 99, so y = 100 is the first point below the button and already counts as
    // outside.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!button.isPressed());
}

void TestExpandBtn::fillColours_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QColor>("colour");
    // The fourth number is the alpha: 102 of 255 is 40 per cent, 153 is 60, 51 is 20 and 255 is
    // opaque.
    QTest::newRow("normal") << 0 << false << QColor(255, 255, 255, 102);
    QTest::newRow("hover") << 1 << false << QColor(255, 255, 255, 153);
    QTest::newRow("pressed") << 2 << false << QColor(178, 178, 178, 102);
    QTest::newRow("state 3") << 3 << false << QColor(178, 178, 178, 51);
    QTest::newRow("expanded normal") << 0 << true << QColor(72, 69, 69, 102);
    QTest::newRow("expanded hover") << 1 << true << QColor(92, 92, 92, 255);
    QTest::newRow("expanded pressed") << 2 << true << QColor(54, 51, 51, 255);
    QTest::newRow("expanded state 3") << 3 << true << QColor(72, 69, 69, 51);
}

void TestExpandBtn::fillColours()
{
    QFETCH(int, state);
    QFETCH(bool, expanded);
    QFETCH(QColor, colour);
    QCOMPARE(ExpandBtn::fillColour(state, expanded), colour);
}

void TestExpandBtn::drawsThePictureOfItsFlag()
{
    ExpandBtn button;
    // Stops here when the pictures are not built into the test program, instead of at a less
    // telling pixel comparison below.
    QVERIFY(!QPixmap(QStringLiteral(":/client/collpase_normal.png")).isNull());
    QVERIFY(!QPixmap(QStringLiteral(":/client/expandtip_normal.png")).isNull());
    button.resize(10, 100);
    button.setExpanded(true);
    const QImage collapse = button.grab().toImage();
    button.setExpanded(false);
    const QImage expand = button.grab().toImage();
    // The collapse arrow points left and the expand arrow right: three rows below the middle, only the
    // tip's column of each arrow is drawn.
    QVERIFY(collapse.pixel(6, 53) != collapse.pixel(3, 53));
    QVERIFY(expand.pixel(3, 53) != expand.pixel(6, 53));
    // The inequalities hold for either arrow, so these two lines tell the direction. Columns 1 and
    // 8 serve as background: the collapse picture must show it at column 3 and the expand picture
    // at column 6, which fails if the two are swapped.
    QCOMPARE(collapse.pixel(3, 53), collapse.pixel(1, 53));
    QCOMPARE(expand.pixel(6, 53), expand.pixel(8, 53));
}

HALVI_TEST_MAIN(TestExpandBtn)
#include "tst_ExpandBtn.moc"
