#include "support/TestMain.h"

#include "platform/CrashHandler.h"
#include "platform/DesktopShell.h"
#include "platform/QuitSignalWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Crash { Raise, NullWrite, StackOverflow, OtherThread };

volatile int g_stopRecursion = 0;

// Deep enough to run off the end of any thread stack; the volatile frame keeps it from being turned into a loop.
int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (g_stopRecursion)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

void crash(Crash how, int signalNumber)
{
    switch (how) {
    case Crash::Raise:
        raise(signalNumber);
        break;
    case Crash::NullWrite: {
        volatile int *volatile target = nullptr;
        *target = 1;
        break;
    }
    case Crash::StackOverflow:
        recurse(0);
        break;
    case Crash::OtherThread:
        std::thread([signalNumber] { raise(signalNumber); }).join();
        break;
    }
}

void onSegvExit(int)
{
    _exit(42);
}

// Runs the body in a child process and answers the child's wait status. The child makes no core file.
template <typename Body> int runInChild(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        body();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

QStringList dumpsIn(const QString &folder)
{
    return QDir(folder).entryList({ "*.dmp" }, QDir::Files);
}

enum class Road { Detached, Child, Browser };

// Shell code that writes the lines of /proc/self/status naming the ignored, blocked and caught signals of the
// program it runs into the file; the file appears only once complete.
QString signalReporter(const QString &output)
{
    return QStringLiteral("grep '^Sig' /proc/self/status > '%1.part' && mv '%1.part' '%1'").arg(output);
}

// The signal mask on the /proc/<pid>/status line with the given name ("SigIgn"), from the reporter's output.
quint64 signalMask(const QByteArray &status, const QByteArray &name)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return ~quint64(0);
}

quint64 bitOf(int signalNumber)
{
    return quint64(1) << (signalNumber - 1);
}

} // namespace

Q_DECLARE_METATYPE(Crash)
Q_DECLARE_METATYPE(Road)

