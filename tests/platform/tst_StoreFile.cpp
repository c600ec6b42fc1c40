#include "support/FileSizeLimit.h"
#include "support/FullFileSystem.h"
#include "support/TestMain.h"

#include "platform/files/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(StoreFile::Link)

namespace {

// The exit code of a child that could not mount a file system of its own here.
constexpr int kCannotMount = 77;
// How long a writer in a process of its own may take, on a busy machine.
constexpr int kWriterWait = 30000;

// The old file and the text that replaces it, bigger than the old one so that the new text is what fails.
const QByteArray kOld = QByteArray("{\n    \"skin\": 2\n}\n");

QByteArray newText(int size)
{
    QByteArray text(size, 'n');
    text.front() = '{';
    text.back() = '}';
    return text;
}

} // namespace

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

    // A new file is written only where nothing stands at its name: whatever stands there (a file, a folder, a link,
    // one that leads nowhere) is never replaced, nor what a link leads to.
    void aNewFileNeverReplacesWhatStandsThere_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::newRow("nothing") << "";
        QTest::newRow("a file") << "file";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a link that leads nowhere") << "dangling";
    }
    void aNewFileNeverReplacesWhatStandsThere()
    {
        QFETCH(QString, standing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.bad"));
        const QString target = dir.filePath(QStringLiteral("target"));
        if (standing == QLatin1String("file"))
            QVERIFY(StoreFile::write(path, "kept"));
        else if (standing == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (standing == QLatin1String("link") || standing == QLatin1String("dangling"))
            QVERIFY(QFile::link(target, path));
        if (standing == QLatin1String("link"))
            QVERIFY(StoreFile::write(target, "kept"));

        bool taken = true;
        QString why;
        const bool written = StoreFile::writeNew(path, "new", &taken, &why);
        QCOMPARE(written, standing.isEmpty());
        QCOMPARE(taken, !standing.isEmpty());
        QCOMPARE(why.isEmpty(), written);
        if (written) {
            QCOMPARE(read(path), QByteArray("new"));
            QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        if (standing == QLatin1String("file") || standing == QLatin1String("link"))
            QCOMPARE(read(path), QByteArray("kept"));
        if (standing == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral("saving")),
            QStringList());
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

    void aWriteThatFailsAtItsEndKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        // Smaller than the buffer of a buffered writer, whose error would come only when the file is closed.
        QTest::newRow("small write") << 500 << 100;
        QTest::newRow("big write") << 40000 << 20000;
    }

    // A real limit on the size of the files the process writes: the write fails after part of the text.
    void aWriteThatFailsAtItsEndKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(StoreFile::write(path, kOld));
        QString why;
        bool written = false;
        {
            halvi::test::FileSizeLimit held { rlim_t(limit) };
            QVERIFY(held.isValid());
            written = StoreFile::write(path, newText(size), &why);
        }
        QVERIFY(!written);
        QVERIFY2(why.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(why));
        QCOMPARE(read(path), kOld);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "settings.json" });
    }

    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small write") << 500;
        QTest::newRow("big write") << 40000;
    }

    // A real file system that is full: a small tmpfs, mounted in namespaces of a child process of its own so that
    // nothing else sees it and it goes with the child.
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        int channel[2];
        QCOMPARE(::pipe(channel), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(channel[0]);
            const QByteArray message = onFullDisk(dir.path(), size);
            (void)!::write(channel[1], message.constData(), size_t(message.size()));
            ::_exit(message == "cannot mount" ? kCannotMount : message.isEmpty() ? 0 : 1);
        }
        ::close(channel[1]);
        QByteArray message;
        char buffer[512];
        ssize_t got = 0;
        while ((got = ::read(channel[0], buffer, sizeof buffer)) != 0) {
            if (got > 0)
                message.append(buffer, int(got));
            else if (errno != EINTR)
                break;
        }
        ::close(channel[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == kCannotMount)
            QSKIP(
                "a tmpfs cannot be mounted here (no CAP_SYS_ADMIN, no user namespace); the file-size limit rows cover "
                "the fault");
        QVERIFY2(WEXITSTATUS(status) == 0, message.constData());
    }

    // A write killed on its way (here by the size limit's own signal, which ends a process that does not ignore
    // it) leaves its temporary file; the next write of that file removes it. Nothing else is taken for one: not
    // the user's files with names alike, not those of another file, not one a write still holds.
    void aWriteKilledOnItsWayIsCleanedUpByTheNext()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(StoreFile::write(path, kOld));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            StoreFile::write(path, newText(500));
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        QCOMPARE(read(path), kOld);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 2);
        left.removeOne(QStringLiteral("settings.json"));
        // The name of a temporary file of this one, less its six letters.
        const QString temporary = left.first().chopped(6);
        QVERIFY2(temporary.contains(QLatin1String("settings.json")), qPrintable(temporary));
        const QString other = QString(temporary).replace(QLatin1String("settings.json"), QLatin1String("other.json"));
        const QString shorter
            = QString(temporary).replace(QLatin1String("settings.json"), QLatin1String("settings.jso"));

        // Six letters after the name and ".saving-" are a name a user gives a copy.
        const QStringList alike { "settings.json.backup", "settings.json.saving-backup", "settings.json.saving-abcdef",
            "settings.json.saving-abcde", "settings.json.saving-abcdefg", "settings.json.saving-abc.ef",
            "other.json.saving-abcdef", "settings.jso.saving-abcdef", temporary + "abcde", temporary + "abcdefg",
            temporary + "abc.ef", other + "abcdef", shorter + "abcdef" };
        for (const QString &name : alike)
            QVERIFY(StoreFile::write(dir.filePath(name), "user's"));
        // Named as a temporary file of this one, but held by a write that goes on.
        const QString held = dir.filePath(temporary + QStringLiteral("Held42"));
        const int fd = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        QVERIFY(StoreFile::write(path, "new"));
        ::close(fd);
        QCOMPARE(read(path), QByteArray("new"));
        QStringList expected = alike;
        expected << "settings.json" << temporary + QStringLiteral("Held42");
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // A file system that refuses locks (an NFS mount without its lock service): the store, in a process of its
    // own that finds every flock() answered ENOLCK, writes without a lock, time after time, and leaves nothing
    // beside the file.
    void aFileSystemThatRefusesLocksIsWrittenWithoutOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(StoreFile::write(path, kOld));
        for (const QByteArray &text : { QByteArray("first"), QByteArray("second") }) {
            const Writer writer = runWriter(QStringLiteral(HALVI_REFUSED_LOCKS), { path, QString::fromLatin1(text) });
            QVERIFY2(writer.finished, qPrintable(writer.said.join(' ')));
            QCOMPARE(writer.said.first(), QStringLiteral("lock: ") + QString::fromLocal8Bit(std::strerror(ENOLCK)));
            QVERIFY2(!writer.killed && writer.exitCode == 0, qPrintable(writer.said.join(' ')));
            QCOMPARE(read(path), text);
            QCOMPARE(entries(dir.path()), QStringList { "settings.json" });
        }
    }

    // A new file is put at its name by the rename that refuses to replace, or, where the file system has none, by
    // a hard link whose temporary name then goes: on the real file system, in a writer of its own that may find
    // no such rename. Something that comes to the name after every check, just before the new file is put there,
    // stays as it is and the name is reported taken. Either way one name is left, the file's.
    void aNewFileIsPutAtItsNameWithoutReplacing_data()
    {
        QTest::addColumn<bool>("noRename");
        QTest::addColumn<bool>("taken");
        QTest::newRow("renamed") << false << false;
        QTest::newRow("renamed, the name taken meanwhile") << false << true;
        QTest::newRow("linked") << true << false;
        QTest::newRow("linked, the name taken meanwhile") << true << true;
    }
    void aNewFileIsPutAtItsNameWithoutReplacing()
    {
        QFETCH(bool, noRename);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.bad"));
        QStringList faults;
        if (noRename)
            faults << QStringLiteral("no-noreplace");
        if (taken)
            faults << QStringLiteral("taken");

        const Writer writer = runWriter(
            QStringLiteral(HALVI_PLACING_FAULTS), { QStringLiteral("--new"), path, QStringLiteral("new") }, faults);
        QVERIFY2(writer.finished && !writer.killed, qPrintable(writer.said.join(' ')));
        // What the writer met: a file system without the rename, or with it (a name that does not exist is refused
        // for what it is).
        QCOMPARE(writer.said.value(1),
            QStringLiteral("no-replace rename: ") + QString::fromLocal8Bit(std::strerror(noRename ? EINVAL : ENOENT)));
        if (taken) {
            QCOMPARE(writer.said.value(2), QStringLiteral("taken: ") + QString::fromLocal8Bit(std::strerror(EEXIST)));
            QCOMPARE(writer.exitCode, 1);
            QCOMPARE(read(path), QByteArray("theirs"));
        } else {
            QCOMPARE(writer.said.value(2), QStringLiteral("written"));
            QCOMPARE(writer.exitCode, 0);
            QCOMPARE(read(path), QByteArray("new"));
            QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        QCOMPARE(links(path), 1);
        QCOMPARE(entries(dir.path()), QStringList { "list.bad" });
    }

    // A writer killed in the hard-link road, once the link is at the name and before the temporary name goes,
    // leaves that name as a second link to the new file. The next write of the name clears it, whatever its own
    // road: a new file that finds the name taken, one written after the name was freed (renamed, or linked), a
    // write that replaces the file.
    void aWriteKilledAfterItsLinkIsCleanedUpByTheNext_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a new file, the name taken") << "new";
        QTest::newRow("a new file, the name freed") << "new, freed";
        QTest::newRow("a new file linked, the name freed") << "linked, freed";
        QTest::newRow("a write that replaces") << "replace";
    }
    void aWriteKilledAfterItsLinkIsCleanedUpByTheNext()
    {
        QFETCH(QString, next);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.bad"));
        const Writer killed = runWriter(QStringLiteral(HALVI_PLACING_FAULTS),
            { QStringLiteral("--new"), path, QStringLiteral("first") },
            { QStringLiteral("no-noreplace"), QStringLiteral("killed-after-link") });
        QVERIFY2(killed.finished && killed.killed, qPrintable(killed.said.join(' ')));
        QCOMPARE(read(path), QByteArray("first"));
        QCOMPARE(links(path), 2);
        QCOMPARE(entries(dir.path()).size(), 2);

        if (next.endsWith(QLatin1String("freed")))
            QVERIFY(QFile::remove(path));
        bool written = false;
        bool taken = false;
        if (next == QLatin1String("linked, freed")) {
            const Writer writer = runWriter(QStringLiteral(HALVI_PLACING_FAULTS),
                { QStringLiteral("--new"), path, QStringLiteral("second") }, { QStringLiteral("no-noreplace") });
            QVERIFY2(writer.finished && !writer.killed, qPrintable(writer.said.join(' ')));
            written = writer.exitCode == 0;
        } else if (next == QLatin1String("replace")) {
            written = StoreFile::write(path, "second");
        } else {
            written = StoreFile::writeNew(path, "second", &taken);
        }
        QCOMPARE(written, next != QLatin1String("new"));
        QCOMPARE(taken, next == QLatin1String("new"));
        QCOMPARE(read(path), written ? QByteArray("second") : QByteArray("first"));
        QCOMPARE(links(path), 1);
        QCOMPARE(entries(dir.path()), QStringList { "list.bad" });
    }

    // The folders a write makes on its way are the owner's alone, whatever the umask.
    void madeFoldersAreTheOwnersAlone()
    {
        QTemporaryDir dir;
        const mode_t umaskBefore = ::umask(0);
        const bool written = StoreFile::write(dir.filePath(QStringLiteral("a/b/settings.json")), "new");
        ::umask(umaskBefore);
        QVERIFY(written);
        struct stat info;
        for (const char *made : { "a", "a/b" }) {
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(QLatin1String(made))).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0700);
        }
    }

    void aLinkAtTheName_data()
    {
        QTest::addColumn<StoreFile::Link>("link");
        QTest::newRow("followed") << StoreFile::Link::Follow;
        QTest::newRow("replaced") << StoreFile::Link::Replace;
    }

    // A link planted at the name of a file of the program's own that points to a folder: the link is replaced
    // all the same, and the folder is left alone.
    void aLinkToAFolderIsReplaced()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(QFile::link(folder, path));
        QString why;
        QVERIFY2(StoreFile::write(path, "new", &why, StoreFile::Link::Replace), qPrintable(why));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(read(path), QByteArray("new"));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty());
    }

    // A link at the name: a user's file linked elsewhere stays linked and its target gets the text; a link
    // planted at the name of a file of the program's own is replaced, and what it points to is left alone.
    void aLinkAtTheName()
    {
        QFETCH(StoreFile::Link, link);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere/target.json"));
        QVERIFY(StoreFile::write(target, "target"));
        const QString path = dir.filePath(QStringLiteral("own/settings.json"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("own"))));
        QVERIFY(QFile::link(QStringLiteral("../elsewhere/target.json"), path));

        QString why;
        QVERIFY2(StoreFile::write(path, "new", &why, link), qPrintable(why));
        QCOMPARE(read(path), QByteArray("new"));
        if (link == StoreFile::Link::Follow) {
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(read(target), QByteArray("new"));
        } else {
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(read(target), QByteArray("target"));
        }
        QCOMPARE(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
            QStringList { "target.json" });
        QCOMPARE(QDir(dir.filePath(QStringLiteral("own"))).entryList(QDir::Files | QDir::System | QDir::Hidden),
            QStringList { "settings.json" });
    }

    void permissions_data()
    {
        QTest::addColumn<bool>("ownerOnly");
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<int>("mode");
        QTest::newRow("new file") << false << -1 << 0666;
        QTest::newRow("kept from the old file") << false << 0640 << 0640;
        QTest::newRow("new file, owner only") << true << -1 << 0600;
        QTest::newRow("old file made owner only") << true << 0644 << 0600;
    }

    void permissions()
    {
        QFETCH(bool, ownerOnly);
        QFETCH(int, oldMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        const QByteArray name = QFile::encodeName(path);
        const mode_t umaskBefore = ::umask(0);
        if (oldMode >= 0) {
            QVERIFY(StoreFile::write(path, "old"));
            QCOMPARE(::chmod(name.constData(), mode_t(oldMode)), 0);
        }
        const bool written = StoreFile::write(path, "new", nullptr, StoreFile::Link::Follow,
            ownerOnly ? StoreFile::Access::OwnerOnly : StoreFile::Access::Keep);
        ::umask(umaskBefore);
        QVERIFY(written);
        struct stat info;
        QCOMPARE(::stat(name.constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
    }

private:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every name in the folder, hidden ones too.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // How many names the file has; 0 when there is none.
    static int links(const QString &path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_nlink) : 0;
    }

    struct Writer
    {
        bool finished = false;
        // Ended by a signal.
        bool killed = false;
        int exitCode = -1;
        // Its lines (see StoreWriter.cpp).
        QStringList said;
    };

    // A write by the store in a process of its own, with the library given loaded first and the faults of
    // PlacingFaults.cpp asked for.
    static Writer runWriter(const QString &preload, const QStringList &arguments, const QStringList &faults = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
        environment.insert(QStringLiteral("HALVI_TEST_PLACING"), faults.join(QLatin1Char(',')));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(HALVI_STORE_WRITER), arguments);
        Writer writer;
        writer.finished = process.waitForFinished(kWriterWait);
        writer.killed = process.exitStatus() == QProcess::CrashExit;
        writer.exitCode = process.exitCode();
        writer.said = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        return writer;
    }

    // In a child of its own: a 64 KiB file system on the folder, with the old file there and the rest filled, and
    // the new text written. Empty when the old file stayed whole and the failure was reported, else what went
    // wrong.
    static QByteArray onFullDisk(const QString &folder, int size)
    {
        const halvi::test::FullFileSystem disk(folder, 64);
        if (!disk.isValid())
            return "cannot mount";
        const QString path = folder + QStringLiteral("/settings.json");
        if (!StoreFile::write(path, kOld))
            return "the old file could not be written";
        if (!disk.fill())
            return "the file system did not fill";
        QString why;
        if (StoreFile::write(path, newText(size), &why))
            return "the write was reported as done";
        if (!why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            return "the reason was not given: " + why.toUtf8();
        if (read(path) != kOld)
            return "the old file was not kept: " + QByteArray::number(read(path).size()) + " bytes";
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (left != QStringList { ".filler", "settings.json" })
            return "files left: " + left.join(QLatin1Char(' ')).toUtf8();
        return QByteArray();
    }
};

HALVI_TEST_MAIN(tst_StoreFile)
#include "tst_StoreFile.moc"
