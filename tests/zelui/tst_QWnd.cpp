#include "zelui/QWnd.h"
#include "zelui/ScreenChanges.h"
#include "zelui/ScreenLookup.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include "support/TestMain.h"
#include "support/TwoScreens.h"
#include "support/WindowShot.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using halvi::test::TwoScreens;

namespace {

// A window that records what the base hands to its virtual operations.
class RecordingWnd : public QWnd
{
public:
    using QWnd::QWnd;
    void display_change(uint depth, uint size) override
    {
        ++changes;
        lastDepth = depth;
        lastSize = size;
    }
    int changes = 0;
    uint lastDepth = 0;
    uint lastSize = 0;
};

QPushButton *titleButton(QWnd &wnd, const char *name)
{
    return wnd.getTitleWidget()->findChild<QPushButton *>(QLatin1String(name));
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// A window with a title bar's buttons and that minimum size, placed as the client centres a window on the primary
// screen's area (one wider than the area with its right end on the area's right edge), not yet shown.
std::unique_ptr<QWnd> centredWindow(const QSize &least)
{
    auto wnd = std::make_unique<QWnd>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    wnd->build();
    wnd->setMinimumSize(least);
    wnd->setGeometry(QRect(ScreenLookup::centred(least, QGuiApplication::primaryScreen()->availableGeometry()), least));
    return wnd;
}

} // namespace

class TestQWnd : public QObject
{
    Q_OBJECT

private slots:
    void buildMakesTheTitleBarOfTheFlags_data();
    void buildMakesTheTitleBarOfTheFlags();
    void captionAndIcon();
    void aLargePictureBecomesAnIconsSize_data();
    void aLargePictureBecomesAnIconsSize();
    void titlePropertiesPlaceTheCaption();
    void ncMarginSetsTheTitleBand();
    void draggingTheTitleMovesTheWindow();
    void pressBelowTheTitleDoesNotDrag();
    void closeButtonCloses();
    void initQssAppliesTheFile();
    void followsTheThemesSkin();
    void titleTextStandsOutInEverySkin_data();
    void titleTextStandsOutInEverySkin();
    void baseOperations();
    void aWindowOffTheScreensComesBackWhenTheyChange();
    void aWindowOpensWithItsTitleBarOnTheScreen_data();
    void aWindowOpensWithItsTitleBarOnTheScreen();
    void aRestoredWindowComesBackOntoTheScreens_data();
    void aRestoredWindowComesBackOntoTheScreens();
    void maximiseOnlyWhereTheTitleBarStaysOnTheScreen_data();
    void maximiseOnlyWhereTheTitleBarStaysOnTheScreen();
    void aWindowTheManagerPlacesOffTheScreenComesBack();
    void aWindowMaximisedPastTheScreenIsRestored();
    void keptOnTheScreensLeft_data();
    void keptOnTheScreensLeft();
    void aMonitorPluggedInOnTheLeft();
    void aMaximisedWindowRestoredAfterItsMonitorWent();
    void aMaximisedWindowOnAMonitorThatShrinksBelowIt();
    void cleanup();

private:
    // Whether the case changed the monitors, which cleanup puts back.
    bool m_monitorsChanged = false;
};

void TestQWnd::buildMakesTheTitleBarOfTheFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("minimise");
    QTest::addColumn<bool>("maximise");
    QTest::newRow("dialog 0x2800") << 0x2800 << false << false;
    QTest::newRow("with minimise 0x6800") << 0x6800 << true << false;
    QTest::newRow("main window 0xe800") << 0xe800 << true << true;
    QTest::newRow("tool 0x280b") << 0x280b << false << false;
}

void TestQWnd::buildMakesTheTitleBarOfTheFlags()
{
    QFETCH(int, flags);
    QFETCH(bool, minimise);
    QFETCH(bool, maximise);
    QWnd wnd(nullptr);
    QVERIFY(wnd.getTitleWidget() == nullptr);
    wnd.setWindowFlags(Qt::WindowFlags(flags));
    wnd.build();
    QVERIFY(wnd.getTitleWidget());
    // The window type bits are Qt's; the hints are the ones asked for.
    QCOMPARE(int(wnd.windowFlags() & ~Qt::WindowType_Mask), flags & ~int(Qt::WindowType_Mask));
    QCOMPARE(!titleButton(wnd, "title.min")->isHidden(), minimise);
    QCOMPARE(!titleButton(wnd, "title.max")->isHidden(), maximise);
    QVERIFY(!titleButton(wnd, "title.close")->isHidden());

    // Building again keeps one title bar.
    QWidget *title = wnd.getTitleWidget();
    wnd.build();
    QCOMPARE(wnd.getTitleWidget(), title);
    QCOMPARE(wnd.findChildren<QPushButton *>(QStringLiteral("title.close")).size(), 1);
}

