// Which screen a point or a window belongs to, and where a window goes when the screens change: screens that do
// not start at 0,0 (a second screen right of, below or left of the first) keep their origin; a window whose screen
// went or shrank comes back whole onto the nearest screen left, and a window that can still be dragged and closed
// stays where the user put it.
#include "support/TestMain.h"
#include "support/TwoScreens.h"

#include "zelui/ScreenLookup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace {

const QRect kScreen(0, 0, 1024, 768);
// A second screen right of the first, one below it and one left of it.
const QRect kRight(1024, 0, 1024, 768);
const QRect kBelow(0, 768, 1366, 728);
const QRect kLeft(-1280, 0, 1280, 1024);
// The right screen after it shrank to 800 x 600.
const QRect kRightShrunk(1024, 0, 800, 600);
// A small laptop's screen, and a 960 x 700 screen less a task bar of 26 pixels at its bottom.
const QRect kLaptop(0, 0, 1024, 600);
const QRect kAboveTaskBar(0, 0, 960, 674);
// The main window, and a message box.
const QSize kMain(1024, 768);
const QSize kBox(322, 178);

using Areas = QVector<QRect>;

} // namespace

class tst_ScreenLookup : public QObject
{
    Q_OBJECT

private slots:
    // The screen a point is on: the one holding it, else the nearest, so that a window half off every screen still
    // belongs to the screen it stands by rather than to the primary one.
    void nearest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the first") << QPoint(500, 400) << 0;
        QTest::newRow("on the screen below") << QPoint(500, 1000) << 1;
        QTest::newRow("on the screen left of the first") << QPoint(-5, 500) << 2;
        QTest::newRow("first pixel of the screen below") << QPoint(0, 768) << 1;
        QTest::newRow("last pixel of the first") << QPoint(1023, 767) << 0;
        QTest::newRow("on the screen below, past the first's width") << QPoint(1300, 1200) << 1;
        QTest::newRow("right of the first, above the screen below's extra width") << QPoint(1200, 700) << 1;
        QTest::newRow("right of the first") << QPoint(1500, 100) << 0;
        QTest::newRow("above every screen") << QPoint(-400, -50) << 2;
        QTest::newRow("below every screen") << QPoint(100, 5000) << 1;
    }

    void nearest()
    {
        QFETCH(QPoint, point);
        QFETCH(int, expected);
        QCOMPARE(ScreenLookup::nearest(point, { kScreen, kBelow, kLeft }), expected);
        QCOMPARE(ScreenLookup::nearest(point, {}), -1);
    }

    // In the middle of the area, from the area's own origin; a window larger than the area keeps its title bar
    // with its buttons on it, whatever of the rest runs past the area's bottom or left edge.
    void centred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("first screen") << kBox << kScreen << QPoint(351, 295);
        QTest::newRow("screen right of the first") << kBox << kRight << QPoint(1375, 295);
        QTest::newRow("screen below the first") << kBox << kBelow << QPoint(522, 1043);
        QTest::newRow("screen left of the first") << kBox << kLeft << QPoint(-801, 423);
        QTest::newRow("larger than the screen: the title bar's right end on it")
            << QSize(1200, 800) << kRight << QPoint(848, 0);
        QTest::newRow("taller than a laptop's screen: its top on the screen's")
            << QSize(960, 700) << kLaptop << QPoint(32, 0);
        QTest::newRow("taller than the area above a task bar") << QSize(960, 700) << kAboveTaskBar << QPoint(0, 0);
        QTest::newRow("taller than the screen below the first") << QSize(960, 800) << kBelow << QPoint(203, 768);
        QTest::newRow("wider than the screen left of the first") << QSize(1400, 500) << kLeft << QPoint(-1400, 262);
    }

    void centred()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(ScreenLookup::centred(size, area), expected);
    }

    // Where a window's frame goes once the screens changed to the areas.
    void keptOn_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("on the screen left: stays")
            << QRect(QPoint(100, 50), kBox) << Areas { kScreen } << QPoint(100, 50);
        QTest::newRow("wholly on the screen that went: onto the first, by its edge")
            << QRect(QPoint(1300, 200), kBox) << Areas { kScreen } << QPoint(702, 200);
        QTest::newRow("a sliver left on the first: whole again")
            << QRect(QPoint(960, 0), kMain) << Areas { kScreen } << QPoint(0, 0);
        QTest::newRow("straddling two screens that both stay: stays")
            << QRect(QPoint(900, 100), kBox) << Areas { kScreen, kRight } << QPoint(900, 100);
        QTest::newRow("its screen shrank: inside what is left of it")
            << QRect(QPoint(1500, 500), kBox) << Areas { kScreen, kRightShrunk } << QPoint(1500, 422);
        QTest::newRow("its screen shrank under its close button")
            << QRect(QPoint(1600, 100), kBox) << Areas { kScreen, kRightShrunk } << QPoint(1502, 100);
        QTest::newRow("the left screen went: onto the first")
            << QRect(QPoint(-700, 300), kBox) << Areas { kScreen } << QPoint(0, 300);
        QTest::newRow("left of the first, the left screen still there: stays")
            << QRect(QPoint(-700, 300), kBox) << Areas { kLeft, kScreen } << QPoint(-700, 300);
        QTest::newRow("title above every screen: down onto it")
            << QRect(QPoint(200, -40), kBox) << Areas { kScreen } << QPoint(200, 0);
        QTest::newRow("larger than its shrunk screen: whole onto the screen that holds it")
            << QRect(QPoint(1024, 0), QSize(960, 700)) << Areas { kScreen, kRightShrunk } << QPoint(64, 0);
        QTest::newRow("larger than its screen, held by the one below")
            << QRect(QPoint(1100, 100), QSize(1300, 700)) << Areas { kScreen, kBelow, kRightShrunk } << QPoint(66, 768);
        QTest::newRow("taller than a laptop's screen, its title bar above it: down onto it")
            << QRect(QPoint(32, -50), QSize(960, 700)) << Areas { kLaptop } << QPoint(32, 0);
        QTest::newRow("larger than every screen: the title bar's right end on the nearest")
            << QRect(QPoint(1100, 50), QSize(1200, 800)) << Areas { kScreen } << QPoint(-176, 0);
        // While the monitors are rearranged the window system may give a screen an empty area for a moment.
        QTest::newRow("an empty area is no screen: stays")
            << QRect(QPoint(100, 50), kBox) << Areas { QRect(0, 0, 0, 0) } << QPoint(100, 50);
        QTest::newRow("no screen at all: stays") << QRect(QPoint(1300, 200), kBox) << Areas {} << QPoint(1300, 200);
    }

    void keptOn()
    {
        QFETCH(QRect, frame);
        QFETCH(Areas, areas);
        QFETCH(QPoint, expected);
        QCOMPARE(ScreenLookup::keptOn(frame, areas), expected);
    }

    // Whether a window's title bar, the band of its top rows, lies whole on the screens' areas.
    void titleShown_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<bool>("expected");
        QTest::newRow("the whole window on the screen") << QRect(QPoint(100, 50), kBox) << Areas { kScreen } << true;
        QTest::newRow("its bottom past a laptop's screen")
            << QRect(QPoint(32, 0), QSize(960, 700)) << Areas { kLaptop } << true;
        QTest::newRow("centred on a laptop's screen: the title bar above it")
            << QRect(QPoint(32, -50), QSize(960, 700)) << Areas { kLaptop } << false;
        QTest::newRow("centred above a task bar: 13 rows above the screen")
            << QRect(QPoint(0, -13), QSize(960, 700)) << Areas { kAboveTaskBar } << false;
        QTest::newRow("across two screens side by side")
            << QRect(QPoint(900, 0), QSize(400, 300)) << Areas { kScreen, kRight } << true;
        // A maximised window the first monitor, shrunk, no longer holds: its buttons in the gap before the second.
        QTest::newRow("its buttons in the gap between two screens")
            << QRect(QPoint(0, 0), QSize(960, 700)) << Areas { QRect(0, 0, 800, 600), kRight } << false;
        QTest::newRow("past the right of every screen")
            << QRect(QPoint(1600, 100), kBox) << Areas { kScreen, kRightShrunk } << false;
        QTest::newRow("an empty area is no screen") << QRect(QPoint(0, 0), kBox) << Areas { QRect() } << false;
    }

    void titleShown()
    {
        QFETCH(QRect, frame);
        QFETCH(Areas, areas);
        QFETCH(bool, expected);
        QCOMPARE(ScreenLookup::titleShown(frame, 46, areas), expected);
    }

    // The screen of a widget is the one under its middle; without a widget, the primary one.
    void screenOfAWidget()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setGeometry(area.left() + 10, area.top() + 10, 200, 100);
        QCOMPARE(ScreenLookup::areaOf(&window), area);
        QCOMPARE(ScreenLookup::screenOf(nullptr), QGuiApplication::primaryScreen());
        QCOMPARE(ScreenLookup::areaOf(nullptr), area);
        // A window off the screen's side belongs to the screen nearest to it.
        window.move(area.right() + 500, area.top() + 10);
        QCOMPARE(ScreenLookup::areaOf(&window), area);
    }

    // On two monitors side by side, a widget and a point belong to the screen they stand on or by, with its origin,
    // not to the primary one. Run on an X server of two monitors (see the tests' CMakeLists); skipped on one.
    void onTwoScreens()
    {
        HALVI_NEED_TWO_SCREENS();
        const QList<QScreen *> screens = QGuiApplication::screens();
        QScreen *second = screens.at(1);
        const QRect area = second->availableGeometry();
        QVERIFY2(area.left() > 0, "the second screen does not stand right of the first");
        QWidget window;
        window.setGeometry(QRect(area.topLeft() + QPoint(300, 200), QSize(200, 100)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(ScreenLookup::screenOf(&window), second);
        QCOMPARE(ScreenLookup::areaOf(&window), area);
        QCOMPARE(ScreenLookup::areaAt(area.bottomRight() - QPoint(5, 5)), area);
        // Just past that screen's far corner, off every screen: still that screen.
        QCOMPARE(ScreenLookup::areaAt(area.bottomRight() + QPoint(40, 40)), area);
        QCOMPARE(ScreenLookup::areas(), QVector<QRect>({ screens.at(0)->availableGeometry(), area }));
    }
};

HALVI_TEST_MAIN(tst_ScreenLookup)
#include "tst_ScreenLookup.moc"
