/*
 * Checks how an emoticon table is read from XML and then used to find a picture by its shortcut
 * and to strip shortcuts from text. Most tests write a small XML fixture into a temporary
 * directory, load it into a local EmotionTable and compare the answers with literals. The
 * directory is made anew before each test function and each data row, so no fixture leaks into the
 * next. The last test loads the table beside the test program instead and checks the rules its
 * data must keep for lookup and removal to work.
 */
#include "framework/EmotionTable.h"

#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Ids 1 and 2 share a shortcut, so a lookup has to choose between them, and id 5 has none, so an
// empty search text could match it by mistake. reloadDoesNotDuplicate() counts on there being five
// entries.
const char *const kTwoSmiles = "<config>"
                               "<emotion><id>1</id><file>img/first.png</file><shortcut>:)</shortcut></emotion>"
                               "<emotion><id>2</id><file>img/second.png</file><shortcut>:)</shortcut></emotion>"
                               "<emotion><id>3</id><file>img/wink.png</file><shortcut>;)</shortcut></emotion>"
                               "<emotion><id>4</id><file>img/cat.png</file><shortcut>[Cat]</shortcut></emotion>"
                               "<emotion><id>5</id><file>img/none.png</file><desc>no shortcut</desc></emotion>"
                               "</config>";

} // namespace

class TestEmotionTable : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileByShortcut_data();
    void fileByShortcut();
    void removeShortcuts_data();
    void removeShortcuts();
    void readsEveryField();
    void unusableFileGivesEmptyTable_data();
    void unusableFileGivesEmptyTable();
    void reloadDoesNotDuplicate();
    void shippedTable();

private:
    // The file name is fixed, so a second call within one test replaces the first fixture.
    QString write(const QByteArray &xml);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestEmotionTable::init()
{
    // Resetting the pointer deletes the previous QTemporaryDir, which removes its directory and
    // files from disk.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestEmotionTable::write(const QByteArray &xml)
{
    const QString path = m_dir->filePath(QStringLiteral("emotion.xml"));
    QFile file(path);
    // A short write counts as a failure too. QVERIFY cannot be used here, because it returns
    // without a value and this method must return a path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
        qFatal("cannot write the emotion fixture");
    // The QFile is flushed and closed as it goes out of scope, so the caller can load the path at
    // once.
    return path;
}

void TestEmotionTable::fileByShortcut_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("file");

    QTest::newRow("first of two equal shortcuts") << ":)"
                                                  << "img/first.png";
    QTest::newRow("another") << ";)"
                             << "img/wink.png";
    QTest::newRow("other letter case") << "[cat]" << QString();
    QTest::newRow("exact only, not contained") << "a :) b" << QString();
    QTest::newRow("unknown") << ":(" << QString();
    // Id 5 has an empty shortcut, so a plain comparison would find it here; the lookup must return
    // nothing.
    QTest::newRow("empty text matches no emoticon without shortcut") << QString() << QString();
}

void TestEmotionTable::fileByShortcut()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, file);

    EmotionTable table;
    table.load(write(kTwoSmiles));
    // A hit is the entry's file put after the program's directory, so ":)" gives that directory
    // plus "/img/first.png". A miss is an empty string, without the directory.
    const QString expected = file.isEmpty() ? QString() : QCoreApplication::applicationDirPath() + '/' + file;
    QCOMPARE(table.fileByShortcut(shortcut), expected);
}

void TestEmotionTable::removeShortcuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Only the shortcuts go and the space between the words stays, which leaves "hi there".
    QTest::newRow("one shortcut three times") << ":)hi:) there:)"
                                              << "hi there";
    QTest::newRow("several shortcuts") << "a;)b[Cat]c:)"
                                       << "abc";
    QTest::newRow("other letter case kept") << "[cat] [CAT]"
                                            << "[cat] [CAT]";
    QTest::newRow("no shortcut") << "plain text"
                                 << "plain text";
    QTest::newRow("only shortcuts") << ":);)[Cat]" << QString("");
}

void TestEmotionTable::removeShortcuts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    EmotionTable table;
    table.load(write(kTwoSmiles));
    QCOMPARE(table.removeShortcuts(text), expected);
}

