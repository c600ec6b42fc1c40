/*
 * Checks how XML texts become the string and award tables, and then whether the shipped data
 * covers what the sources ask for. The first tests load small documents from memory and look up
 * single entries, including after a broken document and with each load mode. The later ones search
 * the source tree with regular expressions for quoted text keys and picture paths, and the maps
 * found that way become the rows of data-driven tests. They need the source tree on disk while
 * they run, and the data and award folders next to the executable.
 */
#include "framework/ResourceTables.h"

#include "support/TestMain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Loads an XML text as the client loads a shipped file: through an open, read-only text device.
bool loadText(ResourceTables &tables, const QByteArray &xml, int mode)
{
    // QBuffer works on a QByteArray it may change, hence the copy. Buffer and copy end with this
    // call, so the lookups afterwards rest only on what load has stored.
    QByteArray data = xml;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return tables.load(&buffer, mode);
}

// False stands for a file that does not open as well as for one that does not parse. The path
// starts at the executable, so the working directory does not matter.
bool loadShipped(ResourceTables &tables, const QString &name, int mode)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return tables.load(&file, mode);
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name, which QtTest then runs once
// for each row. Tests that load a file or text make their own ResourceTables, so no entries carry
// over from one to another.
class TestResourceTables : public QObject
{
    Q_OBJECT

private slots:
    void strings_data();
    void strings();
    void xmlErrorKeepsWhatWasRead_data();
    void xmlErrorKeepsWhatWasRead();
    void modeChoosesTheTable();
    void awards_data();
    void awards();
    void awardWithoutIdOrTypeIsPassedOver();
    void keyScanFindsKeysOfCodePagesAndData();
    void shippedBundleHasEveryKeyInUse_data();
    void shippedBundleHasEveryKeyInUse();
    void shippedAwardsHavePictures();
    void shippedTextsHaveNoSpacesAtTheirEnds();
    void shippedPicturesForEveryPathInUse_data();
    void shippedPicturesForEveryPathInUse();
};

// An expected QString() stands for a key that is not found as well as for a text that is blank:
// findString gives an empty string for both, and the comparison does not tell null from empty.
void TestResourceTables::strings_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("<Bundle><String ID=\"IDS_HALL\">Halvi</String></Bundle>") << "IDS_HALL"
                           << "Halvi";
    QTest::newRow("blanks and line breaks trimmed")
        << QByteArray("<Bundle><String ID=\"K\">\n   two words \t\r\n</String></Bundle>") << "K"
        << "two words";
    QTest::newRow("inner blanks kept") << QByteArray("<Bundle><String ID=\"K\"> a  b </String></Bundle>") << "K"
                                       << "a  b";
    // For strings the later entry replaces the earlier one; awards with equal keys do the opposite
    // and keep the first.
    QTest::newRow("second of two equal ids wins")
        << QByteArray("<Bundle><String ID=\"K\">first</String><String ID=\"K\">second</String></Bundle>") << "K"
        << "second";
    QTest::newRow("missing key") << QByteArray("<Bundle><String ID=\"K\">x</String></Bundle>") << "OTHER" << QString();
    QTest::newRow("key is case-sensitive")
        << QByteArray("<Bundle><String ID=\"K\">x</String></Bundle>") << "k" << QString();
    // Names that differ only in case are passed over without an error: load must still succeed,
    // and only the lookup comes back empty.
    QTest::newRow("element name compared exactly")
        << QByteArray("<Bundle><string ID=\"K\">lower</string></Bundle>") << "K" << QString();
    QTest::newRow("attribute name compared exactly")
        << QByteArray("<Bundle><String id=\"K\">lower</String></Bundle>") << "K" << QString();
    // A String counts at whatever depth it stands; the elements around it need no particular name.
    QTest::newRow("nested in other elements")
        << QByteArray("<Root><Group name=\"g\"><String ID=\"K\">deep</String></Group></Root>") << "K"
        << "deep";
    QTest::newRow("entities decoded") << QByteArray("<B><String ID=\"K\">a &amp; &lt;b&gt;</String></B>") << "K"
                                      << "a & <b>";
    QTest::newRow("utf-8 text") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><B><String ID=\"K\">"
                                              "caf\xc3\xa9</String></B>")
                                << "K" << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("empty text") << QByteArray("<B><String ID=\"K\">   </String></B>") << "K" << QString();
}

