#include "zelui/QWnd.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include "support/TestMain.h"
#include "support/WindowShot.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TestQWnd : public QObject
{
    Q_OBJECT

private slots:
    void buildMakesTheTitleBarOfTheFlags_data();
    void buildMakesTheTitleBarOfTheFlags();
    void captionAndIcon();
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

HALVI_TEST_MAIN(TestQWnd)
#include "tst_QWnd.moc"