void TestQWnd::captionAndIcon()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.setCapital(QStringLiteral("before build"));
    wnd.build();
    wnd.resize(400, 300);
    auto *caption = wnd.getTitleWidget()->findChild<QLabel *>(QStringLiteral("title.caption"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("before build"));
    wnd.setCapital(QStringLiteral("<b>Hall</b>"));
    QCOMPARE(wnd.capital(), QStringLiteral("<b>Hall</b>"));
    QCOMPARE(caption->text(), QStringLiteral("<b>Hall</b>"));
    QCOMPARE(caption->textFormat(), Qt::PlainText);

    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    wnd.setWindowIconPt(QPoint(10, 3));
    wnd.setWindowIcon(icon);
    auto *iconLabel = wnd.getTitleWidget()->findChild<QLabel *>(QStringLiteral("title.icon"));
    QVERIFY(iconLabel);
    QCOMPARE(iconLabel->geometry(), QRect(10, 3, 16, 16));
    QVERIFY(!wnd.windowIcon().isNull());
    // The caption follows the icon.
    QVERIFY(caption->geometry().left() >= 26);
}

void TestQWnd::aLargePictureBecomesAnIconsSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("icon");
    QTest::newRow("phone photo") << QSize(4000, 3000) << QSize(64, 48);
    QTest::newRow("square over 2048") << QSize(2100, 2100) << QSize(64, 64);
    QTest::newRow("tall") << QSize(100, 400) << QSize(16, 64);
    QTest::newRow("icon sized") << QSize(48, 48) << QSize(48, 48);
}

// The window's icon goes to the X server whole: a picture of any size becomes one of an icon's size.
void TestQWnd::aLargePictureBecomesAnIconsSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, icon);
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    QPixmap pixmap(picture);
    pixmap.fill(Qt::blue);
    wnd.setWindowIcon(pixmap);
    QCOMPARE(wnd.windowIcon().availableSizes(), QList<QSize> { icon });
    auto *iconLabel = wnd.getTitleWidget()->findChild<QLabel *>(QStringLiteral("title.icon"));
    QVERIFY(iconLabel);
    QCOMPARE(iconLabel->pixmap(Qt::ReturnByValue).size(), icon);
}

void TestQWnd::titlePropertiesPlaceTheCaption()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.setProperty("capital.margin", QRect(QPoint(-1, 12), QPoint(2, 46)));
    wnd.setProperty("capital.fixsize", QSize(80, 0));
    wnd.build();
    wnd.resize(600, 400);
    auto *caption = wnd.getTitleWidget()->findChild<QLabel *>(QStringLiteral("title.caption"));
    QCOMPARE(caption->geometry().top(), 12);
    QCOMPARE(caption->geometry().width(), 80);

    wnd.setProperty("capital.margin", QRect(QPoint(40, 5), QPoint(0, 0)));
    QCOMPARE(caption->geometry().topLeft(), QPoint(40, 5));
}

void TestQWnd::ncMarginSetsTheTitleBand()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    wnd.resize(500, 400);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QCOMPARE(wnd.getTitleWidget()->geometry(), QRect(1, 0, 498, 30));
    wnd.setNcMargin(QRect(QPoint(2, 46), QPoint(3, 47)));
    QCOMPARE(wnd.ncMargin().top(), 46);
    QCOMPARE(wnd.getTitleWidget()->geometry(), QRect(2, 0, 495, 46));
    wnd.resize(600, 400);
    QCOMPARE(wnd.getTitleWidget()->width(), 595);
}

