#include "support/CapturedStderr.h"
#include "support/TestMain.h"

#include "gameshow/CGlobalHelper.h"
#include "gameshow/LogManager.h"
#include "gameshow/logMessageHandler.h"
#include "platform/DesktopShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray readLog(const QString &folder)
{
    QFile file(folder + QStringLiteral("/gameshow.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Where the log goes when the folder asked for is not fit.
QString fallbackFolder()
{
    return DesktopShell::userDataFolder() + QStringLiteral("Log");
}

} // namespace

class tst_LogManager : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat()
    {
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(formatLogLine(4711, when, QStringLiteral("gameshow started")),
            QStringLiteral("(pid=4711,2026-03-04 05:06:07)gameshow started\r\n"));
    }

    // Lines end in exactly CR LF and are UTF-8, also for text outside Latin-1.
    void linesAreWrittenAsGiven()
    {
        QTemporaryDir folder;
        {
            LogManager log(folder.path());
            emit log.LogTraceOnePiece(QStringLiteral("first\r\n"));
            emit log.LogTraceOnePiece(QStringLiteral("直播 second\r\n"));
        }
        QCOMPARE(readLog(folder.path()), QByteArray("first\r\n") + QStringLiteral("直播 second\r\n").toUtf8());
    }

    // Lines from four threads are all kept, each thread's in its own order; finishing writes what was queued.
    void linesOfFourThreadsAreAllKept()
    {
        QTemporaryDir folder;
        constexpr int kLines = 500;
        LogManager log(folder.path());
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    emit log.LogTraceOnePiece(QStringLiteral("t%1 line %2\r\n").arg(t).arg(i));
            }));
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        log.finish();
        QVERIFY(!log.isRunning());
        const QList<QByteArray> lines = readLog(folder.path()).split('\n');
        QCOMPARE(lines.size(), 4 * kLines + 1);
        int next[4] = { 0, 0, 0, 0 };
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch match
                = QRegularExpression(QStringLiteral("^t(\\d) line (\\d+)\r$")).match(QString::fromUtf8(line));
            QVERIFY2(match.hasMatch(), line.constData());
            const int t = match.captured(1).toInt();
            QCOMPARE(match.captured(2).toInt(), next[t]++);
        }
        // After the end nothing more is written.
        emit log.LogTraceOnePiece(QStringLiteral("late\r\n"));
        QVERIFY(!readLog(folder.path()).contains("late"));
    }

    // A folder that cannot be made is not used: the lines go to the per-user folder; once it can be, lines are
    // written there again.
    void aFolderThatCannotBeMadeIsNotUsed()
    {
        QTemporaryDir folder;
        // A file where the folder should be: no user, root included, can write the log below it.
        const QString blocked = folder.path() + QStringLiteral("/logs");
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QFile::remove(fallbackFolder() + QStringLiteral("/gameshow.log"));
        LogManager log(blocked);
        emit log.LogTraceOnePiece(QStringLiteral("elsewhere\r\n"));
        log.finish();
        QVERIFY(!QFileInfo(blocked).isDir());
        QVERIFY(readLog(fallbackFolder()).endsWith("elsewhere\r\n"));

        QVERIFY(QFile::remove(blocked));
        QVERIFY(QDir().mkpath(blocked));
        LogManager again(blocked);
        emit again.LogTraceOnePiece(QStringLiteral("kept\r\n"));
        again.finish();
        QCOMPARE(readLog(blocked), QByteArray("kept\r\n"));
    }

    // Whatever a message holds, it is one line of the log that begins with its stamp, and reads back as the
    // client's log reads back.
    void oneLinePerMessage()
    {
        const QStringList sent { QStringLiteral("two\nlines"), QStringLiteral("a\r\nb"), QStringLiteral("a\\nb"),
            QString(QLatin1String("nul\0here", 8)), QStringLiteral("v\vf\f"), QStringLiteral("nel\u0085ls\u2028"),
            QStringLiteral("ends with a break\n") };
        const QStringList written { QStringLiteral("two\\nlines"), QStringLiteral("a\\r\\nb"),
            QStringLiteral("a\\\\nb"), QStringLiteral("nul\\x00here"), QStringLiteral("v\\x0Bf\\x0C"),
            QStringLiteral("nel\\x85ls\\u2028"), QStringLiteral("ends with a break") };
        QTemporaryDir folder;
        LogManager log(folder.path());
        for (const QString &message : sent)
            emit log.LogTraceOnePiece(formatLogLine(4711, QDateTime::currentDateTime(), message));
        log.finish();
        const QByteArray bytes = readLog(folder.path());
        QVERIFY(!bytes.contains('\0'));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), sent.size());
        const QRegularExpression stamp(QStringLiteral(R"(^\(pid=4711,\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\))"));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = stamp.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QCOMPARE(lines.at(i).mid(match.capturedLength()), written.at(i));
        }
    }

    // The log names the user's rooms and anchors: with the umask at 0 the folder made for it and the file are the
    // owner's alone.
    void theLogIsTheOwnersAlone()
    {
        QTemporaryDir folder;
        const QString missing = folder.path() + QStringLiteral("/app/Log");
        const mode_t umaskBefore = ::umask(0);
        {
            LogManager log(missing);
            emit log.LogTraceOnePiece(QStringLiteral("gameshow started\r\n"));
            log.finish();
        }
        ::umask(umaskBefore);
        QCOMPARE(modeOf(folder.path() + QStringLiteral("/app")), 0700);
        QCOMPARE(modeOf(missing), 0700);
        QCOMPARE(modeOf(missing + QStringLiteral("/gameshow.log")), 0600);
    }

    // Another user who can write into the log folder, or has put a link at the log's name, would choose where the
    // lines go: a link is not followed, and a folder open to others is not used: the log goes to the per-user folder,
    // and says why there. A line for a link in a fit folder is lost; nothing is written through the link.
    void noLineGoesThroughALink_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("linked");
        QTest::newRow("a link at the log's name") << 0700 << true;
        QTest::newRow("a folder open to others") << 0777 << false;
        QTest::newRow("a link in a folder open to others") << 0777 << true;
        QTest::newRow("a folder its group can write") << 0770 << false;
    }

    void noLineGoesThroughALink()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, linked);
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/Log");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        const QString target = root.path() + QStringLiteral("/notes.txt");
        QFile notes(target);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5);
        notes.close();
        if (linked)
            QVERIFY(QFile::link(target, folder + QStringLiteral("/gameshow.log")));
        QFile::remove(fallbackFolder() + QStringLiteral("/gameshow.log"));
        const bool refused = (folderMode & 077) != 0;
        halvi::test::CapturedStderr terminal;
        {
            LogManager log(folder);
            QCOMPARE(log.folder(), refused ? fallbackFolder() : folder);
            emit log.LogTraceOnePiece(QStringLiteral("room 1003 anchor Kaito\r\n"));
            log.finish();
        }
        terminal.release();
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("notes"));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/gameshow.log")).exists(), linked);
        if (refused) {
            const QString why = QStringLiteral("log folder %1 is not used: others can write into it or replace it; "
                                               "log folder is %2.")
                                    .arg(folder, fallbackFolder());
            QCOMPARE(QString::fromLocal8Bit(terminal.text()), QStringLiteral("HalviLive: %1\n").arg(why));
            const QList<QByteArray> lines = readLog(fallbackFolder()).split('\n');
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines.at(0).endsWith(")" + why.toUtf8() + '\r'), lines.at(0).constData());
            QCOMPARE(lines.at(1), QByteArray("room 1003 anchor Kaito\r"));
        }
    }

    // A crash dump goes where the process's log goes, into the per-user folder when the one asked for is not fit.
    // The process's log is finished here; no other test uses it.
    void theDumpFolderIsTheOneTheLogUses()
    {
        QTemporaryDir root;
        const QString open = root.path() + QStringLiteral("/Log");
        QVERIFY(QDir().mkpath(open));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        QFile::remove(fallbackFolder() + QStringLiteral("/gameshow.log"));
        globalHelper().logDir = open;

        const QString folder = LogManager::processLogFolder();
        LogManager::logLine(QStringLiteral("gameshow started\r\n"));
        LogManager::finishProcessLog();

        QCOMPARE(folder, fallbackFolder());
        QVERIFY(readLog(folder).endsWith("gameshow started\r\n"));
        QVERIFY(!QFileInfo::exists(open + QStringLiteral("/gameshow.log")));
        QVERIFY(LogManager::processLogFolder().isEmpty());
    }

    // A log folder that does not exist yet is made, so the first line of a run is kept.
    void missingFolderIsMade()
    {
        QTemporaryDir folder;
        const QString missing = folder.path() + QStringLiteral("/app/Log");
        LogManager log(missing);
        emit log.LogTraceOnePiece(QStringLiteral("gameshow started\r\n"));
        log.finish();
        QCOMPARE(readLog(missing), QByteArray("gameshow started\r\n"));
    }
};

HALVI_TEST_MAIN(tst_LogManager)

#include "tst_LogManager.moc"
