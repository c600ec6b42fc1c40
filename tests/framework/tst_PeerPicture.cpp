// A picture another person chose reaches the screen only as a copy the client made from gated pixels, fitted into
// the box it is shown in: a phone's photo and a large PNG become small copies, while a file whose head claims a
// huge picture, an SVG or a GIF named .png, or a text, shows the default picture and is named once in the main log.
// Copies are made once per picture and version, in a folder of the owner's alone, replaced when the picture
// changes (but not for the same bytes written anew) and never shown for a picture that is gone. Only a file the
// client wrote at a copy's name is shown; and the folder keeps to its bounds over the next start, whatever it grew
// to with thousands of people's pictures.
#include "framework/PeerPicture.h"

#include "app/CLogManager.h"
#include "framework/PictureCopyFolder.h"
#include "support/GuiTurns.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kDefault = QStringLiteral("/default.png");

// A read of a large picture takes a second or two on an idle machine.
int readWait()
{
    return halvi::test::MachinePace::paced(15000);
}

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool isPlainFile(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Sets the file's modification time, which is its time of last use in the copies' folder.
bool setUsed(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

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
    QString shownInTheEnd(const QString &path, const QSize &box, PeerPicture *pictures = PeerPicture::instance())
    {
        Told told;
        const QString now = pictures->shown(path, box, kDefault, this, told.record());
        if (now != kDefault)
            return now;
        if (!QTest::qWaitFor([&told] { return !told.paths.isEmpty(); }, readWait()))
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
        QTRY_COMPARE_WITH_TIMEOUT(told.paths.size(), 1, readWait());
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
        QTRY_COMPARE_WITH_TIMEOUT(first.paths.size(), 1, readWait());
        QCOMPARE(second.paths, first.paths);
        QVERIFY(gone.paths.isEmpty());
        QCOMPARE(QImageReader(first.paths.first()).size(), QSize(64, 64));
    }

    // The engine writes a picture anew with the same bytes (the live anchor's, at every update): its copy stays
    // the one made of them, moved to the new version's name, and the file is neither checked nor decoded again.
    void theSameBytesWrittenAnewKeepTheirCopy()
    {
        const QString path = file("rewritten.png");
        QVERIFY(!halvi::test::writePicture(path, 300, 300).isEmpty());
        const QByteArray bytes = halvi::test::readBytes(path);
        const QString first = shownInTheEnd(path, PeerPicture::kCardBox);
        QVERIFY(first.startsWith(PeerPicture::folder()));
        const ino_t made = inodeOf(first);
        QVERIFY(QFile::remove(path));
        halvi::test::writeBytes(path, bytes);
        const QString second = shownInTheEnd(path, PeerPicture::kCardBox);
        QVERIFY(second.startsWith(PeerPicture::folder()));
        QVERIFY(second != first);
        QVERIFY(!QFileInfo::exists(first));
        // The very file written before: a new copy would be a new file.
        QCOMPARE(inodeOf(second), made);
        // Other bytes are read again.
        QVERIFY(!halvi::test::writePicture(path, 200, 100).isEmpty());
        const QString third = shownInTheEnd(path, PeerPicture::kCardBox);
        QCOMPARE(QImageReader(third).size(), QSize(160, 80));
    }

    // Whatever stands at a copy's name and is not the copy the client wrote is replaced, never shown: in the next
    // run of the client, which finds it in the folder, and in the run that made the copy.
    void onlyTheClientsCopyIsShown_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("nextRun");
        for (const bool next : { true, false }) {
            const char *run = next ? "next run" : "same run";
            QTest::addRow("%s: link to a huge picture", run) << "link to huge" << next;
            QTest::addRow("%s: link to a picture that fits", run) << "link to small" << next;
            QTest::addRow("%s: a huge picture's bytes", run) << "copy of huge" << next;
            QTest::addRow("%s: a text", run) << "text" << next;
        }
        QTest::newRow("next run: a FIFO") << "fifo" << true;
    }

    void onlyTheClientsCopyIsShown()
    {
        QFETCH(QString, planted);
        QFETCH(bool, nextRun);
        const QString path = file(QStringLiteral("planted-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(!halvi::test::writePicture(path, 300, 300).isEmpty());
        auto made = std::make_unique<PeerPicture>(nullptr);
        const QString copy = shownInTheEnd(path, PeerPicture::kCardBox, made.get());
        QVERIFY(copy.startsWith(PeerPicture::folder()));
        if (nextRun)
            made.reset(new PeerPicture(nullptr));
        QVERIFY(QFile::remove(copy));
        if (planted == QLatin1String("link to huge"))
            QVERIFY(QFile::link(file("huge.png"), copy));
        else if (planted == QLatin1String("link to small"))
            QVERIFY(QFile::link(file("small.png"), copy));
        else if (planted == QLatin1String("copy of huge"))
            QVERIFY(QFile::copy(file("huge.png"), copy));
        else if (planted == QLatin1String("text"))
            halvi::test::writeBytes(copy, "not a picture");
        else
            QVERIFY(halvi::test::makeFifo(copy));
        Told told;
        QCOMPARE(made->shown(path, PeerPicture::kCardBox, kDefault, this, told.record()), kDefault);
        QTRY_COMPARE_WITH_TIMEOUT(told.paths.size(), 1, readWait());
        QCOMPARE(told.paths.first(), copy);
        QVERIFY(isPlainFile(copy));
        QCOMPARE(QImageReader(copy).size(), QSize(160, 160));
        // What a link pointed to is left alone.
        QVERIFY(isPlainFile(file("huge.png")));
        QVERIFY(isPlainFile(file("small.png")));
    }

    // Thousands of people's pictures, seen over months, and the next start of the client: the copies unused for a
    // month go, the rest keeps to the byte bound (the longest unused go first), and what the running client shows
    // stays.
    void theFolderKeepsToItsBoundsOverARestart()
    {
        const QString shownNow = shownInTheEnd(file("small.png"), PeerPicture::kIconBox);
        QVERIFY(shownNow.startsWith(PeerPicture::folder()));
        const QDir folder(PeerPicture::folder());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        constexpr qint64 kDay = 24 * 3600;
        // 2,000 peers, three boxes each, and one more: a third of them last seen more than a month ago. Each is a
        // file of 20 KiB (a hole on disk): 117 MiB in all, 78 MiB of them used within the month.
        const QByteArray head = halvi::test::readBytes(shownNow).left(64);
        QStringList recent;
        for (int i = 0; i < 6001; ++i) {
            const QString name = QStringLiteral("%1-%2.png")
                                     .arg(QStringLiteral("%1").arg(i, 24, 16, QLatin1Char('0')))
                                     .arg(QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')));
            const QString path = folder.filePath(name);
            QVERIFY(halvi::test::writeSparse(path, head, 20 * 1024));
            const qint64 used = i < 2000 ? now - 31 * kDay - i : now - 29 * kDay + i * 400;
            QVERIFY(setUsed(path, used));
            if (i >= 2000)
                recent.append(path);
        }
        // A link planted among them.
        QVERIFY(QFile::link(
            file("huge.png"), folder.filePath(QStringLiteral("%1-%2.png").arg(QString(24, 'e'), QString(16, 'e')))));

        PeerPicture restarted(nullptr);
        QSignalSpy trimmed(&restarted, &PeerPicture::folderTrimmed);
        QVERIFY(trimmed.wait(halvi::test::MachinePace::paced(10000)));
        qint64 bytes = 0;
        int copies = 0;
        for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
            QVERIFY2(!info.isSymLink(), qPrintable(info.fileName()));
            QVERIFY2(now - info.lastModified().toSecsSinceEpoch() <= 30 * kDay, qPrintable(info.fileName()));
            bytes += info.size();
            ++copies;
        }
        QVERIFY2(bytes <= PictureCopyFolder::kMostBytes, qPrintable(QString::number(bytes)));
        QCOMPARE(trimmed.first().value(1).toLongLong(), bytes);
        QCOMPARE(trimmed.first().value(0).toInt(), copies);
        // The longest unused of the recent ones went, the last used stayed.
        QVERIFY(!QFileInfo::exists(recent.first()));
        QVERIFY(QFileInfo::exists(recent.last()));
        // The running client's own copy is shown as before.
        QVERIFY(QFileInfo::exists(shownNow));
        QCOMPARE(shownInTheEnd(file("small.png"), PeerPicture::kIconBox, &restarted), shownNow);
        for (const QString &path : recent)
            QFile::remove(path);
    }
};

HALVI_TEST_MAIN(tst_PeerPicture)
#include "tst_PeerPicture.moc"
