/*
 * Checks Util's link test and picture saving, the latter on real files. initTestCase sends the
 * program's log to a folder of the suite once, before the tests, so that a failed save can be
 * checked by what it logged. init then gives each test run, and each data row, a new empty folder
 * in m_dir. The saveCut tests write to per-user paths that lie outside m_dir, so those targets are
 * gone again by the end of the test.
 */
#include "app/CLogManager.h"
#include "framework/Util.h"
#include "platform/DesktopShell.h"

#include "support/MainLog.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using halvi::test::readBytes;
using halvi::test::writeBytes;

class TestUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void isJumpLink_data();
    void isJumpLink();
    void aCutThatCouldNotBeReadLeavesNoStalePicture();
    void savePictureReplacesTheOldOne();
    void savePictureFailureIsLoggedAndKeepsTheOld_data();
    void savePictureFailureIsLoggedAndKeepsTheOld();
    void aLinkPlantedAtAPicturesNameIsReplaced_data();
    void aLinkPlantedAtAPicturesNameIsReplaced();

private:
    // Held by pointer so that init can replace it: resetting it destroys the previous
    // QTemporaryDir, which removes its folder and whatever a test left there.
    QScopedPointer<QTemporaryDir> m_dir;
    QTemporaryDir m_logs;
};

void TestUtil::initTestCase()
{
    // The log goes to a folder of the test's own.
    QVERIFY(m_logs.isValid());
    CLogManager::SetApplicationDir(m_logs.path());
    // A failure in initTestCase makes Qt Test skip the test functions, so the log checks do not
    // run without a log.
    QVERIFY(CLogManager::Init(QString()));
}

void TestUtil::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestUtil::isJumpLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("jump");
    const QString link = QStringLiteral("<a gid=\"12\" type=\"jump\" zid=\"3\" href=\"ghop\">Room</a>");
    QTest::newRow("link") << link << true;
    // Only blanks may surround the link: the rows with a tab before it and a line break after it
    // are refused, so trimming general white space would be too generous.
    QTest::newRow("blanks around") << QStringLiteral("  ") + link + QStringLiteral("   ") << true;
    QTest::newRow("blanks inside the tag")
        << QStringLiteral("<a   gid=1 type=\"jump\"   zid=2 href=\"ghop\">x</a>") << true;
    // Loose between the attributes: no blank after the gid's 1, no zid value and no name, yet
    // still a link.
    QTest::newRow("empty name") << QStringLiteral("<a gid=1type=\"jump\" zid= href=\"ghop\"></a>") << true;
    QTest::newRow("text after") << link + QStringLiteral(" x") << false;
    // Guards the end of the match: in a regular expression a plain $ would also match before a
    // final line break.
    QTest::newRow("line break after") << link + QStringLiteral("\n") << false;
    QTest::newRow("text before") << QStringLiteral("x ") + link << false;
    QTest::newRow("tab before") << QStringLiteral("\t") + link << false;
    QTest::newRow("capital A") << QStringLiteral("<A gid=1 type=\"jump\" zid=2 href=\"ghop\">x</A>") << false;
    QTest::newRow("other type") << QStringLiteral("<a gid=1 type=\"Jump\" zid=2 href=\"ghop\">x</a>") << false;
    QTest::newRow("misspelt href") << QStringLiteral("<a gid=1 type=\"jump\" zid=2 herf=\"ghop\">x</a>") << false;
    QTest::newRow("no zid") << QStringLiteral("<a gid=1 type=\"jump\" href=\"ghop\">x</a>") << false;
    // The name may hold a line break, which a regular expression's dot does not match by default.
    QTest::newRow("name over lines") << QStringLiteral("<a gid=1 type=\"jump\" zid=2 href=\"ghop\">a\nb</a>") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestUtil::isJumpLink()
{
    QFETCH(QString, text);
    QFETCH(bool, jump);
    QCOMPARE(Util::isJumpLink(text), jump);
}