void TestResourceTables::strings()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    ResourceTables tables;
    QVERIFY(loadText(tables, xml, ResourceTables::StringMode));
    QCOMPARE(tables.findString(key), expected);
}

// In each row A is complete before the error and BAD is cut off by it. Where a C follows, it is
// well formed in itself, so finding it would mean that reading went on after the error.
void TestResourceTables::xmlErrorKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("xml");

    QTest::newRow("element inside a text")
        << QByteArray("<B><String ID=\"A\">kept</String><String ID=\"BAD\">x<b>y</b></String>"
                      "<String ID=\"C\">after</String></B>");
    QTest::newRow("mismatched tag") << QByteArray("<B><String ID=\"A\">kept</String><String ID=\"BAD\">x</Strong>"
                                                  "<String ID=\"C\">after</String></B>");
    QTest::newRow("truncated file") << QByteArray("<B><String ID=\"A\">kept</String><String ID=\"BAD\">x");
}

// A failed load is not undone: it returns false, yet the entries before the error can be looked
// up. BAD must not appear with the \"x\" read so far, so an entry counts only once its text is
// complete.
void TestResourceTables::xmlErrorKeepsWhatWasRead()
{
    QFETCH(QByteArray, xml);

    ResourceTables tables;
    QVERIFY(!loadText(tables, xml, ResourceTables::StringMode));
    QCOMPARE(tables.findString("A"), QStringLiteral("kept"));
    QCOMPARE(tables.findString("BAD"), QString());
    QCOMPARE(tables.findString("C"), QString());
}

// The document holds a String and an Award with the same ID 1, so an entry put in the wrong table
// would be found by the wrong lookup. A lookup without a match gives empty fields, not an error.
void TestResourceTables::modeChoosesTheTable()
{
    const QByteArray xml("<R><String ID=\"1\">text</String>"
                         "<Award ID=\"1\" TYPE=\"1\"><file>a.png</file><tooltip>tip</tooltip></Award></R>");
    ResourceTables strings;
    QVERIFY(loadText(strings, xml, ResourceTables::StringMode));
    QCOMPARE(strings.findString("1"), QStringLiteral("text"));
    QCOMPARE(strings.findAward("1", "1").file, QString());

    ResourceTables awards;
    QVERIFY(loadText(awards, xml, ResourceTables::AwardMode));
    QCOMPARE(awards.findString("1"), QString());
    QCOMPARE(awards.findAward("1", "1").file, QStringLiteral("a.png"));

    ResourceTables neither;
    // 2 is neither of the two modes: the document is still read through and load succeeds, but
    // nothing is stored.
    QVERIFY(loadText(neither, xml, 2));
    QCOMPARE(neither.findString("1"), QString());
    QCOMPARE(neither.findAward("1", "1").file, QString());

    // Both files go into one object, one after the other.
    ResourceTables both;
    // The second load must add to the object without clearing what the first one stored.
    QVERIFY(loadText(both, xml, ResourceTables::StringMode));
    QVERIFY(loadText(both, xml, ResourceTables::AwardMode));
    QCOMPARE(both.findString("1"), QStringLiteral("text"));
    QCOMPARE(both.findAward("1", "1").tooltip, QStringLiteral("tip"));
}

