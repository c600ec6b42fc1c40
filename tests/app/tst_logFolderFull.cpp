// The log of a run whose application directory is a real file system that is full, and then read-only: the run's
// lines are not lost into empty files there, they go to the per-user folder, whose main log says why; and a setting
// that cannot be saved in the read-only folder is logged with its reason.
#include "support/CapturedStderr.h"
#include "support/FullFileSystem.h"
#include "support/GapCount.h"
#include "support/MainLog.h"
#include "support/TestClock.h"
#include "support/TestUserFolders.h"

#include "app/CLogManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <sys/mount.h>

namespace {

const QDateTime Now(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
const QString Stamp = QStringLiteral("20240506070809");

halvi::test::FullFileSystem *g_disk = nullptr;
QString g_appDir;

QString userLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvo/Log/")
        + Stamp;
}

} // namespace

class tst_logFolderFull : public QObject
{
    Q_OBJECT

private:
    halvi::test::TestClock m_clock { Now };

private slots:
    void initTestCase()
    {
        if (!g_disk->isValid())
            QSKIP(qPrintable(g_disk->why()));
        CLogManager::SetApplicationDir(g_appDir);
    }

    void init() { QDir(userLogFolder()).removeRecursively(); }

    void cleanup() { CLogManager::WaitForCleanUp(); }

    // A read-only application directory (first, while no log file is open there, which a remount would wait for): the
    // clean-exit mark cannot be saved in "Tarvo.ini", and the main log says so with the reason.
    void aSettingTheReadOnlyFolderCannotKeepIsLogged()
    {
        QVERIFY(g_disk->empty());
        QFile ini(g_appDir + QStringLiteral("/Tarvo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QVERIFY(ini.write("\xFF\xFE", 2) == 2);
        ini.close();
        const QByteArray mountPoint = QFile::encodeName(g_appDir);
        QVERIFY2(
            ::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0, strerror(errno));

        const QtMessageHandler before = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(before);
        CLogManager::RouteQtMessages();
        const bool started = CLogManager::Init(QString());
        const bool saved = CLogManager::SetExitResult(1);
        qInstallMessageHandler(before);
        ::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT, nullptr);

        QVERIFY(started);
        QVERIFY(!saved);
        QCOMPARE(CLogManager::GetLogPath(false), userLogFolder());
        const QString log = halvi::test::mainLog();
        // Once for the mark of a running client, once for the clean exit, each with its reason.
        QVERIFY2(
            log.count(QStringLiteral("%1 was not saved: it is read-only").arg(ini.fileName())) == 2, qPrintable(log));
    }

    // The log files open on a full disk and take no line; the terminal would name a folder of empty files. A folder
    // given on the command line falls back to the per-user folder alike, so the run has logs and a crash handler.
    void aFullApplicationFolderLogsInTheUserFolder_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("the application directory's folder") << QString();
        QTest::newRow("a given folder") << QStringLiteral("given");
    }

    void aFullApplicationFolderLogsInTheUserFolder()
    {
        QFETCH(QString, given);
        const QString wanted
            = given.isEmpty() ? g_appDir + QStringLiteral("/Log/") + Stamp : g_appDir + QLatin1Char('/') + given;
        QVERIFY(g_disk->fill());
        const bool started = CLogManager::Init(given.isEmpty() ? QString() : wanted);
        CLogManager::Log_App_Append(0, u"an engine line");
        QVERIFY(g_disk->empty());

        QVERIFY(started);
        QCOMPARE(CLogManager::GetLogPath(false), userLogFolder());
        const QString log = halvi::test::mainLog();
        const QString note
            = QStringLiteral("log folder %1 is not used: no line can be written into it (%2); log folder is %3.")
                  .arg(wanted, qt_error_string(ENOSPC), userLogFolder());
        QVERIFY2(log.contains(QStringLiteral("**************** start log")) && log.contains(note), qPrintable(log));
        QFile engineLog(userLogFolder() + QStringLiteral("/app.log"));
        QVERIFY(engineLog.open(QIODevice::ReadOnly));
        QVERIFY(engineLog.readAll().contains("an engine line"));
        // Nothing is left of the folder that took no line.
        QVERIFY(!QFileInfo::exists(wanted));
    }

    // The disk fills while the client runs: the terminal is told once which file stops and why, the lines of that
    // time are lost, and the log, once it takes lines again, says where lines are missing, how many and why. A line
    // cut by the full disk does not run into the next one.
    void aDiskThatFillsDuringTheRunIsToldOnceAndTheGapMarked()
    {
        QVERIFY(g_disk->empty());
        QVERIFY(CLogManager::Init(QString()));
        const QString folder = CLogManager::GetLogPath(false);
        QCOMPARE(folder, g_appDir + QStringLiteral("/Log/") + Stamp);
        const QString mainLog = folder + QStringLiteral("/main.log");
        CLogManager::Log_Main_Append(0, u"before the disk filled");

        halvi::test::CapturedStderr terminal;
        QVERIFY(terminal.isValid());
        QVERIFY(g_disk->fill());
        // Past what the file's last block still holds.
        constexpr int Sent = 100;
        for (int i = 0; i < Sent; ++i)
            CLogManager::Log_Main_Append(0, u"while full %d %s", i, QString(100, QLatin1Char('x')));
        QVERIFY(g_disk->empty());
        CLogManager::Log_Main_Append(0, u"after the disk was emptied");
        terminal.release();

        const QString why = qt_error_string(ENOSPC);
        QCOMPARE(QString::fromLocal8Bit(terminal.text()),
            QStringLiteral("Halvi: %1 can no longer be written (%2); its lines are lost until it can, where the log "
                           "marks the gap\n")
                .arg(mainLog, why));
        QStringList lines = halvi::test::mainLog().split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString());
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" - before the disk filled ")));
        QVERIFY(lines.last().endsWith(QStringLiteral(" - after the disk was emptied ")));
        const QRegularExpression gap(QStringLiteral(
            R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}(\.\d{3})? \[[^\]]+\] DEBUG Log\.Main - (\d+) lines are missing here: )"
            R"(%1 could not be written from \d\d-\d\d-\d\d \d\d:\d\d:\d\d on \(%2\)\.( The line before this one was cut and )"
            R"(is counted among them\.)? $)")
                                         .arg(QRegularExpression::escape(mainLog), QRegularExpression::escape(why)));
        // Every line sent is whole in the log or counted as missing, never both: the mark begins on a line of its own
        // and says when the line before it was cut, even when it was cut just before its line break.
        const QString held = halvi::test::gapCountHolds(lines, gap, 2, 3, [](const QString &line) {
            return line.contains(QStringLiteral(" - while full ")) && line.endsWith(QStringLiteral("x "));
        }, Sent);
        QVERIFY2(held.isEmpty(), qPrintable(held));
    }
};

int main(int argc, char **argv)
{
    // A user who may not mount runs the suite in namespaces of its own, where it may.
    const int ranInOwnNamespaces = halvi::test::FullFileSystem::runInOwnNamespaces(argv);
    if (ranInOwnNamespaces >= 0)
        return ranInOwnNamespaces;
    halvi::test::TestUserFolders userFolders;
    // Before any thread starts: the application directory is the small file system.
    halvi::test::FullFileSystem disk(userFolders.logAppFolder());
    g_disk = &disk;
    g_appDir = userFolders.logAppFolder();
    QApplication app(argc, argv);
    tst_logFolderFull tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_logFolderFull.moc"