class tst_CrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void dumpsFatalSignalAndReRaisesIt_data()
    {
        QTest::addColumn<Crash>("how");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("name");

        QTest::newRow("raised SIGSEGV") << Crash::Raise << SIGSEGV << "SIGSEGV";
        QTest::newRow("SIGBUS") << Crash::Raise << SIGBUS << "SIGBUS";
        QTest::newRow("SIGFPE") << Crash::Raise << SIGFPE << "SIGFPE";
        QTest::newRow("SIGILL") << Crash::Raise << SIGILL << "SIGILL";
        QTest::newRow("SIGABRT") << Crash::Raise << SIGABRT << "SIGABRT";
        QTest::newRow("null pointer write") << Crash::NullWrite << SIGSEGV << "SIGSEGV";
        QTest::newRow("stack overflow") << Crash::StackOverflow << SIGSEGV << "SIGSEGV";
        QTest::newRow("crash on another thread") << Crash::OtherThread << SIGSEGV << "SIGSEGV";
    }

    void dumpsFatalSignalAndReRaisesIt()
    {
        QFETCH(Crash, how);
        QFETCH(int, signalNumber);
        QFETCH(QString, name);
        QTemporaryDir logFolder;

        const int status = runInChild([&] {
            CrashHandler handler(logFolder.path());
            if (handler.isInstalled())
                crash(how, signalNumber);
        });

        // The process still ends by its signal, as it would have without the handler.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), signalNumber);

        const QStringList dumps = dumpsIn(logFolder.path());
        QCOMPARE(dumps.size(), 1);
        QVERIFY2(QRegularExpression("^crash-\\d{8}-\\d{6}-\\d+\\.dmp$").match(dumps.first()).hasMatch(),
            qPrintable(dumps.first()));
        QFile file(logFolder.filePath(dumps.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString dump = QString::fromUtf8(file.readAll());

        QVERIFY2(
            dump.startsWith(QStringLiteral("fatal signal: %1 (%2)\n").arg(signalNumber).arg(name)), qPrintable(dump));
        const QRegularExpressionMatch process = QRegularExpression("\nprocess: (\\d+)\n").match(dump);
        const QRegularExpressionMatch thread = QRegularExpression("\nthread: (\\d+)\n").match(dump);
        QVERIFY(process.hasMatch() && thread.hasMatch());
        QVERIFY(dumps.first().endsWith("-" + process.captured(1) + ".dmp"));
        // The crashing thread is named, not the process: they differ only when another thread crashed.
        QCOMPARE(thread.captured(1) != process.captured(1), how == Crash::OtherThread);
        const int backtrace = dump.indexOf("\nbacktrace:\n");
        QVERIFY(backtrace > 0);
        QVERIFY2(dump.mid(backtrace).count('\n') > 3, qPrintable(dump));
        // A raised signal has no faulting address.
        if (how == Crash::NullWrite)
            QVERIFY(dump.contains("\naddress: 0x0000000000000000\n"));
        else if (how != Crash::StackOverflow)
            QVERIFY(!dump.contains("\naddress: "));
    }

    // The dump folder's owner is the only one who can put anything at the dump's name; still, a link there, to a file
    // or to none yet, or a file there already, is never written into: the dump would land wherever the link points.
    // The dump takes the next free name instead, says where on the terminal, and leaves its path in the note for the
    // next start, which reads it once.
    void theDumpTakesAnotherNameWhenItsOwnIsTaken_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("taken");
        QTest::newRow("a link to a file") << "link" << 1;
        QTest::newRow("a link to no file yet") << "dangling link" << 1;
        QTest::newRow("a file") << "file" << 1;
        QTest::newRow("links at the first two names") << "link" << 2;
    }

    void theDumpTakesAnotherNameWhenItsOwnIsTaken()
    {
        QFETCH(QString, planted);
        QFETCH(int, taken);
        QTemporaryDir root;
        const QString logFolder = root.filePath("Log");
        QVERIFY(QDir().mkpath(logFolder));
        const QString victim = root.filePath("notes.txt");
        if (planted == QLatin1String("link")) {
            QFile notes(victim);
            QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5);
        }
        const QString note = root.filePath("lastcrash");
        const QString terminal = root.filePath("terminal");
        QString expected;

        const int status = runInChild([&] {
            CrashHandler handler(logFolder, note);
            const QString first = handler.dumpPath();
            bool made = handler.isInstalled();
            for (int number = 1; number <= taken; ++number) {
                const QString name = number == 1 ? first : first.chopped(4) + QStringLiteral("-%1.dmp").arg(number);
                made = made
                    && (planted == QLatin1String("file") ? QFile(name).open(QIODevice::WriteOnly)
                                                         : QFile::link(victim, name));
            }
            const int out = ::open(QFile::encodeName(terminal).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (made && out >= 0 && ::dup2(out, STDERR_FILENO) >= 0)
                raise(SIGSEGV);
        });

        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), SIGSEGV);
        // A link to no file is listed as a system entry.
        QStringList entries = QDir(logFolder).entryList(QDir::Files | QDir::System);
        QCOMPARE(entries.size(), taken + 1);
        const QStringList named = entries.filter(QRegularExpression(QStringLiteral("-%1\\.dmp$").arg(taken + 1)));
        QCOMPARE(named.size(), 1);
        entries.removeOne(named.first());
        for (const QString &entry : qAsConst(entries)) {
            const QFileInfo kept(QDir(logFolder).filePath(entry));
            QCOMPARE(kept.isSymLink(), planted != QLatin1String("file"));
            if (planted == QLatin1String("file"))
                QCOMPARE(kept.size(), 0);
        }
        const QString dump = QDir(logFolder).filePath(named.first());
        QVERIFY(!QFileInfo(dump).isSymLink());
        QFile written(dump);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("fatal signal: 11 (SIGSEGV)\n"));
        QFile notes(victim);
        if (planted == QLatin1String("link")) {
            QVERIFY(notes.open(QIODevice::ReadOnly));
            QCOMPARE(notes.readAll(), QByteArray("notes"));
        } else {
            QVERIFY(!notes.exists());
        }
        QFile said(terminal);
        QVERIFY(said.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(said.readAll()),
            QStringLiteral("%1: fatal signal 11; the crash dump is %2\n")
                .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), dump));
        QCOMPARE(CrashHandler::takeNote(note), dump);
        // Told once.
        QCOMPARE(CrashHandler::takeNote(note), QString());
    }

    // The note is read only when it is one: a link at its name or a file larger than a path tells nothing, and goes.
    void aNoteThatIsNoNoteTellsNothing_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("too long") << "long";
        QTest::newRow("a folder") << "folder";
    }

    void aNoteThatIsNoNoteTellsNothing()
    {
        QFETCH(QString, planted);
        QTemporaryDir root;
        const QString note = root.filePath("lastcrash");
        const QString other = root.filePath("other");
        QFile file(planted == QLatin1String("long") ? note : other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(planted == QLatin1String("long") ? QByteArray(3 * PATH_MAX, 'a') : QByteArray("/a/dump.dmp\n"));
        file.close();
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(other, note));
        else if (planted == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(note));
        QCOMPARE(CrashHandler::takeNote(note), QString());
        QCOMPARE(QFileInfo(note).isSymLink() || QFileInfo(note).isFile(), false);
        QVERIFY(QFile::exists(other) || planted == QLatin1String("long"));
    }

    void removalRestoresThePreviousHandler()
    {
        QTemporaryDir logFolder;
        const int status = runInChild([&] {
            signal(SIGSEGV, &onSegvExit);
            {
                CrashHandler handler(logFolder.path());
                if (!handler.isInstalled())
                    _exit(1);
            }
            raise(SIGSEGV);
        });

        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 42);
        QVERIFY(dumpsIn(logFolder.path()).isEmpty());
    }

    void aWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess()
    {
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath("big"));
        const int status = runInChild([&] {
            CrashHandler::letFileSizeLimitFailWrites();
            const rlimit small { 16, RLIM_INFINITY };
            const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file < 0 || setrlimit(RLIMIT_FSIZE, &small) != 0)
                _exit(2);
            const char block[64] = {};
            // The first write stops at the limit; the next has no room at all.
            if (::write(file, block, sizeof block) != 16)
                _exit(3);
            _exit(::write(file, block, sizeof block) == -1 && errno == EFBIG ? 0 : 4);
        });

        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("status %1").arg(status)));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void startedProgramsGetDefaultSignalHandling_data()
    {
        QTest::addColumn<Road>("road");

        QTest::newRow("detached program") << Road::Detached;
        QTest::newRow("child process") << Road::Child;
        QTest::newRow("browser") << Road::Browser;
    }

    // What the client ignores or catches for itself must not reach what it starts: a host or browser that ignored
    // SIGXFSZ would run on past a file-size limit, one that ignored SIGTERM would outlive the desktop's log-out.
    void startedProgramsGetDefaultSignalHandling()
    {
        QFETCH(Road, road);
        QTemporaryDir folder;
        const QString output = folder.filePath("status");

        struct sigaction before;
        QCOMPARE(sigaction(SIGXFSZ, nullptr, &before), 0);
        const auto restore = qScopeGuard([&] { sigaction(SIGXFSZ, &before, nullptr); });
        CrashHandler::letFileSizeLimitFailWrites();
        QuitSignalWatcher watcher;
        QVERIFY(watcher.isInstalled());

        switch (road) {
        case Road::Detached:
            QVERIFY(DesktopShell::startDetached("/bin/sh", { "-c", signalReporter(output) }));
            break;
        case Road::Child: {
            QProcess process;
            process.start("/bin/sh", { "-c", signalReporter(output) });
            QVERIFY(process.waitForFinished());
            break;
        }
        case Road::Browser: {
            if (QGuiApplication::platformName() == QLatin1String("offscreen"))
                QSKIP("The offscreen platform opens no addresses; run on X (the suite's on_a_desktop run)");
            // The desktop's URL opener, or xdg-open on its behalf, starts the browser named here.
            const QString browser = folder.filePath("browser");
            QFile script(browser);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + signalReporter(output).toUtf8() + '\n');
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            const QByteArray oldDefault = qgetenv("DEFAULT_BROWSER");
            const QByteArray oldBrowser = qgetenv("BROWSER");
            qputenv("DEFAULT_BROWSER", QFile::encodeName(browser));
            qputenv("BROWSER", QFile::encodeName(browser));
            const bool opened = DesktopShell::openUrl(QUrl("https://example.com/"));
            qputenv("DEFAULT_BROWSER", oldDefault);
            qputenv("BROWSER", oldBrowser);
            QVERIFY(opened);
            break;
        }
        }
        QTRY_VERIFY(QFile::exists(output));

        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray status = file.readAll();
        const quint64 handled = bitOf(SIGXFSZ) | bitOf(SIGTERM) | bitOf(SIGINT) | bitOf(SIGHUP);
        for (const QByteArray &name : { QByteArray("SigIgn"), QByteArray("SigBlk"), QByteArray("SigCgt") })
            QVERIFY2(!(signalMask(status, name) & handled), status.constData());
    }

    void emptyFolderInstallsNothing()
    {
        const CrashHandler handler { QString() };
        QVERIFY(!handler.isInstalled());
        QVERIFY(handler.dumpPath().isEmpty());
    }

    void onlyOneHandlerAtATime()
    {
        QTemporaryDir logFolder;
        {
            CrashHandler first(logFolder.path());
            QVERIFY(first.isInstalled());
            QVERIFY(first.dumpPath().startsWith(logFolder.path() + "/crash-"));
            CrashHandler second(logFolder.path());
            QVERIFY(!second.isInstalled());
        }
        // Once the first is gone a new one may install.
        CrashHandler again(logFolder.path());
        QVERIFY(again.isInstalled());
    }
};

HALVI_TEST_MAIN(tst_CrashHandler)
#include "tst_CrashHandler.moc"