// The key of an award is the pair of ID and TYPE, taken as numbers. An expected QString() means
// that the field is empty, either because the award has no such child or because no award matches.
void TestResourceTables::awards_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tooltip");

    // The two awards mirror each other's numbers, so a swapped key would not fail to match but
    // give the other picture: 1 and 2 must give one-two.png, not two-one.png.
    const QByteArray two("<A><Award ID=\"1\" TYPE=\"2\"><file>one-two.png</file><tooltip>t12</tooltip></Award>"
                         "<Award ID=\"2\" TYPE=\"1\"><file>two-one.png</file><tooltip>t21</tooltip></Award></A>");
    QTest::newRow("id and type not swapped") << two << "1"
                                             << "2"
                                             << "one-two.png"
                                             << "t12";
    QTest::newRow("id and type not swapped, other") << two << "2"
                                                    << "1"
                                                    << "two-one.png"
                                                    << "t21";
    // ID 1 and TYPE 1 both occur, but not in the same award; a match on one half of the key is not
    // enough.
    QTest::newRow("missing award") << two << "1"
                                   << "1" << QString() << QString();

    // Both IDs have the value 7, so the second award meets a key already taken and is dropped.
    const QByteArray zeroPadded("<A><Award ID=\"07\" TYPE=\"1\"><file>first.png</file><tooltip>f</tooltip></Award>"
                                "<Award ID=\"7\" TYPE=\"1\"><file>second.png</file><tooltip>s</tooltip></Award></A>");
    QTest::newRow("07 and 7 are one key, first wins") << zeroPadded << "7"
                                                      << "1"
                                                      << "first.png"
                                                      << "f";
    // The lookup converts its arguments as well: 007 and 01 become 7 and 1.
    QTest::newRow("looked up as 007") << zeroPadded << "007"
                                      << "01"
                                      << "first.png"
                                      << "f";

    QTest::newRow("not a number counts as 0")
        << QByteArray("<A><Award ID=\"abc\" TYPE=\"1\"><file>zero.png</file></Award></A>") << "0"
        << "1"
        << "zero.png" << QString();
    // 4294967295 is 2^32 - 1. A conversion to a signed int would fail and give 0, the key of the
    // award before it; since the first one wins, max.png would be lost and zero.png returned.
    QTest::newRow("32-bit ids above the int range stay apart")
        << QByteArray("<A><Award ID=\"0\" TYPE=\"1\"><file>zero.png</file></Award>"
                      "<Award ID=\"4294967295\" TYPE=\"1\"><file>max.png</file></Award></A>")
        << "4294967295"
        << "1"
        << "max.png" << QString();
    QTest::newRow("texts trimmed, missing tooltip empty")
        << QByteArray("<A><Award ID=\"3\" TYPE=\"1\">\n  <file>\n  pic.png  \n</file>\n</Award></A>") << "3"
        << "1"
        << "pic.png" << QString();
    QTest::newRow("other children ignored") << QByteArray(
        "<A><Award ID=\"3\" TYPE=\"1\"><note>n</note><file>pic.png</file><tooltip>t</tooltip>"
        "</Award></A>") << "3"
                                            << "1"
                                            << "pic.png"
                                            << "t";
    // The stray file stands before the award, so a reader that remembered it would hand it to
    // award 3, whose own file is missing.
    QTest::newRow("file outside an award ignored")
        << QByteArray("<A><file>stray.png</file><Award ID=\"3\" TYPE=\"1\"><tooltip>t</tooltip></Award></A>") << "3"
        << "1" << QString() << "t";
}

void TestResourceTables::awards()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, id);
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QString, tooltip);

    ResourceTables tables;
    QVERIFY(loadText(tables, xml, ResourceTables::AwardMode));
    const AwardInfo info = tables.findAward(id, type);
    QCOMPARE(info.file, file);
    QCOMPARE(info.tooltip, tooltip);
}

void TestResourceTables::awardWithoutIdOrTypeIsPassedOver()
{
    // Passed-over awards must not leave their file or tooltip to the next award.
    ResourceTables tables;
    // An ID of \"abc\" counts as 0, but an empty or missing one drops the award altogether. The
    // three awards without a full key come before award 6, which has no file of its own, so a file
    // left over from them would show up there.
    QVERIFY(loadText(tables,
        "<A><Award TYPE=\"1\"><file>no-id.png</file></Award>"
        "<Award ID=\"\" TYPE=\"1\"><file>empty-id.png</file></Award>"
        "<Award ID=\"5\"><file>no-type.png</file></Award>"
        "<Award ID=\"6\" TYPE=\"1\"><tooltip>only tip</tooltip></Award></A>",
        ResourceTables::AwardMode));
    // Had the missing or empty ID been converted like other text that is no number, the award
    // would sit under 0 and 1; the next line looks for a missing TYPE in the same way.
    QCOMPARE(tables.findAward("0", "1").file, QString());
    QCOMPARE(tables.findAward("5", "0").file, QString());
    QCOMPARE(tables.findAward("6", "1").file, QString());
    QCOMPARE(tables.findAward("6", "1").tooltip, QStringLiteral("only tip"));
}