void TestEmotionTable::readsEveryField()
{
    EmotionTable table;
    table.load(write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<config>\n"
                     "  <other><emotion><id>99</id></emotion></other>\n"
                     "  <emotion>\n"
                     "    <id>12</id><desc>Smile</desc><tooltip>A smile</tooltip><extra>x</extra>\n"
                     "    <file>webres/images/def/smile.png</file><shortcut>[smile]</shortcut>\n"
                     "  </emotion>\n"
                     "  <emotion><id>not a number</id><shortcut>[odd]</shortcut></emotion>\n"
                     "</config>\n"));

    const QList<EmotionItem> &items = table.items();
    // The emoticon with id 99 lies inside another element and is not counted: only direct children
    // of the root are read, which leaves id 12 and the one with the bad id.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].id, 12u);
    QCOMPARE(items[0].desc, QStringLiteral("Smile"));
    QCOMPARE(items[0].tooltip, QStringLiteral("A smile"));
    QCOMPARE(items[0].file, QStringLiteral("webres/images/def/smile.png"));
    QCOMPARE(items[0].shortcut, QStringLiteral("[smile]"));
    // A bad id is read as 0 and the emoticon is still offered.
    QCOMPARE(items[1].id, 0u);
    QCOMPARE(items[1].file, QString());
    // This entry has no file, yet its lookup is not empty, so a non-empty path does not prove that
    // there is a picture.
    QVERIFY(!table.fileByShortcut(QStringLiteral("[odd]")).isEmpty());
}

void TestEmotionTable::unusableFileGivesEmptyTable_data()
{
    QTest::addColumn<QByteArray>("xml");

    QTest::newRow("root is not config") << QByteArray(
        "<emotions><emotion><shortcut>:)</shortcut></emotion></emotions>");
    // The emoticon is complete before the missing end tag is noticed, so entries read up to an
    // error must be dropped as well.
    QTest::newRow("not well-formed") << QByteArray("<config><emotion><shortcut>:)</shortcut></emotion>");
    QTest::newRow("empty file") << QByteArray();
    // The dash is a mark for the test function, which then writes no file at all.
    QTest::newRow("missing file") << QByteArray("-");
}

void TestEmotionTable::unusableFileGivesEmptyTable()
{
    QFETCH(QByteArray, xml);

    const QString path = xml == "-" ? m_dir->filePath(QStringLiteral("absent.xml")) : write(xml);
    EmotionTable table;
    table.load(path);
    QVERIFY(table.items().isEmpty());
    QCOMPARE(table.fileByShortcut(QStringLiteral(":)")), QString());
    QCOMPARE(table.removeShortcuts(QStringLiteral("a :) b")), QStringLiteral("a :) b"));
}

void TestEmotionTable::reloadDoesNotDuplicate()
{
    EmotionTable table;
    const QString path = write(kTwoSmiles);
    table.load(path);
    table.load(path);
    // Loading replaces the entries; appending them would give 10.
    QCOMPARE(table.items().size(), 5);
}

void TestEmotionTable::shippedTable()
{
    EmotionTable table;
    table.load(QCoreApplication::applicationDirPath() + QStringLiteral("/data/emotion.xml"));
    QVERIFY(!table.items().isEmpty());

    QSet<QString> shortcuts;
    for (const EmotionItem &item : table.items()) {
        // An emoticon without a shortcut could never be found by fileByShortcut().
        QVERIFY2(!item.shortcut.isEmpty(), qPrintable(item.desc));
        // With two equal shortcuts the lookup gives the first, so the second picture could not be
        // reached.
        QVERIFY2(!shortcuts.contains(item.shortcut), qPrintable(item.shortcut));
        shortcuts.insert(item.shortcut);
        // Removing one shortcut must not cut into another, so none may hold another.
        for (const EmotionItem &other : table.items())
            QVERIFY(&other == &item || !other.shortcut.contains(item.shortcut));

        const QString path = table.fileByShortcut(item.shortcut);
        // QImage decodes the file, so a picture that is missing or unreadable fails here, with its
        // path in the message.
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        QCOMPARE(
            table.removeShortcuts(QStringLiteral("x") + item.shortcut + QStringLiteral("y")), QStringLiteral("xy"));
    }
}

HALVI_TEST_MAIN(TestEmotionTable)
#include "tst_EmotionTable.moc"
