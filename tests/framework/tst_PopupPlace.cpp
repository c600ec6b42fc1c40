// Where the client's pop-ups open: menus and panels by their buttons, on the side asked for, on the other where
// the screen ends first, and moved inside the screen where the window stands at its edge; a message box over the
// middle of its window, inside the screen. Screens that do not start at 0,0 (a second screen below, left of or
// above the first) follow the same rule.
#include "support/TestMain.h"

#include "framework/PopupPlace.h"

#include <QtTest>

namespace {

const QRect kScreen(0, 0, 1024, 768);
// A volume panel's size.
const QSize kPanel(40, 140);
// The Source menu with all sound, a separator and one player, and the Check menu, as they show.
const QSize kSourceMenu(181, 52);
const QSize kCheckMenu(120, 48);
// A second screen below the first, one left of it, and one above it with a panel along its top.
const QRect kBelow(0, 768, 1366, 728);
const QRect kLeft(-1280, 0, 1280, 1024);
const QRect kAbove(200, -900, 1600, 870);
// A message box over the account dialog.
const QSize kBox(320, 174);
const QSize kDialog(564, 383);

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
        QTest::newRow("panel above") << QRect(100, 700, 76, 21) << kPanel << 118 << true << kScreen << QPoint(118, 560);
        QTest::newRow("panel past the left edge")
            << QRect(-30, 700, 76, 21) << kPanel << -12 << true << kScreen << QPoint(0, 560);
        QTest::newRow("panel past the right edge")
            << QRect(1000, 700, 45, 21) << kPanel << 1002 << true << kScreen << QPoint(984, 560);
        QTest::newRow("panel past the top: under its button")
            << QRect(100, 60, 76, 21) << kPanel << 118 << true << kScreen << QPoint(118, 81);
        QTest::newRow("menu under its button")
            << QRect(200, 300, 60, 21) << QSize(0, 50) << 200 << false << kScreen << QPoint(200, 321);
        QTest::newRow("menu past the bottom: above")
            << QRect(200, 740, 60, 21) << QSize(0, 50) << 200 << false << kScreen << QPoint(200, 690);
        QTest::newRow("button below the screen")
            << QRect(300, 900, 60, 21) << kPanel << 310 << true << kScreen << QPoint(310, 628);
        QTest::newRow("second screen on the right")
            << QRect(1030, 700, 40, 21) << kPanel << 1030 << true << QRect(1024, 0, 1280, 1024) << QPoint(1030, 560);
        QTest::newRow("larger than the screen")
            << QRect(100, 300, 60, 21) << QSize(2000, 1000) << 100 << true << kScreen << QPoint(0, 0);
        QTest::newRow("menu at the foot of a screen below: above")
            << QRect(400, 1470, 24, 24) << kSourceMenu << 400 << false << kBelow << QPoint(400, 1418);
        QTest::newRow("menu at the top of a screen below: under")
            << QRect(400, 780, 24, 24) << kSourceMenu << 400 << false << kBelow << QPoint(400, 804);
        QTest::newRow("menu mid-way down a screen below: under")
            << QRect(400, 1100, 24, 24) << kCheckMenu << 400 << false << kBelow << QPoint(400, 1124);
        QTest::newRow("menu at the right edge of a screen below")
            << QRect(1350, 1470, 16, 24) << kSourceMenu << 1350 << false << kBelow << QPoint(1185, 1418);
        QTest::newRow("menu at the left edge of a screen left of the first")
            << QRect(-1290, 1000, 24, 24) << kSourceMenu << -1290 << false << kLeft << QPoint(-1280, 948);
        QTest::newRow("menu at the right edge of a screen left of the first")
            << QRect(-20, 500, 24, 24) << kSourceMenu << -20 << false << kLeft << QPoint(-181, 524);
        QTest::newRow("menu at the foot of a screen above")
            << QRect(600, -60, 24, 24) << kSourceMenu << 600 << false << kAbove << QPoint(600, -112);
        QTest::newRow("panel at the top of a screen above: under its button")
            << QRect(600, -890, 24, 24) << kPanel << 600 << true << kAbove << QPoint(600, -866);
        QTest::newRow("menu taller than the space above and below: kept on the screen")
            << QRect(400, 1100, 24, 24) << QSize(181, 700) << 400 << false << kBelow << QPoint(400, 768);
        QTest::newRow("menu taller than the space above: under")
            << QRect(400, 800, 24, 24) << QSize(181, 300) << 400 << true << kBelow << QPoint(400, 824);
    }

    void overWindow_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("middle of the screen")
            << QRect(QPoint(401, 192), kDialog) << kBox << QRect(0, 0, 1366, 768) << QPoint(523, 297);
        QTest::newRow("window at the top-left corner")
            << QRect(QPoint(-300, -200), kDialog) << kBox << QRect(0, 0, 1366, 768) << QPoint(0, 0);
        QTest::newRow("window past the bottom-right corner")
            << QRect(QPoint(1200, 700), kDialog) << kBox << QRect(0, 0, 1366, 728) << QPoint(1046, 554);
        QTest::newRow("screen below the first")
            << QRect(QPoint(401, 960), kDialog) << kBox << kBelow << QPoint(523, 1065);
        QTest::newRow("foot of a screen below")
            << QRect(QPoint(401, 1300), kDialog) << kBox << kBelow << QPoint(523, 1322);
        QTest::newRow("screen left of the first")
            << QRect(QPoint(-900, 300), kDialog) << kBox << kLeft << QPoint(-777, 405);
        QTest::newRow("top of a screen above")
            << QRect(QPoint(700, -1100), kDialog) << kBox << kAbove << QPoint(822, -900);
        QTest::newRow("box larger than the screen")
            << QRect(QPoint(401, 192), kDialog) << QSize(2000, 1000) << QRect(0, 0, 1366, 768) << QPoint(0, 0);
    }

    void overWindow()
    {
        QFETCH(QRect, window);
        QFETCH(QSize, size);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(PopupPlace::overWindow(window, size, screen), expected);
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
