/*
 * Checks which folder UserRuntimeFolder picks and which places it refuses, by steering
 * XDG_RUNTIME_DIR and TMPDIR and reading the result back from the disk. QtTest runs init before a
 * test function and cleanup after it, once per data row, also when the test failed half-way; so a
 * test may change both variables freely. The fallback and link tests point TMPDIR at a new scratch
 * folder, while the other tests use XDG_RUNTIME_DIR as the run provides it and therefore need it
 * to name a usable folder.
 */
#include "support/TestMain.h"

#include "platform/UserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads with lstat, so a link is reported as itself and not as the folder it leads to. On failure
// it returns -1, which no real mode can equal, so a missing path fails the comparison.
int modeOf(const QString &path)
{
    struct stat info;
    // The mask drops the file type and keeps the permission bits: a folder's 040700 becomes 0700.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class tst_UserRuntimeFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void privateFolderBelowRuntimeDir();
    void loosenedFolderIsClosedAgain();
    void fallsBackToTemp_data();
    void fallsBackToTemp();
    void refusesALinkInPlace();
    void namesNeverShareAFile_data();
    void namesNeverShareAFile();

private:
    QByteArray m_runtime;
    QByteArray m_tmp;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

void tst_UserRuntimeFolder::init()
{
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
    m_tmp = qgetenv("TMPDIR");
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
}

void tst_UserRuntimeFolder::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime);
    // A null value means TMPDIR was not set at all, which differs from set but empty, so it is
    // removed again.
    if (m_tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_tmp);
    m_scratch.reset();
}

void tst_UserRuntimeFolder::privateFolderBelowRuntimeDir()
{
    const QString folder = UserRuntimeFolder::path();
    QCOMPARE(folder, QFile::decodeName(m_runtime) + "/halvi");
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(UserRuntimeFolder::filePath("x", ".lock"), folder + "/x.lock");
}

void tst_UserRuntimeFolder::loosenedFolderIsClosedAgain()
{
    const QString folder = UserRuntimeFolder::path();
    // The folder already exists here, so the next path() call has to correct the mode of a folder
    // it finds, not just of one it creates.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(UserRuntimeFolder::path(), folder);
    QCOMPARE(modeOf(folder), 0700);
}

void tst_UserRuntimeFolder::fallsBackToTemp_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::newRow("not set") << QString();
    QTest::newRow("relative") << QString("run");
    QTest::newRow("not a folder") << QString("file");
    QTest::newRow("missing") << QString("missing");
}

void tst_UserRuntimeFolder::fallsBackToTemp()
{
    QFETCH(QString, runtime);
    const QString scratch = m_scratch->path();
    QFile file(scratch + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The "not set" row carries an empty string and removes the variable. "relative" goes in
    // unchanged as "run"; the other rows are put below the scratch folder, where "file" was just
    // created as a plain file and "missing" does not exist.
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime == "relative" ? runtime : scratch + '/' + runtime));
    qputenv("TMPDIR", QFile::encodeName(scratch));

    // The user's number is part of the name in the temporary folder: user 1000 gets "halvi-1000".
    const QString expected = scratch + "/halvi-" + QString::number(::getuid());
    QCOMPARE(UserRuntimeFolder::path(), expected);
    QCOMPARE(modeOf(expected), 0700);
}

void tst_UserRuntimeFolder::refusesALinkInPlace()
{
    // Someone else's folder planted where ours belongs must never be used.
    const QString scratch = m_scratch->path();
    QVERIFY(QDir(scratch).mkdir("elsewhere"));
    QVERIFY(QFile::link(scratch + "/elsewhere", scratch + "/halvi-" + QString::number(::getuid())));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(scratch));
    // With the expected name taken by a link, no other folder is tried: the path is empty, and
    // filePath is empty too rather than "/x.lock" at the root.
    QCOMPARE(UserRuntimeFolder::path(), QString());
    QCOMPARE(UserRuntimeFolder::filePath("x", ".lock"), QString());
}

void tst_UserRuntimeFolder::namesNeverShareAFile_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("blank and underscore") << "a b"
                                          << "a_b";
    // 5f is the hexadecimal code of the underscore, so this pair would meet if underscores were
    // written as codes while a typed code stayed as it is.
    QTest::newRow("underscore and its code") << "a_"
                                             << "a_5f";
    QTest::newRow("slash and dot") << "../x"
                                   << "__x";
    QTest::newRow("non-ASCII") << QStringLiteral("名") << QStringLiteral("名字");
}

void tst_UserRuntimeFolder::namesNeverShareAFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString a = UserRuntimeFolder::filePath(first, ".lock");
    const QString b = UserRuntimeFolder::filePath(second, ".lock");
    QVERIFY(a != b);
    // Always a file directly in the folder, whatever the name holds.
    QCOMPARE(QFileInfo(a).absolutePath(), UserRuntimeFolder::path());
    QCOMPARE(QFileInfo(b).absolutePath(), UserRuntimeFolder::path());
}

HALVI_TEST_MAIN(tst_UserRuntimeFolder)
#include "tst_UserRuntimeFolder.moc"
