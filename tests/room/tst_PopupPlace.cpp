// Where the room's pop-ups open by their buttons: on the side asked for, on the other where the screen ends
// first, and moved inside the screen where the window stands at its edge.
#include "support/TestMain.h"

#include "room/PopupPlace.h"

#include <QtTest>

namespace {

// Checks PopupPlace::besideButton as a plain calculation on rectangles, one table row per case,
// with no window shown. Each row gives the button, the pop-up's size, the wanted left edge, the
// preferred side and the screen, and the expected top-left corner follows from these by hand.
const QRect kScreen(0, 0, 1024, 768);
// A volume panel's size.
const QSize kPanel(40, 140);

} // namespace

class tst_PopupPlace : public QObject
{
    Q_OBJECT

private slots:
    void besideButton_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        // Above means the button's top less the height: 700 - 140 = 560.
        QTest::newRow("panel above") << QRect(100, 700, 76, 21) << kPanel << 118 << true << kScreen << QPoint(118, 560);
        QTest::newRow("panel past the left edge")
            << QRect(-30, 700, 76, 21) << kPanel << -12 << true << kScreen << QPoint(0, 560);
        // The left edge is held at 1024 - 40 = 984.
        QTest::newRow("panel past the right edge")
            << QRect(1000, 700, 45, 21) << kPanel << 1002 << true << kScreen << QPoint(984, 560);
        // 60 - 140 is off the screen, so the panel goes below, at 60 + 21 = 81.
        QTest::newRow("panel past the top: under its button")
            << QRect(100, 60, 76, 21) << kPanel << 118 << true << kScreen << QPoint(118, 81);
        QTest::newRow("menu under its button")
            << QRect(200, 300, 60, 21) << QSize(0, 50) << 200 << false << kScreen << QPoint(200, 321);
        // 761 + 50 passes 768, so 740 - 50 = 690.
        QTest::newRow("menu past the bottom: above")
            << QRect(200, 740, 60, 21) << QSize(0, 50) << 200 << false << kScreen << QPoint(200, 690);
        // Above would end at 900, so the panel is pushed up to 768 - 140 = 628.
        QTest::newRow("button below the screen")
            << QRect(300, 900, 60, 21) << kPanel << 310 << true << kScreen << QPoint(310, 628);
        QTest::newRow("second screen on the right")
            << QRect(1030, 700, 40, 21) << kPanel << 1030 << true << QRect(1024, 0, 1280, 1024) << QPoint(1030, 560);
        // When nothing fits, the top-left corner stays visible.
        QTest::newRow("larger than the screen")
            << QRect(100, 300, 60, 21) << QSize(2000, 1000) << 100 << true << kScreen << QPoint(0, 0);
    }

    void besideButton()
    {
        QFETCH(QRect, button);
        QFETCH(QSize, size);
        QFETCH(int, left);
        QFETCH(bool, above);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(PopupPlace::besideButton(button, size, left, above, screen), expected);
    }
};

HALVI_TEST_MAIN(tst_PopupPlace)
#include "tst_PopupPlace.moc"
