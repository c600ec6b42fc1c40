#include "support/TestMain.h"

#include "platform/files/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class tst_StoreFile : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/settings.json"));
        QVERIFY(StoreFile::write(path, "old"));
        QCOMPARE(read(path), QByteArray("old"));
        QString why;
        QVERIFY(StoreFile::write(path, "new", &why));
        QVERIFY(why.isEmpty());
        QCOMPARE(read(path), QByteArray("new"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList { "settings.json" });
    }

    void aFolderThatCannotBeWrittenIsReported()
    {
        // A file where the folder should be: no permission bits are involved, so this holds for root too.
        QTemporaryDir dir;
        QVERIFY(StoreFile::write(dir.filePath(QStringLiteral("blocker")), "x"));
        QString why;
        QVERIFY(!StoreFile::write(dir.filePath(QStringLiteral("blocker/settings.json")), "new", &why));
        QVERIFY(!why.isEmpty());
    }

    void aFileThatCannotBeReplacedIsReportedAndKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        QString why;
        QVERIFY(!StoreFile::write(path, "new", &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

private:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

HALVI_TEST_MAIN(tst_StoreFile)
#include "tst_StoreFile.moc"