// An upload that follows a failed read must never pick up the picture of an earlier one.
void TestUtil::aCutThatCouldNotBeReadLeavesNoStalePicture()
{
    const QString target = Util::cardCutFile();
    // A per-user file: the application directory may be shared or read-only.
    QVERIFY(!target.startsWith(QCoreApplication::applicationDirPath()));
    // A picture has to be there first, or the last check would pass even if saveCut removed
    // nothing.
    QImage earlier(284, 170, QImage::Format_RGB32);
    earlier.fill(Qt::red);
    QCOMPARE(Util::saveCut(earlier, target), Util::Cut::Saved);
    QVERIFY(QFile::exists(target));
    QCOMPARE(Util::saveCut(QImage(), target), Util::Cut::Unreadable);
    QVERIFY(!QFile::exists(target));
}

void TestUtil::savePictureReplacesTheOldOne()
{
    // The folders made/here do not exist yet, so savePicture has to create them.
    const QString target = m_dir->filePath(QStringLiteral("made/here/shot.png"));
    QImage first(16, 8, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(Util::savePicture(first, target));
    QImage second(4, 4, QImage::Format_RGB32);
    second.fill(Qt::blue);
    QVERIFY(Util::savePicture(second, target));
    const QImage saved(target);
    QCOMPARE(saved.size(), QSize(4, 4));
    // PNG keeps colours exactly, so the pixel can be compared as it is: blue from the second
    // picture, not red from the first.
    QCOMPARE(saved.pixel(0, 0), qRgb(0, 0, 255));
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList { QStringLiteral("shot.png") });
}

void TestUtil::savePictureFailureIsLoggedAndKeepsTheOld_data()
{
    QTest::addColumn<QString>("blocker");
    // A regular file where the folder should be: no permission bits involved, so it holds for root too.
    QTest::newRow("folder cannot be made") << "file-as-folder";
    // A folder where the file should be: it cannot be replaced.
    QTest::newRow("file cannot be replaced") << "folder-as-file";
}

void TestUtil::savePictureFailureIsLoggedAndKeepsTheOld()
{
    QFETCH(QString, blocker);
    QString target;
    // With temp an empty regular file, temp/shot.png has no folder to go in and none can be made
    // under that name.
    if (blocker == QLatin1String("file-as-folder")) {
        QFile file(m_dir->filePath(QStringLiteral("temp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        target = m_dir->filePath(QStringLiteral("temp/shot.png"));
    } else {
        target = m_dir->filePath(QStringLiteral("shot.png"));
        // Creates shot.png itself as a folder; the subfolder keeps it from being empty, so
        // removing it as an empty folder would fail too.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
    }
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // Marks where the log ends now, so that only text added by this save is searched and not a
    // message from an earlier row.
    const int from = halvi::test::mainLog().size();
    QVERIFY(!Util::savePicture(picture, target));
    QVERIFY(!QFileInfo(target).isFile());
    if (blocker == QLatin1String("folder-as-file"))
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    // The log names the file and why.
    const QString logged = halvi::test::mainLog().mid(from);
    QVERIFY2(logged.contains(QStringLiteral("The picture %1 could not be saved: ").arg(target)), qPrintable(logged));
}

void TestUtil::aLinkPlantedAtAPicturesNameIsReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the card's picture") << "temp.png";
    QTest::newRow("the own picture") << "new_image.png";
}

// The program's own pictures in the per-user folder: a link another program planted at the name is replaced by
// the picture, and the file it pointed to keeps its bytes.
void TestUtil::aLinkPlantedAtAPicturesNameIsReplaced()
{
    QFETCH(QString, name);
    // Joined without a separator, so this relies on userDataFolder() ending in one.
    const QString target = DesktopShell::userDataFolder() + QStringLiteral("img/temp/") + name;
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    // Clears a leftover of an earlier run, since QFile::link fails when the link's name is taken.
    QFile::remove(target);
    const QString victim = m_dir->filePath(QStringLiteral("victim-") + name);
    writeBytes(victim, "precious");
    QVERIFY(QFile::link(victim, target));

    QImage cut(284, 170, QImage::Format_RGB32);
    cut.fill(Qt::darkCyan);
    QCOMPARE(Util::saveCut(cut, target), Util::Cut::Saved);
    // Had the save written through the link, the link would still be here and the victim would
    // hold the picture's bytes.
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(QImage(target).size(), QSize(284, 170));
    QCOMPARE(readBytes(victim), QByteArray("precious"));
    // This file lies outside m_dir, so it is not removed with the temporary folder.
    QVERIFY(QFile::remove(target));
}

HALVI_TEST_MAIN(TestUtil)
#include "tst_Util.moc"