void TestQWnd::draggingTheTitleMovesTheWindow()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    wnd.setGeometry(100, 100, 300, 200);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    const QPoint start = wnd.pos();
    // A press on the caption passes through the label to the window.
    auto *caption = wnd.getTitleWidget()->findChild<QLabel *>(QStringLiteral("title.caption"));
    wnd.setCapital(QStringLiteral("drag me"));
    const QPoint grab = caption->geometry().center() + wnd.getTitleWidget()->pos();
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, caption->rect().center());
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(40, 25), wnd.mapToGlobal(grab + QPoint(40, 25)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wnd, &move);
    QTest::mouseRelease(&wnd, Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 25));
    QCOMPARE(wnd.pos(), start + QPoint(40, 25));
}

void TestQWnd::pressBelowTheTitleDoesNotDrag()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    wnd.setGeometry(100, 100, 300, 200);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    const QPoint start = wnd.pos();
    QTest::mousePress(&wnd, Qt::LeftButton, Qt::NoModifier, QPoint(50, 100));
    QMouseEvent move(QEvent::MouseMove, QPoint(90, 130), wnd.mapToGlobal(QPoint(90, 130)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(&wnd, &move);
    QTest::mouseRelease(&wnd, Qt::LeftButton, Qt::NoModifier, QPoint(90, 130));
    QCOMPARE(wnd.pos(), start);
}

void TestQWnd::closeButtonCloses()
{
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    wnd.show();
    QVERIFY(wnd.isVisible());
    titleButton(wnd, "title.close")->click();
    QVERIFY(!wnd.isVisible());
}

void TestQWnd::initQssAppliesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audio.qs"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QDialog{background-color:#123456;}");
    file.close();

    QWnd wnd;
    // The page windows give the path with doubled separators.
    QVERIFY(wnd.initQss(dir.path() + QStringLiteral("//audio.qs")));
    QCOMPARE(wnd.styleSheet(), QStringLiteral("QDialog{background-color:#123456;}"));
    QVERIFY(!wnd.initQss(dir.filePath(QStringLiteral("missing.qs"))));
    QCOMPARE(wnd.styleSheet(), QStringLiteral("QDialog{background-color:#123456;}"));
}

