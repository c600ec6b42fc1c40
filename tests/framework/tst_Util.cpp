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
    void cropFitsTheCard_data();
    void cropFitsTheCard();
    void cropKeepsTheCutPixels();
    void emptyPathComesBackUnchanged();
    void unreadablePictureGivesEmptyAndNoStaleFile();
    void emptyCutGivesEmpty();
    void savePictureReplacesTheOldOne();
    void savePictureFailureIsLoggedAndKeepsTheOld_data();
    void savePictureFailureIsLoggedAndKeepsTheOld();
    void aLinkPlantedAtAPicturesNameIsReplaced_data();
    void aLinkPlantedAtAPicturesNameIsReplaced();

private:
    QString picture(int width, int height);

    QScopedPointer<QTemporaryDir> m_dir;
    QTemporaryDir m_logs;
};

void TestUtil::initTestCase()
{
    // The log goes to a folder of the test's own.
    QVERIFY(m_logs.isValid());
    CLogManager::SetApplicationDir(m_logs.path());
    QVERIFY(CLogManager::Init(QString()));
}

void TestUtil::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestUtil::picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    }
    const QString path = m_dir->filePath(QStringLiteral("source.png"));
    if (!image.save(path))
        qFatal("cannot write the picture fixture");
    return path;
}

void TestUtil::isJumpLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("jump");
    const QString link = QStringLiteral("<a gid=\"12\" type=\"jump\" zid=\"3\" href=\"ghop\">Room</a>");
    QTest::newRow("link") << link << true;
    QTest::newRow("blanks around") << QStringLiteral("  ") + link + QStringLiteral("   ") << true;
    QTest::newRow("blanks inside the tag")
        << QStringLiteral("<a   gid=1 type=\"jump\"   zid=2 href=\"ghop\">x</a>") << true;
    QTest::newRow("empty name") << QStringLiteral("<a gid=1type=\"jump\" zid= href=\"ghop\"></a>") << true;
    QTest::newRow("text after") << link + QStringLiteral(" x") << false;
    QTest::newRow("line break after") << link + QStringLiteral("\n") << false;
    QTest::newRow("text before") << QStringLiteral("x ") + link << false;
    QTest::newRow("tab before") << QStringLiteral("\t") + link << false;
    QTest::newRow("capital A") << QStringLiteral("<A gid=1 type=\"jump\" zid=2 href=\"ghop\">x</A>") << false;
    QTest::newRow("other type") << QStringLiteral("<a gid=1 type=\"Jump\" zid=2 href=\"ghop\">x</a>") << false;
    QTest::newRow("misspelt href") << QStringLiteral("<a gid=1 type=\"jump\" zid=2 herf=\"ghop\">x</a>") << false;
    QTest::newRow("no zid") << QStringLiteral("<a gid=1 type=\"jump\" href=\"ghop\">x</a>") << false;
    QTest::newRow("name over lines") << QStringLiteral("<a gid=1 type=\"jump\" zid=2 href=\"ghop\">a\nb</a>") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestUtil::isJumpLink()
{
    QFETCH(QString, text);
    QFETCH(bool, jump);
    QCOMPARE(Util::isJumpLink(text), jump);
}

void TestUtil::cropFitsTheCard_data()
{
    QTest::addColumn<QRect>("cut");
    QTest::addColumn<QSize>("saved");
    QTest::newRow("exact card size") << QRect(10, 20, 284, 170) << QSize(284, 170);
    QTest::newRow("wide") << QRect(0, 0, 568, 170) << QSize(284, 85);
    QTest::newRow("tall") << QRect(0, 0, 100, 340) << QSize(50, 170);
    QTest::newRow("small is enlarged") << QRect(0, 0, 142, 85) << QSize(284, 170);
    // Only the part inside the picture is cut: 142 x 85 of this one, then enlarged.
    QTest::newRow("partly outside is clipped") << QRect(458, 315, 284, 170) << QSize(284, 170);
}

