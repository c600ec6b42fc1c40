/*
 * Checks which run folders the log cleaning deletes and which it must leave. Each test builds a
 * small tree in a temporary folder, calls LogFolderCleaner::clean with a root, the last run's
 * folder and the fixed time Now, and compares the returned paths with what is left on disk.
 * Folders in use are imitated by holding a LogFolderLock during the call. The last test runs the
 * same cleaning as a thread over two roots. As the clock is passed in, the results do not depend
 * on the day the tests run.
 */
#include "support/TestMain.h"

#include "app/LogFolderCleaner.h"
#include "app/LogFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Cut-off for this clock: 20240309120000.
const QDateTime Now(QDate(2024, 3, 10), QTime(12, 0, 0), Qt::LocalTime);

// What stands under the tested name. A matching name is not enough for deletion: it has to be a
// real folder.
enum class Entry { Folder, File, LinkToFolder };

bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

// Lets QTest store an Entry in a data column. The macro has to stand outside any namespace and
// after the enum.
Q_DECLARE_METATYPE(Entry)

class TestLogFolderCleaner : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("14 digits older than a day") << "20240301101010" << Entry::Folder << true;
        // 11:59:59 on 9 March is one second more than a day before Now. The next row is exactly a
        // day old and stays, so the comparison is strict.
        QTest::newRow("one second before the cut-off") << "20240309115959" << Entry::Folder << true;
        QTest::newRow("at the cut-off") << "20240309120000" << Entry::Folder << false;
        QTest::newRow("this run") << "20240310120000" << Entry::Folder << false;
        QTest::newRow("12 digits older") << "202403011010" << Entry::Folder << true;
        // A name of 12 digits has no seconds; this one means 12:00 on 9 March, which is the
        // cut-off itself and not before it.
        QTest::newRow("12 digits at the cut-off") << "202403091200" << Entry::Folder << false;
        // The number after the dash does not count towards the age; the 14 digits before it
        // decide.
        QTest::newRow("a second run of an older second") << "20240301101010-2" << Entry::Folder << true;
        QTest::newRow("a second run of this second") << "20240310120000-12" << Entry::Folder << false;
        QTest::newRow("a dash without a number") << "20240301101010-" << Entry::Folder << false;
        QTest::newRow("a dash and a letter") << "20240301101010-x" << Entry::Folder << false;
        // Old enough, but a number after a dash is accepted only behind 14 digits, not behind 12.
        QTest::newRow("12 digits and a number") << "202403011010-2" << Entry::Folder << false;
        QTest::newRow("8 digits") << "20240301" << Entry::Folder << false;
        // This name and the next have the right length of 14 characters and begin with 20, so only
        // a check of every character keeps them.
        QTest::newRow("20 and letters") << "20abcdefghijkl" << Entry::Folder << false;
        QTest::newRow("one letter") << "2024030110101x" << Entry::Folder << false;
        // Fourteen digits and old, but kept because the name does not begin with 20.
        QTest::newRow("not from this century") << "19990101000000" << Entry::Folder << false;
        QTest::newRow("crash folder name") << "LOG_20240301101010" << Entry::Folder << false;
        QTest::newRow("file with a run's name") << "20240301101010" << Entry::File << false;
        QTest::newRow("link with a run's name") << "20240301101010" << Entry::LinkToFolder << false;
    }

    void rules()
    {
        QFETCH(QString, name);
        QFETCH(Entry, entry);
        QFETCH(bool, deleted);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("Log"));
        QVERIFY(QDir().mkpath(root));
        // Lies beside the root and is the target of the link row; its file must survive in every
        // row.
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));

        const QString path = root + QLatin1Char('/') + name;
        switch (entry) {
        case Entry::Folder:
            // The file sits one level down, so the deletion has to be recursive to succeed.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/sub")));
            QVERIFY(writeFile(path + QStringLiteral("/sub/main.log")));
            break;
        case Entry::File:
            QVERIFY(writeFile(path));
            break;
        case Entry::LinkToFolder:
            // The link is created at path and points to outside. Going by the target alone it
            // would look like an old run folder.
            QVERIFY(QFile::link(outside, path));
            break;
        }

        const QStringList result = LogFolderCleaner::clean(root, QString(), Now);
        QCOMPARE(result, deleted ? QStringList { path } : QStringList());
        // exists() follows a link to its target, so isSymLink() is asked as well to see the link
        // itself.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !deleted);
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    }

    void keepsLastRunWithoutRegardToCase_data()
    {
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<bool>("trailingSeparator");
        QTest::newRow("as written") << false << false;
        QTest::newRow("other case") << true << false;
        QTest::newRow("trailing separator") << false << true;
    }

    void keepsLastRunWithoutRegardToCase()
    {
        QFETCH(bool, upperCase);
        QFETCH(bool, trailingSeparator);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("Log"));
        // Both folders are far older than the cut-off and differ by one second, so only the last
        // run's path can save the first.
        const QString last = root + QStringLiteral("/20240101000000");
        const QString other = root + QStringLiteral("/20240101000001");
        QVERIFY(QDir().mkpath(last));
        QVERIFY(QDir().mkpath(other));

        // Digits have no case; what changes is the rest of the path, such as Log becoming LOG. The
        // folder on disk keeps its spelling.
        QString kept = upperCase ? last.toUpper() : last;
        if (trailingSeparator)
            kept += QLatin1Char('/');
        QCOMPARE(LogFolderCleaner::clean(root, kept, Now), QStringList { other });
        QVERIFY(QFileInfo(last).isDir());
    }

    void linksInsideAreNotFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("Log"));
        const QString old = root + QStringLiteral("/20240101000000");
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(old));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));
        // The old folder is due for deletion and the link has to go with it, but as a link:
        // following it would delete keep.txt.
        QVERIFY(QFile::link(outside, old + QStringLiteral("/link")));

        QCOMPARE(LogFolderCleaner::clean(root, QString(), Now), QStringList { old });
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    }

    void linkedRootIsLeftAlone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/20240101000000")));
        const QString root = dir.filePath(QStringLiteral("Log"));
        // The root itself is the link here. The folder behind it has an old run's name and would
        // be deleted if the root were followed.
        QVERIFY(QFile::link(target, root));

        QCOMPARE(LogFolderCleaner::clean(root, QString(), Now), QStringList());
        QVERIFY(QFileInfo(target + QStringLiteral("/20240101000000")).isDir());
    }

    // A client that has run for more than a day holds its folder (or the "-2" one beside another's) and still writes
    // into it: the cleaning passes over it, and deletes the old folders no one holds.
    void foldersRunningClientsHoldAreKept_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("a run's folder") << "20240308101010";
        QTest::newRow("the folder beside another run's") << "20240308101010-2";
        QTest::newRow("the third one") << "20240308101010-3";
    }
    void foldersRunningClientsHoldAreKept()
    {
        QFETCH(QString, held);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("Log"));
        QStringList old;
        // All four are older than the cut-off, so the lock alone decides. They are listed in
        // ascending order, which the comparison below relies on.
        for (const char *name : { "20240308101010", "20240308101010-2", "20240308101010-3", "20240308101011" }) {
            old.append(root + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(QDir().mkpath(old.last()));
            QVERIFY(writeFile(old.last() + QStringLiteral("/main.log")));
        }
        const QString heldPath = root + QLatin1Char('/') + held;
        // take returns a descriptor, and the folder counts as held for as long as that stays open.
        const int hold = LogFolderLock::take(heldPath);
        QVERIFY(hold >= 0);
        // A failing check returns from the test early; the guard closes the descriptor then too,
        // and before dir removes the folder.
        const auto release = qScopeGuard([hold] { ::close(hold); });
        bool another = false;
        // A second take fails even within the same process and reports another holder. That is
        // what lets this test play the running client for clean.
        QCOMPARE(LogFolderLock::take(heldPath, &another), -1);
        QVERIFY(another);

        QStringList deleted = old;
        deleted.removeOne(heldPath);
        QStringList result = LogFolderCleaner::clean(root, QString(), Now);
        // Sorted so that the test does not depend on the order in which clean goes through the
        // folders.
        result.sort();
        QCOMPARE(result, deleted);
        QVERIFY(QFileInfo::exists(heldPath + QStringLiteral("/main.log")));
    }

    void missingRootDoesNothing()
    {
        QTemporaryDir dir;
        // The Log folder is never created here; the answer is an empty list.
        QCOMPARE(LogFolderCleaner::clean(dir.filePath(QStringLiteral("Log")), QString(), Now), QStringList());
    }

    void threadCleansEveryRootAndEnds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("a/Log/20240101000000"));
        const QString second = dir.filePath(QStringLiteral("b/Log/20240101000000"));
        QVERIFY(QDir().mkpath(first));
        QVERIFY(QDir().mkpath(second));

        LogFolderCleaner cleaner(
            { dir.filePath(QStringLiteral("a/Log")), dir.filePath(QStringLiteral("b/Log")) }, QString(), Now);
        cleaner.start();
        // Blocks until the thread has ended, so the checks below see finished work and cleaner is
        // not destroyed while still running.
        cleaner.wait();
        QVERIFY(cleaner.isFinished());
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
    }
};

HALVI_TEST_MAIN(TestLogFolderCleaner)
#include "tst_LogFolderCleaner.moc"