void TestQWnd::followsTheThemesSkin()
{
    ZelTheme *theme = GetResourceManager()->theme();
    QVERIFY(theme->load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/theme/config.xml")));
    theme->setSkinName(u"green");
    QWnd wnd(nullptr, Qt::FramelessWindowHint);
    wnd.build();
    const QColor green = wnd.getTitleWidget()->palette().color(QPalette::Window);
    QCOMPARE(green, theme->skin().title);
    theme->setSkinName(u"blue");
    const QColor blue = wnd.getTitleWidget()->palette().color(QPalette::Window);
    QCOMPARE(blue, theme->skin().title);
    QVERIFY(green != blue);
    theme->setSkinName(u"green");
}

void TestQWnd::titleTextStandsOutInEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    ZelTheme *theme = GetResourceManager()->theme();
    QVERIFY(theme->load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/theme/config.xml")));
    for (const QString &name : theme->skinNames())
        QTest::newRow(qPrintable(name)) << name;
}

// The caption and the title bar's buttons are drawn in the skin's caption colour, under the shipped style sheet
// as every page dialog has it: a picture of the title bar shows them in that colour on the skin's title colour.
void TestQWnd::titleTextStandsOutInEverySkin()
{
    QFETCH(QString, skin);
    ZelTheme *theme = GetResourceManager()->theme();
    QVERIFY(theme->load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/theme/config.xml")));
    theme->setSkinName(reinterpret_cast<const char16_t *>(skin.utf16()));
    const ZelSkin colours = theme->skin();
    QCOMPARE(colours.name, skin);

    QWnd wnd(nullptr, Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    QVERIFY(wnd.initQss(QCoreApplication::applicationDirPath() + QStringLiteral("//data//audio.qs")));
    wnd.setCapital(QStringLiteral("Settings HW"));
    wnd.resize(320, 200);
    wnd.setNcMargin(QRect(1, 30, 1, 1));
    wnd.build();
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QWidget *title = wnd.getTitleWidget();
    const QImage picture = title->grab().toImage();
    QVERIFY(!picture.isNull());

    // Pixels nearer the caption colour than the title colour: the text and the glyphs, never the bar (the thin
    // glyphs of the buttons are mostly smoothed edges, so nearness counts, not an exact colour).
    const auto inCaptionColour
        = [&](const QRect &area) { return halvi::test::pixelsNearer(picture, area, colours.caption, colours.title); };
    const QRect caption = title->findChild<QLabel *>(QStringLiteral("title.caption"))->geometry();
    QVERIFY2(inCaptionColour(caption) >= 10, qPrintable(QString::number(inCaptionColour(caption))));
    for (const char *button : { "title.close", "title.min" }) {
        const QRect place = titleButton(wnd, button)->geometry();
        QVERIFY2(inCaptionColour(place) >= 3, button);
    }
    // The title colour itself is far from the caption's, so what was counted is the text, not the bar.
    QCOMPARE(picture.pixelColor(title->width() / 2, title->height() - 2), colours.title);
    theme->setSkinName(u"green");
}

void TestQWnd::baseOperations()
{
    RecordingWnd wnd;
    QCOMPARE(wnd.QWnd::OnEventNotify(1, 2, nullptr), 0u);
    // A change of the screen reaches display_change with the depth and the packed size.
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    emit screen->geometryChanged(screen->geometry());
    QCOMPARE(wnd.changes, 1);
    QCOMPARE(wnd.lastDepth, uint(screen->depth()));
    QCOMPARE(wnd.lastSize & 0xFFFF, uint(screen->size().width()));
    QCOMPARE(wnd.lastSize >> 16, uint(screen->size().height()));
}

// A screen's change (here one the screen reports of itself) brings a window that stands partly off every screen back
// whole onto the nearest one, once the signals of the change have passed; a window wholly on a screen stays.
void TestQWnd::aWindowOffTheScreensComesBackWhenTheyChange()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QWnd off;
    off.setGeometry(QRect(area.topLeft() + QPoint(40, 100), QSize(322, 178)));
    off.show();
    QVERIFY(QTest::qWaitForWindowExposed(&off));
    // Dragged partly off the screen, as a user may. A drag while the window still checks the place the window
    // manager gave it is taken back by that check; once it is done, the window stays where the user dragged it.
    off.move(area.topRight() + QPoint(-40, 100));
    QTRY_VERIFY(area.contains(off.frameGeometry()));
    off.move(area.topRight() + QPoint(-40, 100));
    QWnd on;
    on.setGeometry(QRect(area.topLeft() + QPoint(100, 100), QSize(322, 178)));
    on.show();
    QVERIFY(QTest::qWaitForWindowExposed(&on));
    const QPoint stays = on.pos();
    const QRect frame = off.frameGeometry();
    QVERIFY(!area.contains(frame));
    QSignalSpy settled(ScreenChanges::instance(), &ScreenChanges::settled);
    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(area);
    QTRY_COMPARE(settled.count(), 1);
    QTRY_COMPARE(off.frameGeometry().topLeft(), QPoint(area.right() + 1 - frame.width(), frame.top()));
    QCOMPARE(on.pos(), stays);
}

// A window the program placed with its title bar off the screen's area (centred on a screen smaller than the window)
// opens with its title bar whole on the area, the rest running past the area's bottom; one whose title bar lies on
// the area opens where it was put, even when its bottom runs past.
void TestQWnd::aWindowOpensWithItsTitleBarOnTheScreen_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<QPoint>("expected");
    const QSize taller(area.width() - 64, area.height() + 100);
    QTest::newRow("centred, its title bar above the screen")
        << QRect(area.topLeft() + QPoint(32, -50), taller) << area.topLeft() + QPoint(32, 0);
    QTest::newRow("its title bar on the screen, its bottom past it")
        << QRect(area.topLeft() + QPoint(32, 20), taller) << area.topLeft() + QPoint(32, 20);
    QTest::newRow("its buttons past the screen's right") << QRect(area.topRight() + QPoint(-100, 40), QSize(300, 200))
                                                         << QPoint(area.right() + 1 - 300, area.top() + 40);
    QTest::newRow("on the screen") << QRect(area.topLeft() + QPoint(50, 40), QSize(300, 200))
                                   << area.topLeft() + QPoint(50, 40);
}

void TestQWnd::aWindowOpensWithItsTitleBarOnTheScreen()
{
    QFETCH(QRect, placed);
    QFETCH(QPoint, expected);
    QWnd wnd(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    wnd.build();
    wnd.setMinimumSize(placed.size());
    wnd.setGeometry(placed);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QCOMPARE(wnd.frameGeometry().topLeft(), expected);
    // The minimum size stays.
    QCOMPARE(wnd.frameGeometry().size(), placed.size());
    // Hidden and shown again where the title bar is off the screen, it comes back onto it.
    wnd.hide();
    wnd.move(placed.topLeft());
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QCOMPARE(wnd.frameGeometry().topLeft(), expected);
}

// A window restored from maximised to a place off every screen (where it stood before a screen went) comes back
// whole onto the screens once it has stopped moving; one restored to a place on a screen stays there.
void TestQWnd::aRestoredWindowComesBackOntoTheScreens_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("normal");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("restored partly off the screen's right")
        << QRect(area.right() - 100, area.top() + 30, 300, 200) << QPoint(area.right() + 1 - 300, area.top() + 30);
    QTest::newRow("restored on the screen")
        << QRect(area.left() + 50, area.top() + 30, 300, 200) << QPoint(area.left() + 50, area.top() + 30);
}

void TestQWnd::aRestoredWindowComesBackOntoTheScreens()
{
    QFETCH(QRect, normal);
    QFETCH(QPoint, expected);
    QWnd wnd(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    wnd.build();
    wnd.setGeometry(normal);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    titleButton(wnd, "title.max")->click();
    QTRY_VERIFY(wnd.isMaximized());
    titleButton(wnd, "title.max")->click();
    QTRY_VERIFY(!wnd.isMaximized());
    QTRY_COMPARE(wnd.frameGeometry().topLeft(), expected);
    QCOMPARE(wnd.frameGeometry().size(), normal.size());
}

// On a screen narrower than a window's minimum size, a window manager maximises the window from the screen's left
// edge at that size, its buttons past the right one: Maximise, by the title bar's button or a double click on it,
// leaves such a window as it is. One the screen holds in width is maximised, also where it is taller than the screen.
void TestQWnd::maximiseOnlyWhereTheTitleBarStaysOnTheScreen_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QSize>("least");
    QTest::addColumn<bool>("byDoubleClick");
    QTest::addColumn<bool>("maximised");
    const QSize wider(area.width() + 160, area.height() + 100);
    QTest::newRow("wider than the screen, by the button: stays") << wider << false << false;
    QTest::newRow("wider than the screen, by a double click: stays") << wider << true << false;
    QTest::newRow("as wide as the screen and taller: maximised")
        << QSize(area.width(), area.height() + 100) << false << true;
    QTest::newRow("smaller than the screen, by a double click: maximised") << QSize(300, 200) << true << true;
}

void TestQWnd::maximiseOnlyWhereTheTitleBarStaysOnTheScreen()
{
    QFETCH(QSize, least);
    QFETCH(bool, byDoubleClick);
    QFETCH(bool, maximised);
    const std::unique_ptr<QWnd> wnd = centredWindow(least);
    const QRect placed = wnd->geometry();
    wnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(wnd.get()));
    // Where the window manager put it first, it comes back.
    QTRY_COMPARE(wnd->frameGeometry(), placed);
    if (byDoubleClick)
        QTest::mouseDClick(wnd.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    else
        titleButton(*wnd, "title.max")->click();
    QCOMPARE(wnd->isMaximized(), maximised);
    if (!maximised)
        QCOMPARE(wnd->frameGeometry(), placed);
}

// A window the program placed with its title bar's right end on the screen, and which the window manager, showing it,
// puts elsewhere (at the screen's left edge, its buttons past the right one), comes back once the manager has placed
// it; so too when it is shown again after it was hidden (as when it comes back from the tray).
void TestQWnd::aWindowTheManagerPlacesOffTheScreenComesBack()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::unique_ptr<QWnd> wnd = centredWindow(QSize(area.width() + 160, area.height() + 100));
    const QPoint placed = wnd->pos();
    QCOMPARE(placed, QPoint(area.right() + 1 - wnd->width(), area.top()));
    for (const char *road : { "shown", "shown again" }) {
        wnd->show();
        QVERIFY(QTest::qWaitForWindowExposed(wnd.get()));
        QCOMPARE(wnd->frameGeometry().topLeft(), placed);
        // As the window manager places it.
        wnd->move(area.topLeft());
        QTRY_VERIFY2(wnd->frameGeometry().topLeft() == placed,
            qPrintable(QStringLiteral("%1: at %2,%3").arg(road).arg(wnd->x()).arg(wnd->y())));
        wnd->hide();
    }
}