void TestUtil::cropFitsTheCard()
{
    QFETCH(QRect, cut);
    QFETCH(QSize, saved);
    const QString source = picture(600, 400);
    const QString path = Util::cropImageToTemp(source, cut.x(), cut.y(), cut.width(), cut.height());
    QCOMPARE(path, DesktopShell::userDataFolder() + QStringLiteral("img/temp/temp.png"));
    QVERIFY(!path.startsWith(QCoreApplication::applicationDirPath()));
    QImage result(path);
    QCOMPARE(result.size(), saved);
}

void TestUtil::cropKeepsTheCutPixels()
{
    const QString source = picture(600, 400);
    const QString path = Util::cropImageToTemp(source, 10, 20, 284, 170);
    const QImage result(path);
    QCOMPARE(result.pixel(0, 0), qRgb(10, 20, 128));
    QCOMPARE(result.pixel(283, 169), qRgb(293 % 256, 189, 128));
}

void TestUtil::emptyPathComesBackUnchanged()
{
    QCOMPARE(Util::cropImageToTemp(QString(), 0, 0, 10, 10), QString());
}

void TestUtil::unreadablePictureGivesEmptyAndNoStaleFile()
{
    const QString good = Util::cropImageToTemp(picture(300, 200), 0, 0, 284, 170);
    QVERIFY(QFile::exists(good));

    const QString broken = m_dir->filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QCOMPARE(Util::cropImageToTemp(broken, 0, 0, 10, 10), QString());
    QVERIFY(!QFile::exists(good));
    QCOMPARE(Util::cropImageToTemp(m_dir->filePath(QStringLiteral("missing.png")), 0, 0, 10, 10), QString());
}

void TestUtil::emptyCutGivesEmpty()
{
    const QString good = Util::cropImageToTemp(picture(300, 200), 0, 0, 284, 170);
    QVERIFY(QFile::exists(good));
    QCOMPARE(Util::cropImageToTemp(picture(300, 200), 0, 0, 0, 10), QString());
    QCOMPARE(Util::cropImageToTemp(picture(300, 200), 300, 0, 10, 10), QString());
    QCOMPARE(Util::cropImageToTemp(picture(300, 200), -20, -20, 10, 10), QString());
    // The picture of the earlier call is gone, so nothing can upload it by mistake.
    QVERIFY(!QFile::exists(good));
}

void TestUtil::savePictureReplacesTheOldOne()
{
    const QString target = m_dir->filePath(QStringLiteral("made/here/shot.png"));
    QImage first(16, 8, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(Util::savePicture(first, target));
    QImage second(4, 4, QImage::Format_RGB32);
    second.fill(Qt::blue);
    QVERIFY(Util::savePicture(second, target));
    const QImage saved(target);
    QCOMPARE(saved.size(), QSize(4, 4));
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
    if (blocker == QLatin1String("file-as-folder")) {
        QFile file(m_dir->filePath(QStringLiteral("temp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        target = m_dir->filePath(QStringLiteral("temp/shot.png"));
    } else {
        target = m_dir->filePath(QStringLiteral("shot.png"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
    }
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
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
    const QString target = DesktopShell::userDataFolder() + QStringLiteral("img/temp/") + name;
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QFile::remove(target);
    const QString victim = m_dir->filePath(QStringLiteral("victim-") + name);
    writeBytes(victim, "precious");
    QVERIFY(QFile::link(victim, target));

    QCOMPARE(Util::cropImageToFile(
                 picture(300, 200), QRect(0, 0, 284, 170), QSize(284, 170), target, ImageGate::kCardLimits),
        Util::Cut::Saved);
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(QImage(target).size(), QSize(284, 170));
    QCOMPARE(readBytes(victim), QByteArray("precious"));
    QVERIFY(QFile::remove(target));
}

HALVI_TEST_MAIN(TestUtil)
#include "tst_Util.moc"
