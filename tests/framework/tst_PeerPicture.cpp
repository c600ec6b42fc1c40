// A picture another person chose reaches the screen only as a copy the client made from gated pixels, fitted into
// the box it is shown in: a phone's photo and a large PNG become small copies, while a file whose head claims a
// huge picture, an SVG or a GIF named .png, or a text, shows the default picture and is named once in the main log.
// Copies are made once per picture and version, in a folder of the owner's alone, replaced when the picture
// changes and never shown for a picture that is gone.
#include "framework/PeerPicture.h"

#include "app/CLogManager.h"
#include "support/GuiTurns.h"
#include "support/MainLog.h"
#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kDefault = QStringLiteral("/default.png");

// What a caller was told later, and how often.
struct Told
{
    QStringList paths;
    PeerPicture::Shown record()
    {
        return [this](const QString &path) { paths.append(path); };
    }
};

int modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

} // namespace

class tst_PeerPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_logs;

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Asks for the picture and waits for the later answer: the path shown in the end.
    QString shownInTheEnd(const QString &path, const QSize &box)
    {
        Told told;
        const QString now = PeerPicture::instance()->shown(path, box, kDefault, this, told.record());
        if (now != kDefault)
            return now;
        if (!QTest::qWaitFor([&told] { return !told.paths.isEmpty(); }, 20000))
            return QStringLiteral("no answer");
        return told.paths.size() == 1 ? told.paths.first() : QStringLiteral("more than one answer");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_logs.isValid());
        // The logs and the INI files go to the suite's own folder, never into the build's application directory.
        CLogManager::SetApplicationDir(m_logs.path());
        QVERIFY(CLogManager::Init(m_logs.path() + QStringLiteral("/Log")));
        // The engine keeps every picture under the name of its record's extension, whatever its bytes are.
        QVERIFY(!halvi::test::writePicture(file("photo.png"), 4000, 3000, "JPEG", true).isEmpty());
        QVERIFY(halvi::test::writeBigPng(file("big.png"), 4000, 4000));
        QVERIFY(halvi::test::writeBigPng(file("huge.png"), 14000, 14000));
        QVERIFY(!halvi::test::writePicture(file("small.png"), 60, 40).isEmpty());
        halvi::test::writeBytes(file("claims.png"), halvi::test::pngHeadClaiming(30000, 30000));
        const QByteArray jpegClaim = halvi::test::jpegHeadClaiming(60000, 60000);
        QVERIFY(!jpegClaim.isEmpty());
        halvi::test::writeBytes(file("claims-jpeg.png"), jpegClaim);
        halvi::test::writeBytes(file("svg.png"), halvi::test::svgClaiming(23000));
        halvi::test::writeBytes(
            file("texts.png"), halvi::test::pngWith(halvi::test::pngCompressedText(32 * 1024 * 1024)));
        halvi::test::writeBytes(file("animated.png"), halvi::test::animatedGif());
        halvi::test::writeBytes(file("text.png"), "not a picture");
    }

    void copyOrDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("copy"); // invalid: the default shows

        const QSize card = PeerPicture::kCardBox;
        QTest::newRow("phone photo") << "photo.png" << card << QSize(160, 120);
        QTest::newRow("phone photo as an icon") << "photo.png" << PeerPicture::kIconBox << QSize(64, 48);
        QTest::newRow("PNG over 2048 square") << "big.png" << card << QSize(160, 160);
        QTest::newRow("small picture, never enlarged") << "small.png" << card << QSize(60, 40);
        QTest::newRow("PNG with inflating texts") << "texts.png" << card << QSize(64, 64);
        QTest::newRow("PNG of 14000 square") << "huge.png" << card << QSize();
        QTest::newRow("PNG head claiming 30000 square") << "claims.png" << card << QSize();
        QTest::newRow("JPEG head claiming 60000 square") << "claims-jpeg.png" << card << QSize();
        QTest::newRow("SVG named .png") << "svg.png" << card << QSize();
        QTest::newRow("animated GIF named .png") << "animated.png" << card << QSize();
        QTest::newRow("text named .png") << "text.png" << card << QSize();
    }

    void copyOrDefault()
    {
        QFETCH(QString, name);
        QFETCH(QSize, box);
        QFETCH(QSize, copy);
        const int from = halvi::test::mainLog().size();
        const QString shown = shownInTheEnd(file(name), box);
        if (!copy.isValid()) {
            QCOMPARE(shown, kDefault);
            const QString log = halvi::test::mainLog().mid(from);
            QCOMPARE(log.count(QStringLiteral("picture not shown: ") + file(name)), 1);
            // Asked again, it is neither read nor named again.
            Told told;
            QCOMPARE(PeerPicture::instance()->shown(file(name), box, kDefault, this, told.record()), kDefault);
            QCOMPARE(halvi::test::mainLog().mid(from).count(file(name)), 1);
            QVERIFY(told.paths.isEmpty());
            return;
        }
        QVERIFY(shown.startsWith(PeerPicture::folder() + QLatin1Char('/')));
        QImageReader reader(shown);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), copy);
        QCOMPARE(modeOf(shown), 0600);
        QCOMPARE(modeOf(PeerPicture::folder()), 0700);
        // Made once: asked again, the copy is there at once.
        Told told;
        QCOMPARE(PeerPicture::instance()->shown(file(name), box, kDefault, this, told.record()), shown);
        QVERIFY(told.paths.isEmpty());
    }

    // The engine writes a new picture over the old one: a new copy replaces the old, which is taken away.
    void aChangedPictureGetsANewCopy()
    {
        const QString path = file("changing.png");
        QVERIFY(!halvi::test::writePicture(path, 300, 300).isEmpty());
        const QString first = shownInTheEnd(path, PeerPicture::kCardBox);
        QVERIFY(first.startsWith(PeerPicture::folder()));
        QVERIFY(!halvi::test::writePicture(path, 200, 100).isEmpty());
        const QString second = shownInTheEnd(path, PeerPicture::kCardBox);
        QVERIFY(second.startsWith(PeerPicture::folder()));
        QVERIFY(second != first);
        QCOMPARE(QImageReader(second).size(), QSize(160, 80));
        QVERIFY(!QFileInfo::exists(first));

        // A refused version is not shown, and the next good one is.
        halvi::test::writeBytes(path, halvi::test::svgClaiming(23000));
        QCOMPARE(shownInTheEnd(path, PeerPicture::kCardBox), kDefault);
        QVERIFY(!halvi::test::writePicture(path, 100, 100).isEmpty());
        QCOMPARE(QImageReader(shownInTheEnd(path, PeerPicture::kCardBox)).size(), QSize(100, 100));
    }

    // A copy never stands in for a picture that is gone.
    void aPictureThatIsGoneShowsTheDefault()
    {
        const QString path = file("leaving.png");
        QVERIFY(!halvi::test::writePicture(path, 300, 300).isEmpty());
        const QString copy = shownInTheEnd(path, PeerPicture::kCardBox);
        QVERIFY(copy.startsWith(PeerPicture::folder()));
        QVERIFY(QFile::remove(path));
        Told told;
        QCOMPARE(PeerPicture::instance()->shown(path, PeerPicture::kCardBox, kDefault, this, told.record()), kDefault);
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(
            PeerPicture::instance()->shown(file("never.png"), PeerPicture::kCardBox, kDefault, this, told.record()),
            kDefault);
        QTest::qWait(50);
        QVERIFY(told.paths.isEmpty());
    }

    // The call only starts the read: the GUI thread goes on turning while a large picture is decoded.
    void theReadIsOffTheGuiThread()
    {
        const QString path = file("turns.png");
        QVERIFY(halvi::test::writeBigPng(path, 4000, 4000));
        halvi::test::GuiTurns turns;
        Told told;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(PeerPicture::instance()->shown(path, PeerPicture::kCardBox, kDefault, this, told.record()), kDefault);
        const qint64 call = clock.elapsed();
        const int turnsAtCall = turns.count();
        QTRY_COMPARE_WITH_TIMEOUT(told.paths.size(), 1, 20000);
        QVERIFY2(
            call * 10 <= clock.elapsed(), qPrintable(QStringLiteral("%1 of %2 ms").arg(call).arg(clock.elapsed())));
        QVERIFY(turns.count() > turnsAtCall);
    }

    // Everyone who asked while the copy was made is told, except one that is gone.
    void everyWaiterThatLivesIsTold()
    {
        const QString path = file("waited.png");
        QVERIFY(!halvi::test::writePicture(path, 500, 500).isEmpty());
        Told first;
        Told second;
        Told gone;
        auto *context = new QObject;
        PeerPicture *pictures = PeerPicture::instance();
        QCOMPARE(pictures->shown(path, PeerPicture::kIconBox, kDefault, this, first.record()), kDefault);
        QCOMPARE(pictures->shown(path, PeerPicture::kIconBox, kDefault, context, gone.record()), kDefault);
        QCOMPARE(pictures->shown(path, PeerPicture::kIconBox, kDefault, this, second.record()), kDefault);
        delete context;
        QTRY_COMPARE_WITH_TIMEOUT(first.paths.size(), 1, 20000);
        QCOMPARE(second.paths, first.paths);
        QVERIFY(gone.paths.isEmpty());
        QCOMPARE(QImageReader(first.paths.first()).size(), QSize(64, 64));
    }
};

HALVI_TEST_MAIN(tst_PeerPicture)
#include "tst_PeerPicture.moc"
