/*
 * Qt Test cases exercise an image list, a text style manager and a theme, mostly against small
 * files written on the spot. The helpers write() and picture() put a fixture into a temporary
 * directory and hand back its full path, which the test passes to the loader it checks. Tests of
 * the shipped styles and theme read from data/ beside the test executable instead, so they need
 * that folder deployed there. Apart from the shared manager behind GetResourceManager(), each test
 * makes the objects it checks, so no skin, style or picture index carries over between tests.
 */
#include "zelui/ZelImageList.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include "support/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestZelResources : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init();

    void imageIndexesFollowTheOrderOfAdding();
    void sourceRectangleCutsThePicture();
    void threePartPicturesStretchOnlyTheMiddle();
    void createAndRelease();

    void shippedTextStylesLoad();
    void textStyleFileRules();
    void unusableStyleFileKeepsTheStyles_data();
    void unusableStyleFileKeepsTheStyles();

    void shippedThemeLoads();
    void skinNamesIgnoreCaseAndUnknownNamesChangeNothing();
    void applySkinKeepsTheValue();

private:
    QString write(const QString &name, const QByteArray &content);
    QString picture(const QString &name, int width, int height, QRgb colour);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestZelResources::init()
{
    // Resetting the pointer deletes the previous QTemporaryDir, which removes its folder and
    // files. A path from one test is therefore dead in the next.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestZelResources::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // QVERIFY expands to a bare return, which a function returning QString cannot contain, so a
    // failed fixture ends the whole run through qFatal. The QFile flushes and closes when it goes
    // out of scope, before the caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
    return path;
}

QString TestZelResources::picture(const QString &name, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = m_dir->filePath(name);
    // QImage::save takes the format from the file name's suffix, so name must end in one Qt can
    // write, such as ".png".
    if (!image.save(path))
        qFatal("cannot write the picture fixture");
    return path;
}

void TestZelResources::imageIndexesFollowTheOrderOfAdding()
{
    ZelImageList list;
    const QString a = picture(QStringLiteral("a.png"), 4, 4, qRgb(255, 0, 0));
    QCOMPARE(list.AddImage(a, QStringLiteral("role.09"), QRect(), QRect(), 1), 0);
    // A missing file still takes its index, so the pictures after it keep theirs.
    QCOMPARE(
        list.AddImage(m_dir->filePath(QStringLiteral("missing.png")), QStringLiteral("gone"), QRect(), QRect(), 1), 1);
    // Adding the same file and name again makes a new entry at 2 instead of reusing 0. A lookup by
    // name then answers with the first match, 0.
    QCOMPARE(list.AddImage(a, QStringLiteral("role.09"), QRect(), QRect(), 1), 2);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.indexOf(QStringLiteral("role.09")), 0);
    QCOMPARE(list.indexOf(QStringLiteral("nothing")), -1);
    QVERIFY(list.pixmap(1).isNull());
    QVERIFY(!list.pixmap(2).isNull());
    // With three entries the valid indexes are 0 to 2, so 3 and -1 lie just outside on either side
    // and give a null pointer.
    QVERIFY(list.entry(3) == nullptr);
    QVERIFY(list.entry(-1) == nullptr);

    // Paths written with backslashes are read with "/".
    const QString windowsStyle = m_dir->path() + QStringLiteral("\\a.png");
    // Where the backslash is an ordinary file name character, this path finds a.png only if the
    // list converts it.
    QCOMPARE(list.AddImage(windowsStyle, QStringLiteral("back"), QRect(), QRect(), 1), 3);
    QVERIFY(!list.pixmap(3).isNull());

    QImage target(4, 4, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it must be cleared for the check for an
    // untouched pixel to mean anything.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // Index 99 has no entry and index 1 has an entry without a picture. Both draws must leave the
    // target fully transparent, which reads back as 0.
    list.draw(painter, 99, target.rect());
    list.draw(painter, 1, target.rect());
    painter.end();
    QCOMPARE(target.pixel(1, 1), 0u);
}

