// The live-video host's log on a real file system that fills while the host runs: it loses lines as the client's log
// does, and says so as the client's log does: once on the terminal, and with a mark in the log where lines are
// missing, how many and why. A line cut by the full disk does not run into the next one.
#include "support/CapturedStderr.h"
#include "support/FullFileSystem.h"
#include "support/GapCount.h"
#include "support/TestUserFolders.h"

#include "gameshow/PrintLog.h"
#include "gameshow/logMessageHandler.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

namespace {

halvi::test::FullFileSystem *g_disk = nullptr;
QString g_folder;

constexpr qint64 Pid = 4711;

QString line(const QString &message)
{
    return formatLogLine(Pid, QDateTime::currentDateTime(), message);
}

} // namespace

class tst_hostLogFull : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_disk->isValid())
            QSKIP(qPrintable(g_disk->why()));
    }

    void aDiskThatFillsIsToldOnceAndTheGapMarked()
    {
        QVERIFY(g_disk->empty());
        const QString file = g_folder + QStringLiteral("/gameshow.log");
        halvi::test::CapturedStderr terminal;
        QVERIFY(terminal.isValid());
        constexpr int Sent = 124;
        {
            // The writer of the log thread, driven here on the test's own thread so that each step is done when the
            // disk changes.
            PrintLog log(g_folder);
            QCOMPARE(log.filePath(), file);
            log.printLog(line(QStringLiteral("before the disk filled")));
            QVERIFY(g_disk->fill());
            // Past what the file's last page still holds.
            for (int i = 0; i < Sent; ++i)
                log.printLog(line(QStringLiteral("while full %1 %2").arg(i).arg(QString(100, QLatin1Char('x')))));
            QVERIFY(g_disk->empty());
            log.printLog(line(QStringLiteral("after the disk was emptied")));
        }
        terminal.release();

        const QString why = qt_error_string(ENOSPC);
        QCOMPARE(QString::fromLocal8Bit(terminal.text()),
            QStringLiteral("HalviLive: %1 can no longer be written (%2); its lines are lost until it can, where the "
                           "log marks the gap\n")
                .arg(file, why));
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(read.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('\n'))));
        // Every line, the cut one and the mark too, is a line of its own that begins with its stamp.
        const QRegularExpression stamp(QStringLiteral(R"(^\(pid=\d+,\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\))"));
        for (const QString &each : lines)
            QVERIFY2(stamp.match(each).hasMatch() && !each.contains(QLatin1Char('\n')), qPrintable(each));
        QVERIFY(lines.first().endsWith(QStringLiteral(")before the disk filled")));
        QVERIFY(lines.last().endsWith(QStringLiteral(")after the disk was emptied")));
        const QRegularExpression gap(
            QStringLiteral(R"(\)(\d+) lines are missing here: %1 could not be written from \d\d-\d\d-\d\d )"
                           R"(\d\d:\d\d:\d\d on \(%2\)\.( The line before this one was cut and is counted among )"
                           R"(them\.)?$)")
                .arg(QRegularExpression::escape(file), QRegularExpression::escape(why)));
        const QString held = halvi::test::gapCountHolds(lines, gap, 1, 2, [](const QString &line) {
            return line.contains(QStringLiteral(")while full ")) && line.endsWith(QLatin1Char('x'));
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
    g_folder = userFolders.logAppFolder() + QStringLiteral("/Log");
    // Before any thread starts: the log folder is the small file system.
    halvi::test::FullFileSystem disk(g_folder);
    g_disk = &disk;
    QApplication app(argc, argv);
    tst_hostLogFull tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_hostLogFull.moc"