// Every text key the code, the pages and the data files ask for, found as the quoted upper-case names with
// an underscore in the sources, with the first file that asks for it.
static QMap<QString, QString> keysInUse()
{
    // Quoted names of that shape that are not text keys: registry roots, Qt's environment settings, a channel name,
    // host message names.
    static const QRegularExpression notAKey(QStringLiteral("^(HKEY_|IPM_|QT_|HALVI_LIVE_CHANNEL$)"));
    // A capital first, then at least one further part behind an underscore, between single or
    // double quotes: IDS_HALL matches, while HALL, Ids_Hall and IDS_ do not. The search sees plain
    // text, so a name quoted in a comment counts as well.
    static const QRegularExpression key(QStringLiteral("[\"']([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)[\"']"));
    const QDir root(QStringLiteral(HALVI_SOURCE_ROOT));
    // The folders are searched in this order, which decides the file reported for a key that
    // several folders use. A folder that does not exist adds nothing and raises no error.
    const QStringList folders { "app", "framework", "shell", "room", "chat", "live", "dialogs", "plugins", "gameshow",
        "zelui", "engine/include", "dist/webres", "dist/data" };
    QMap<QString, QString> keys;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), { "*.cpp", "*.h", "*.js", "*.html", "*.xml", "*.json" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The bundle quotes the same names as the IDs of its entries; reading it would list a
            // key as in use merely because it is defined.
            if (path.endsWith(QLatin1String("/StringBundle.xml")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = key.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(1);
                // The excluded prefixes rule out every name that begins with them, the channel
                // name only itself. A key already in the map keeps the file that was found first.
                if (!notAKey.match(name).hasMatch() && !keys.contains(name))
                    keys.insert(name, root.relativeFilePath(path));
            }
        }
    }
    return keys;
}

// Guards the scan itself: if it stopped finding keys, the bundle test would run short of rows
// instead of failing. The last check makes sure that the excluded names stay out.
void TestResourceTables::keyScanFindsKeysOfCodePagesAndData()
{
    const QMap<QString, QString> keys = keysInUse();
    // The value is the path relative to the source root, so moving this use of the key, or using
    // it in a folder searched earlier, changes what is expected here.
    QCOMPARE(keys.value(QStringLiteral("IDS_ONMIC_EXIT")), QStringLiteral("shell/mainwindow/mainframe_views.cpp"));
    QVERIFY(keys.contains(QStringLiteral("GATE_RES_SUCC")));
    QVERIFY(keys.contains(QStringLiteral("LOGOUT_TO_HALL")));
    QVERIFY(!keys.contains(QStringLiteral("HKEY_CURRENT_USER")));
}

// One row for each key, so a missing text does not hide the next one. The row's name carries the
// file that asks for the key, which tells where to look when it fails.
void TestResourceTables::shippedBundleHasEveryKeyInUse_data()
{
    QTest::addColumn<QString>("key");
    const QMap<QString, QString> keys = keysInUse();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        QTest::newRow(qPrintable(it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')'))) << it.key();
}

void TestResourceTables::shippedBundleHasEveryKeyInUse()
{
    QFETCH(QString, key);

    ResourceTables tables;
    QVERIFY(loadShipped(tables, QStringLiteral("StringBundle.xml"), ResourceTables::StringMode));
    // A key that is missing and one whose text is blank fail alike, as both come back empty.
    QVERIFY2(!tables.findString(key).trimmed().isEmpty(),
        qPrintable(key + QStringLiteral(" has no text in the string bundle")));
}