void TestZelResources::sourceRectangleCutsThePicture()
{
    QImage strip(32, 16, QImage::Format_ARGB32);
    strip.fill(qRgb(0, 0, 255));
    // Columns 0 to 15 stay blue and 16 to 31 turn green, so the colour of a cut piece tells which
    // half it came from.
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x)
            strip.setPixel(x, y, qRgb(0, 255, 0));
    }
    const QString path = m_dir->filePath(QStringLiteral("mic_state.png"));
    QVERIFY(strip.save(path));

    ZelImageList list;
    // Rectangles given by their corners, as the image table lists them.
    list.AddImage(path, QStringLiteral("voice.on"), QRect(QPoint(0, 0), QPoint(15, 15)), QRect(), 1);
    list.AddImage(path, QStringLiteral("voice.disable"), QRect(QPoint(16, 0), QPoint(31, 15)), QRect(), 1);
    // Equal corners still describe one pixel. This must be cut as 1 x 1 and not be confused with
    // the empty QRect() that other calls pass to use the whole picture.
    list.AddImage(path, QStringLiteral("voice.none"), QRect(QPoint(16, 0), QPoint(16, 0)), QRect(), 1);
    QCOMPARE(list.pixmap(0).size(), QSize(16, 16));
    QCOMPARE(list.pixmap(0).toImage().pixel(5, 5), qRgb(0, 0, 255));
    // Pixel positions are relative to the cut piece, so column 5 here is column 21 of the strip.
    QCOMPARE(list.pixmap(1).toImage().pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(list.pixmap(2).size(), QSize(1, 1));
}

void TestZelResources::threePartPicturesStretchOnlyTheMiddle()
{
    // A 64-wide badge: red ends of 17 and 16 columns, a blue middle from column 17 to 47.
    QImage badge(64, 15, QImage::Format_ARGB32);
    badge.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 15; ++y) {
        for (int x = 17; x <= 47; ++x)
            badge.setPixel(x, y, qRgb(0, 0, 255));
    }
    const QString path = m_dir->filePath(QStringLiteral("level.png"));
    QVERIFY(badge.save(path));

    ZelImageList list;
    list.AddImage(path, QStringLiteral("levbk"), QRect(), QRect(QPoint(17, 5), QPoint(47, 5)), 3);
    QImage target(100, 15, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // The target is 100 wide, so the middle gets 100 - 17 - 16 = 67 columns, 17 to 83, and the
    // right end starts at 84. Scaling the whole badge evenly would push the left edge of the blue
    // to about column 27, and the check at 17 would fail.
    list.draw(painter, 0, target.rect());
    painter.end();
    // Both ends keep their width; the middle takes the rest.
    QCOMPARE(target.pixel(16, 7), qRgb(255, 0, 0));
    QCOMPARE(target.pixel(17, 7), qRgb(0, 0, 255));
    QCOMPARE(target.pixel(83, 7), qRgb(0, 0, 255));
    QCOMPARE(target.pixel(84, 7), qRgb(255, 0, 0));
    QCOMPARE(target.pixel(99, 7), qRgb(255, 0, 0));
}

void TestZelResources::createAndRelease()
{
    ZelImageList *list = CreateImageList();
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    ZelImageList *other = CreateImageList();
    // The first list is still alive here, so different pointers prove two separate objects. After
    // a release the address could be handed out again.
    QVERIFY(other != list);
    ReleaseImageList(list);
    ReleaseImageList(other);
    ReleaseImageList(nullptr);
}