// A window maximised by a road other than its title bar (the window manager's own keys or menu, a call of the program)
// on a screen narrower than its minimum size: the window manager maximises it from the screen's left edge, its buttons
// past the right one. Once the manager has sized it, it is restored, its title bar's right end on the screen.
void TestQWnd::aWindowMaximisedPastTheScreenIsRestored()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("The offscreen platform maximises a window to the screen below its minimum size; a window manager does "
              "not (see the tests' CMakeLists).");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::unique_ptr<QWnd> wnd = centredWindow(QSize(area.width() + 160, area.height() + 100));
    const QRect placed = wnd->geometry();
    wnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(wnd.get()));
    QTRY_COMPARE(wnd->frameGeometry(), placed);
    wnd->showMaximized();
    QTRY_VERIFY2(!wnd->isMaximized() && wnd->frameGeometry() == placed,
        qPrintable(QStringLiteral("%1 at %2")
                       .arg(wnd->isMaximized() ? "maximised" : "restored", rectText(wnd->frameGeometry()))));
}

namespace {

bool wholeOnAScreen(const QRect &frame)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(frame))
            return true;
    }
    return false;
}

} // namespace

// On two monitors side by side (see the tests' CMakeLists), the second one is taken away or made smaller under a
// window at its bottom right: the window comes back whole onto what is left.
void TestQWnd::keptOnTheScreensLeft_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QRect>("left");
    QTest::newRow("the second screen shrinks")
        << QStringList { "--output", "DUMMY1", "--mode", "800x600" } << QRect(1024, 0, 800, 600);
    QTest::newRow("the second screen goes") << QStringList { "--output", "DUMMY1", "--off" } << TwoScreens::kFirst;
}