void TestResourceTables::shippedAwardsHavePictures()
{
    ResourceTables tables;
    QVERIFY(loadShipped(tables, QStringLiteral("award_info.xml"), ResourceTables::AwardMode));

    // The award row shows kind-1 badges and the card takes a kind-2 background.
    const struct
    {
        const char *id;
        const char *type;
    } shipped[] = { { "1", "1" }, { "2", "1" }, { "3", "1" }, { "4", "1" }, { "1", "2" }, { "2", "2" } };
    for (const auto &award : shipped) {
        const AwardInfo info = tables.findAward(award.id, award.type);
        QVERIFY2(!info.file.isEmpty(), award.id);
        QVERIFY(!info.tooltip.isEmpty());
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/award/") + info.file;
        // QImage is null for a file that is missing and for one that cannot be decoded, so this
        // checks both.
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
}

// Texts are trimmed as they are read, so a space written at a text's end never shows: one who writes
// "in room " means a gap that the user would not see.
void TestResourceTables::shippedTextsHaveNoSpacesAtTheirEnds()
{
    // The file is parsed here directly, because ResourceTables would trim the very spaces this
    // test looks for.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/data/StringBundle.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QXmlStreamReader xml(&file);
    int texts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("String"))
            continue;
        // The ID is read first, since readElementText moves the reader on to the closing tag.
        const QString id = xml.attributes().value(QStringLiteral("ID")).toString();
        const QString text = xml.readElementText();
        QVERIFY2(text == text.trimmed(), qPrintable(id + QStringLiteral(": \"") + text + QLatin1Char('"')));
        ++texts;
    }
    // An XML error also ends the loop. Without this check a file broken half-way would pass on the
    // texts before the break, and without the count below a file with no String at all would pass
    // too.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(texts > 0);
}

// Every picture the code names by a path below the application directory, with the first file that names it.
// Pictures of Qt resources (":/...") are checked by the resource compiler; those below "img/" are the engine's
// downloads and the client's own temporary files, made while it runs.
static QMap<QString, QString> picturesInUse()
{
    // A quoted text on one line with at least one slash or backslash, ending in one of the four
    // lower-case extensions: \"a/b.png\" is found, \"b.png\" alone is not.
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\n]*(?:/|\\\\)[^\"\\n]*\\.(?:png|gif|jpg|ico))\""));
    const QDir root(QStringLiteral(HALVI_SOURCE_ROOT));
    const QStringList folders { "app", "framework", "shell", "room", "chat", "live", "dialogs", "plugins", "gameshow",
        "zelui" };
    QMap<QString, QString> pictures;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                // Written with doubled separators or Windows ones, as some of the code does.
                QString name = match.next().captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("/"));
                // By now doubled backslashes are slashes, so webres\\\\images//a.png has become
                // webres/images//a.png, and this makes it webres/images/a.png. Different spellings
                // of one path thus share one entry. It also leaves at most one slash in front,
                // which is why removing a single character below is enough.
                name.replace(QRegularExpression(QStringLiteral("/+")), QStringLiteral("/"));
                if (name.startsWith(QLatin1Char('/')))
                    name.remove(0, 1);
                // Comes after the leading slash is gone, so \"/img/a.png\" is passed over just as
                // \"img/a.png\" is.
                if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1String("img/"))
                    || name.startsWith(QLatin1String("client/")))
                    continue;
                if (!pictures.contains(name))
                    pictures.insert(name, root.relativeFilePath(path));
            }
        }
    }
    return pictures;
}

// Each path becomes a row named after the picture and the first file that names it. The check on
// one known path fails if the scan no longer finds what it should.
void TestResourceTables::shippedPicturesForEveryPathInUse_data()
{
    QTest::addColumn<QString>("picture");
    const QMap<QString, QString> pictures = picturesInUse();
    // The scan finds the tray icon, which is named by its whole path.
    QVERIFY(pictures.contains(QStringLiteral("webres/images/capital/logo16.png")));
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        QTest::newRow(qPrintable(it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')'))) << it.key();
}

// A path is taken from the application directory, or from the pages' picture folder where the code adds its
// folder at run time (the room's image list, the main menu's icons).
void TestResourceTables::shippedPicturesForEveryPathInUse()
{
    QFETCH(QString, picture);
    // Looks in the dist folder of the source tree, not next to the executable as the award test
    // does.
    const QDir dist(QStringLiteral(HALVI_SOURCE_ROOT "/dist"));
    // A path room/a.png may thus be dist/room/a.png or dist/webres/images/room/a.png; one readable
    // picture in either place is enough.
    const QStringList places { picture, QStringLiteral("webres/images/") + picture };
    bool found = false;
    for (const QString &place : places)
        found = found || !QImage(dist.filePath(place)).isNull();
    QVERIFY2(found, qPrintable(picture + QStringLiteral(" is not shipped in dist/")));
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output is included after it to
// give the slots their meta-object code.
HALVI_TEST_MAIN(TestResourceTables)
#include "tst_ResourceTables.moc"