void TestZelResources::shippedTextStylesLoad()
{
    ZelResourceManager *manager = GetResourceManager();
    // Repeated calls give the same manager, so styles loaded through it remain for later users in
    // this process. The tests of file rules use a local manager to stay apart from it.
    QCOMPARE(GetResourceManager(), manager);
    QVERIFY(manager->theme());
    QVERIFY(
        manager->loadTextStyles(QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonttextstyle.xml")));
    // Every style the room's trees and the main window's buttons name.
    for (const char *name : { "usr.group", "red.group", "red.right", "progm.zonename", "back.normal", "back.down" })
        QVERIFY2(manager->hasTextStyle(QLatin1String(name)), name);
}

void TestZelResources::textStyleFileRules()
{
    ZelResourceManager manager;
    // Each element tries one rule: a name in mixed case, a style with no attributes but its name,
    // one without a name, and one with an extreme size. None of them may make the whole file fail
    // to load.
    const QString path = write(QStringLiteral("styles.xml"),
        "<textstyles>"
        "<style name=\"Red.Right\" family=\"Serif\" size=\"14\" bold=\"1\" color=\"#de5b21\""
        " align=\"right\"/>"
        "<style name=\"plain\"/>"
        "<style size=\"12\"/>"
        "<style name=\"huge\" size=\"5000\"/>"
        "</textstyles>");
    QVERIFY(manager.loadTextStyles(path));
    const ZelTextStyle red = manager.textStyle(QStringLiteral("red.right"));
    QCOMPARE(red.font.family(), QStringLiteral("Serif"));
    QCOMPARE(red.font.pixelSize(), 14);
    QVERIFY(red.font.bold());
    QVERIFY(!red.font.italic());
    QCOMPARE(red.color, QColor(0xde, 0x5b, 0x21));
    // The align attribute sets only the horizontal part; vertical centring is there without being
    // asked for.
    QCOMPARE(red.alignment, Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(manager.hasTextStyle(QStringLiteral("PLAIN")));
    QCOMPARE(manager.textStyle(QStringLiteral("plain")).color, ZelTextStyle().color);
    QVERIFY(manager.textStyle(QStringLiteral("huge")).font.pixelSize() != 5000);
    QVERIFY(!manager.hasTextStyle(QStringLiteral("unknown")));
    // Asking for an unknown style still gives a usable one, left-aligned and vertically centred,
    // so hasTextStyle() is the way to tell whether a name exists.
    QCOMPARE(manager.textStyle(QStringLiteral("unknown")).alignment, Qt::AlignLeft | Qt::AlignVCenter);
}

void TestZelResources::unusableStyleFileKeepsTheStyles_data()
{
    QTest::addColumn<QByteArray>("content");
    // A null array, as opposed to an empty one, tells the test to write no file at all and use a
    // path that does not exist.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not XML") << QByteArray("<textstyles><style");
    // This is well-formed XML with a style inside, so only a check of the root element's name can
    // refuse it.
    QTest::newRow("other root") << QByteArray("<config><style name=\"x\"/></config>");
}

void TestZelResources::unusableStyleFileKeepsTheStyles()
{
    QFETCH(QByteArray, content);
    ZelResourceManager manager;
    QVERIFY(
        manager.loadTextStyles(write(QStringLiteral("good.xml"), "<textstyles><style name=\"kept\"/></textstyles>")));
    const QString path
        = content.isNull() ? m_dir->filePath(QStringLiteral("none.xml")) : write(QStringLiteral("bad.xml"), content);
    // A failed load must return false and leave the earlier styles in place, which "kept" shows.
    QVERIFY(!manager.loadTextStyles(path));
    QVERIFY(manager.hasTextStyle(QStringLiteral("kept")));
}

void TestZelResources::shippedThemeLoads()
{
    ZelTheme theme;
    QVERIFY(theme.load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/theme/config.xml")));
    // The skins the main window and the skin dialog choose from.
    for (const char *name : { "green", "blue", "black", "brown" })
        QVERIFY2(theme.skinNames().contains(QLatin1String(name)), name);
    // No skin has been chosen yet, so this is the one that is current straight after loading.
    QCOMPARE(theme.skinName(), QStringLiteral("green"));
}

void TestZelResources::skinNamesIgnoreCaseAndUnknownNamesChangeNothing()
{
    ZelTheme theme;
    QVERIFY(theme.load(write(QStringLiteral("config.xml"),
        "<theme default=\"blue\">"
        "<skin name=\"blue\" title=\"#0000ff\"/>"
        "<skin name=\"brown\" title=\"#8a5a3c\" caption=\"nonsense\"/>"
        "</theme>")));
    // The built-in skin "green" is not in this file, so the file's default becomes current.
    QCOMPARE(theme.skinName(), QStringLiteral("blue"));
    // The spy is attached after the load, so it counts only the signals caused by the calls below.
    QSignalSpy changed(&theme, &ZelTheme::skinChanged);
    theme.setSkinName(u"BROWN");
    // The name is matched without regard to case, but the file's own spelling is what gets
    // reported.
    QCOMPARE(theme.skinName(), QStringLiteral("brown"));
    QCOMPARE(theme.skin().title, QColor(0x8a, 0x5a, 0x3c));
    // A colour that cannot be parsed leaves that one field at the default of ZelSkin, while the
    // title of the same skin is still taken.
    QCOMPARE(theme.skin().caption, ZelSkin().caption);
    QCOMPARE(changed.count(), 1);
    // An unknown name and a null pointer both keep the current skin and send no signal, so the
    // count stays at 1.
    theme.setSkinName(u"purple");
    theme.setSkinName(nullptr);
    QCOMPARE(theme.skinName(), QStringLiteral("brown"));
    QCOMPARE(changed.count(), 1);

    // A theme without skins counts as a failed load, just like a missing file, and neither clears
    // the skins loaded before.
    QVERIFY(!theme.load(write(QStringLiteral("empty.xml"), "<theme/>")));
    QVERIFY(!theme.load(m_dir->filePath(QStringLiteral("missing.xml"))));
    QCOMPARE(theme.skinNames(), QStringList({ QStringLiteral("blue"), QStringLiteral("brown") }));
}

void TestZelResources::applySkinKeepsTheValue()
{
    ZelTheme theme;
    QVERIFY(theme.load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/theme/config.xml")));
    theme.applySkin(u"black", 3);
    QCOMPARE(theme.skinName(), QStringLiteral("black"));
    QCOMPARE(theme.skinValue(), 3);
    // The name and the value are taken together or not at all: "none" is not a skin, so 7 is
    // dropped and 3 stays.
    theme.applySkin(u"none", 7);
    QCOMPARE(theme.skinValue(), 3);
}

HALVI_TEST_MAIN(TestZelResources)
#include "tst_ZelResources.moc"