void TestQWnd::keptOnTheScreensLeft()
{
    QFETCH(QStringList, change);
    QFETCH(QRect, left);
    HALVI_NEED_TWO_SCREENS();
    QVERIFY(TwoScreens::atStart());
    QWnd wnd;
    // Wholly on the second screen, across the edges of what is left of it when it shrinks.
    wnd.setGeometry(QRect(1524, 500, 322, 178));
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QCOMPARE(wnd.frameGeometry(), QRect(1524, 500, 322, 178));

    m_monitorsChanged = true;
    QVERIFY(TwoScreens::xrandr(change));
    // The display has changed once the second screen is gone or what is left of it is as large as it was made.
    QTRY_VERIFY(
        QGuiApplication::screens().size() == 1 || QGuiApplication::screens().at(1)->availableGeometry() == left);
    QTRY_VERIFY2(wholeOnAScreen(wnd.frameGeometry()),
        qPrintable(QStringLiteral("the window stays at %1").arg(rectText(wnd.frameGeometry()))));
    QVERIFY2(left.contains(wnd.frameGeometry()),
        qPrintable(QStringLiteral("the window %1, %2 screens")
                       .arg(rectText(wnd.frameGeometry()))
                       .arg(QGuiApplication::screens().size())));
    QVERIFY(wnd.isVisible());
}

// Under a window manager, a monitor is plugged in left of the one in use: for a moment the window system shows the
// first monitor at its new place with an empty area, before the new one comes. The windows on the screens stay
// where they are, each whole on a screen, none piled onto another.
void TestQWnd::aMonitorPluggedInOnTheLeft()
{
    HALVI_NEED_TWO_SCREENS();
    QVERIFY(TwoScreens::atStart());
    m_monitorsChanged = true;
    QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--off" }));
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);

    const QVector<QRect> places { QRect(40, 40, 322, 178), QRect(500, 300, 322, 178), QRect(150, 420, 400, 300) };
    std::vector<std::unique_ptr<QWnd>> windows;
    for (const QRect &place : places) {
        windows.push_back(std::make_unique<QWnd>(nullptr, Qt::Window | Qt::FramelessWindowHint));
        windows.back()->setGeometry(place);
        windows.back()->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.back().get()));
    }
    QTRY_VERIFY(windows.back()->frameGeometry() == places.back());
    QVector<QRect> before;
    for (const auto &window : windows)
        before.append(window->frameGeometry());

    QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--mode", "1024x768", "--left-of", "DUMMY0" }));
    QTRY_VERIFY(QGuiApplication::screens().size() == 2
        && QGuiApplication::primaryScreen()->availableGeometry() == TwoScreens::kSecond);
    // What the window manager and the windows do once the screens have settled.
    QTest::qWait(3 * ScreenChanges::kSettleMs);
    const QPoint shift = windows.front()->frameGeometry().topLeft() - before.front().topLeft();
    for (size_t i = 0; i < windows.size(); ++i) {
        const QRect frame = windows[i]->frameGeometry();
        QVERIFY2(wholeOnAScreen(frame), qPrintable(rectText(frame)));
        // Each moved as the others did, when the window manager moved them with their monitor.
        QVERIFY2(frame == before[int(i)].translated(shift),
            qPrintable(
                QStringLiteral("window %1 went from %2 to %3").arg(i).arg(rectText(before[int(i)]), rectText(frame))));
    }
}

