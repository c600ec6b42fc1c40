// The copies' folder: a file is taken for a copy only when it is a plain PNG file of the user's that fits its box;
// a trim takes away what was unused for a month, then the longest unused until the rest keeps to the byte bound,
// and never what the running client used, nor what stands outside a copy's name.
#include "framework/PictureCopyFolder.h"

#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kDay = 24 * 3600;
const qint64 kNow = 2000000000; // in 2033

QString copyName(int i)
{
    return QStringLiteral("%1-%2.png")
        .arg(QStringLiteral("%1").arg(i, 24, 16, QLatin1Char('0')))
        .arg(QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')));
}

bool setUsed(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 usedAt(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_mtim.tv_sec) : -1;
}

} // namespace

class tst_PictureCopyFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!halvi::test::writePicture(file("card.png"), 160, 120).isEmpty());
        QVERIFY(!halvi::test::writePicture(file("wide.png"), 161, 20).isEmpty());
        QVERIFY(!halvi::test::writePicture(file("photo.jpg"), 100, 100, "JPEG").isEmpty());
        QVERIFY(halvi::test::writeBigPng(file("huge.png"), 14000, 14000));
        halvi::test::writeBytes(file("text.png"), "not a picture, but long enough for a head");
        QVERIFY(QFile::link(file("card.png"), file("link.png")));
        QVERIFY(halvi::test::makeFifo(file("fifo.png")));
        QVERIFY(QDir().mkpath(file("folder.png")));
        QVERIFY(::link(QFile::encodeName(file("card.png")).constData(),
                    QFile::encodeName(file("second-name.png")).constData())
            == 0);
        QVERIFY(QFile::copy(file("wide.png"), file("alone-wide.png")));
        QVERIFY(
            halvi::test::writeSparse(file("padded.png"), halvi::test::readBytes(file("wide.png")), 8 * 1024 * 1024));
    }

    void isCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("copy");
        QTest::newRow("a PNG that fits") << "alone-wide.png" << QSize(320, 320) << true;
        QTest::newRow("wider than the box") << "alone-wide.png" << QSize(160, 160) << false;
        QTest::newRow("a huge PNG") << "huge.png" << QSize(320, 320) << false;
        QTest::newRow("a JPEG") << "photo.jpg" << QSize(320, 320) << false;
        QTest::newRow("a text") << "text.png" << QSize(320, 320) << false;
        QTest::newRow("a link to a PNG that fits") << "link.png" << QSize(320, 320) << false;
        QTest::newRow("a file of two names") << "second-name.png" << QSize(320, 320) << false;
        QTest::newRow("more bytes than a copy takes") << "padded.png" << QSize(320, 320) << false;
        QTest::newRow("a FIFO") << "fifo.png" << QSize(320, 320) << false;
        QTest::newRow("a folder") << "folder.png" << QSize(320, 320) << false;
        QTest::newRow("nothing") << "none.png" << QSize(320, 320) << false;
    }

    void isCopy()
    {
        QFETCH(QString, name);
        QFETCH(QSize, box);
        QFETCH(bool, copy);
        QCOMPARE(PictureCopyFolder::isCopy(file(name), box), copy);
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << copyName(7) << true;
        QTest::newRow("upper case") << copyName(0xab).toUpper().replace(QStringLiteral(".PNG"), QStringLiteral(".png"))
                                    << false;
        QTest::newRow("short") << copyName(7).mid(1) << false;
        QTest::newRow("other kind") << copyName(7).replace(QStringLiteral(".png"), QStringLiteral(".jpg")) << false;
        QTest::newRow("settings") << "registry.ini" << false;
    }

    void copyNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, copy);
        QCOMPARE(PictureCopyFolder::isCopyName(name), copy);
    }

    // Unused for a month goes; the rest keeps to the byte bound, the longest unused first; the running client's
    // copies and whatever is no copy's stay; a link at a copy's name goes, and what it points to stays.
    void trim()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir folder(dir.path());
        const QByteArray head = halvi::test::readBytes(file("card.png")).left(64);
        auto make = [&](int i, qint64 used) {
            const QString path = folder.filePath(copyName(i));
            return halvi::test::writeSparse(path, head, 1000) && setUsed(path, used) ? path : QString();
        };
        const QString month = make(1, kNow - 31 * kDay);
        const QString old = make(2, kNow - 20 * kDay);
        const QString older = make(3, kNow - 25 * kDay);
        const QString recent = make(4, kNow - kDay);
        const QString running = make(5, kNow - 40); // used by the running client, which started a minute ago
        const QString runningOld = make(6, kNow - 31 * kDay);
        QVERIFY(setUsed(runningOld, kNow - 30)); // used again by it
        const QString other = folder.filePath(QStringLiteral("notes.txt"));
        halvi::test::writeBytes(other, "kept");
        QVERIFY(setUsed(other, kNow - 400 * kDay));
        const QString link = folder.filePath(copyName(9));
        QVERIFY(QFile::link(file("card.png"), link));
        const QString staleWrite
            = folder.filePath(QLatin1Char('.') + copyName(10) + QStringLiteral(".halvi-saving-abcdef"));
        halvi::test::writeBytes(staleWrite, "half");
        QVERIFY(setUsed(staleWrite, kNow - 2 * kDay));
        const QString write = folder.filePath(QLatin1Char('.') + copyName(11) + QStringLiteral(".halvi-saving-ghijkl"));
        halvi::test::writeBytes(write, "going on");
        QVERIFY(setUsed(write, kNow - 1));
        QVERIFY(QDir().mkpath(folder.filePath(copyName(12))));

        // Bound: room for three copies of the five the trim may take.
        const PictureCopyFolder::Trimmed left
            = PictureCopyFolder::trim(folder.path(), kNow, kNow - 60, { 30 * kDay, 3000 });
        QVERIFY(!QFileInfo::exists(month));
        QVERIFY(!QFileInfo::exists(older));
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(QFileInfo::exists(running));
        QVERIFY(QFileInfo::exists(runningOld));
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(!QFileInfo(link).isSymLink() && !QFileInfo::exists(link));
        QVERIFY(QFileInfo::exists(file("card.png")));
        QVERIFY(!QFileInfo::exists(staleWrite));
        QVERIFY(QFileInfo::exists(write));
        QVERIFY(QFileInfo(folder.filePath(copyName(12))).isDir());
        QCOMPARE(left.kept, 3);
        QCOMPARE(left.keptBytes, 3000);
        QCOMPARE(left.removed, 5);
        // A trim leaves the times of use as they were.
        QCOMPARE(usedAt(recent), kNow - kDay);
    }

    // The running client's copies stay even past the byte bound: they are on the screen.
    void theRunningClientsCopiesStayPastTheBound()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray head = halvi::test::readBytes(file("card.png")).left(64);
        for (int i = 0; i < 4; ++i) {
            const QString path = QDir(dir.path()).filePath(copyName(i));
            QVERIFY(halvi::test::writeSparse(path, head, 1000));
            QVERIFY(setUsed(path, kNow - i));
        }
        const PictureCopyFolder::Trimmed left
            = PictureCopyFolder::trim(dir.path(), kNow, kNow - 10, { 30 * kDay, 1000 });
        QCOMPARE(left.kept, 4);
        QCOMPARE(left.removed, 0);
        QCOMPARE(left.keptBytes, 4000);
    }

    // A file at a copy's name larger than any copy can be is no copy: it goes alone, whenever it last changed,
    // and counts towards no bound, so the copies beside it stay.
    void aFileLargerThanAnyCopyGoesAlone_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("changed");
        QTest::newRow("100 MiB, changed while the client runs") << qint64(100) * 1024 * 1024 << kNow - 1;
        QTest::newRow("100 MiB, changed a day ago") << qint64(100) * 1024 * 1024 << kNow - kDay;
        QTest::newRow("1 MiB, within the byte bound") << qint64(1024) * 1024 << kNow - kDay;
    }

    void aFileLargerThanAnyCopyGoesAlone()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, changed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir folder(dir.path());
        const QByteArray head = halvi::test::readBytes(file("card.png")).left(64);
        // Copies of 20 KiB used over the last ten days, none of them by the running client.
        constexpr int kCopies = 200;
        constexpr qint64 kCopyBytes = 20 * 1024;
        for (int i = 0; i < kCopies; ++i) {
            const QString path = folder.filePath(copyName(i));
            QVERIFY(halvi::test::writeSparse(path, head, kCopyBytes));
            QVERIFY(setUsed(path, kNow - 10 * kDay + i * 3600));
        }
        const QString large = folder.filePath(copyName(kCopies));
        QVERIFY(halvi::test::writeSparse(large, head, bytes));
        QVERIFY(setUsed(large, changed));

        const PictureCopyFolder::Trimmed left = PictureCopyFolder::trim(folder.path(), kNow, kNow - 60);
        QVERIFY(!QFileInfo::exists(large));
        QCOMPARE(left.removed, 1);
        QCOMPARE(left.kept, kCopies);
        QCOMPARE(left.keptBytes, kCopies * kCopyBytes);
        QCOMPARE(folder.entryList(QDir::Files).size(), kCopies);
    }

    void markUsed()
    {
        const QString path = file("marked.png");
        QVERIFY(QFile::copy(file("card.png"), path));
        PictureCopyFolder::markUsed(path, kNow - 5);
        QCOMPARE(usedAt(path), kNow - 5);
        // A link is marked itself, never what it points to.
        const qint64 target = usedAt(file("card.png"));
        PictureCopyFolder::markUsed(file("link.png"), kNow - 7);
        QCOMPARE(usedAt(file("card.png")), target);
    }
};

HALVI_TEST_MAIN(tst_PictureCopyFolder)
#include "tst_PictureCopyFolder.moc"