// Under a window manager, a window maximised on the second monitor, which is then unplugged: the window manager
// maximises it again on the first. Restored with its title bar's button, where it stood before is off every screen;
// it comes back whole onto the first.
void TestQWnd::aMaximisedWindowRestoredAfterItsMonitorWent()
{
    HALVI_NEED_TWO_SCREENS();
    QVERIFY(TwoScreens::atStart());
    QWnd wnd(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    wnd.build();
    wnd.setGeometry(QRect(TwoScreens::kSecond.topLeft() + QPoint(80, 30), QSize(640, 480)));
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QTRY_VERIFY(TwoScreens::kSecond.contains(wnd.frameGeometry()));
    titleButton(wnd, "title.max")->click();
    QTRY_VERIFY(wnd.isMaximized() && wnd.frameGeometry() == TwoScreens::kSecond);

    m_monitorsChanged = true;
    QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--off" }));
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    QTRY_VERIFY2(wnd.isMaximized() && TwoScreens::kFirst.contains(wnd.frameGeometry()),
        qPrintable(rectText(wnd.frameGeometry())));

    titleButton(wnd, "title.max")->click();
    // The window manager gives the window its normal size back a little after the state changed.
    QTRY_VERIFY2(!wnd.isMaximized() && wnd.frameGeometry().size() == QSize(640, 480)
            && TwoScreens::kFirst.contains(wnd.frameGeometry()),
        qPrintable(QStringLiteral("restored to %1").arg(rectText(wnd.frameGeometry()))));
}

// Under a window manager, a window maximised on the first monitor, which then shrinks below the window's minimum
// size: the window manager keeps it maximised at its minimum size, its title bar's buttons in the gap before the
// second monitor. It is restored and comes whole onto the second monitor, which holds it.
void TestQWnd::aMaximisedWindowOnAMonitorThatShrinksBelowIt()
{
    HALVI_NEED_TWO_SCREENS();
    QVERIFY(TwoScreens::atStart());
    const QSize least(960, 700);
    QWnd wnd(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    wnd.build();
    wnd.setMinimumSize(least);
    wnd.setGeometry(QRect(TwoScreens::kFirst.topLeft() + QPoint(32, 34), least));
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QTRY_VERIFY(TwoScreens::kFirst.contains(wnd.frameGeometry()));
    titleButton(wnd, "title.max")->click();
    QTRY_VERIFY(wnd.isMaximized() && wnd.frameGeometry() == TwoScreens::kFirst);

    m_monitorsChanged = true;
    QVERIFY(TwoScreens::shrinkFirst());
    QTRY_VERIFY(TwoScreens::firstShrunk());
    QTRY_VERIFY2(!wnd.isMaximized() && TwoScreens::kSecond.contains(wnd.frameGeometry()),
        qPrintable(QStringLiteral("%1 at %2")
                       .arg(wnd.isMaximized() ? "maximised" : "restored", rectText(wnd.frameGeometry()))));
    QCOMPARE(wnd.frameGeometry().size(), least);
}

void TestQWnd::cleanup()
{
    // The monitors back as they were, for the next case.
    if (!m_monitorsChanged)
        return;
    m_monitorsChanged = false;
    QVERIFY(TwoScreens::restore());
    QTRY_VERIFY(TwoScreens::atStart());
}

HALVI_TEST_MAIN(TestQWnd)
#include "tst_QWnd.moc"
