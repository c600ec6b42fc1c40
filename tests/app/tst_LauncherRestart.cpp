/*
 * Checks what happens to the launcher when the client exits: which arguments are handed over,
 * which program is started and what the main log says about it. The argument tests call the pure
 * functions of LauncherRestart. The run tests put small shell scripts in a temporary folder in
 * place of the launcher and the client, then compare the argument files those scripts write and
 * the log messages added since a mark. The log has to be set up in initTestCase first, because the
 * run tests read their messages from it.
 */
#include "support/MainLog.h"
#include "support/TestMain.h"

#include "app/CLogManager.h"
#include "app/LauncherRestart.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A stand-in program that writes its arguments, one a line, to "<name>.txt" beside it, in one rename so that a
// reader never sees half of them.
bool writeProgram(const QString &path, bool executable)
{
    // Quoting "$@" keeps an argument with blanks in it on one line. The bare redirection creates
    // the file first, so a program started without arguments still leaves an empty one behind.
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)
        || script.write("#!/bin/sh\n"
                        "out=\"$0.txt\"\n"
                        ": > \"$out.part\"\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                        "mv \"$out.part\" \"$out\"\n")
            < 0)
        return false;
    // Closing flushes the buffered text and ends the write access; Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    // Without the owner's execute bit the file exists but cannot be started, which is the
    // NotExecutable case.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
    return script.setPermissions(executable ? readable | QFile::ExeOwner : readable);
}

// An absent file gives an empty list, so a caller can poll until the program has written. Empty
// arguments are skipped and would not show up here.
QStringList argumentsWritten(const QString &program)
{
    QFile file(program + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The messages of the main log after its first from characters.
QStringList messagesSince(int from)
{
    QStringList messages;
    for (const QString &line : halvi::test::mainLog().mid(from).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The marker is 12 characters long, blanks included, hence head + 12 below. Lines without
        // it, such as the further lines of a longer message, are left out and not counted.
        const int head = line.indexOf(QLatin1String(" Log.Main - "));
        if (head >= 0)
            messages << line.mid(head + 12).trimmed();
    }
    return messages;
}

// Carried through the data table as an int, so the enum needs no metatype declaration.
enum Launcher { NoLauncher, Installed, NotExecutable };

} // namespace

class tst_LauncherRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;

private slots:
    void initTestCase()
    {
        QVERIFY(m_logs.isValid());
        // The directory is set before Init so that the log goes into the temporary folder.
        CLogManager::SetApplicationDir(m_logs.path());
        QVERIFY(CLogManager::Init(QString()));
    }
    void cleanupTestCase() { CLogManager::SetApplicationDir(QString()); }

    void arguments_data()
    {
        QTest::addColumn<bool>("relogin");
        QTest::addColumn<bool>("neverStart");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("expected");
        const QStringList saved { "entranceApp", "url=zelaudio://action=EnterZone a b" };
        QTest::newRow("normal quit") << false << false << true << (saved + QStringList { "-cause=1" });
        QTest::newRow("change of user") << true << false << true
                                        << (saved + QStringList { "-cause=0", "-restartswitchuser" });
        // relogin outranks neverStart: with both set the result is the same as for a plain change
        // of user.
        QTest::newRow("change of user wins over a refused start")
            << true << true << true << (saved + QStringList { "-cause=0", "-restartswitchuser" });
        // A refused start is an empty optional, not an empty argument list; the expected column is
        // not looked at in this row.
        QTest::newRow("refused start") << false << true << false << QStringList {};
    }

    void arguments()
    {
        QFETCH(bool, relogin);
        QFETCH(bool, neverStart);
        QFETCH(bool, started);
        QFETCH(QStringList, expected);
        // Has to stay equal to the list in arguments_data, from which the expected values are
        // built.
        const QStringList saved { "entranceApp", "url=zelaudio://action=EnterZone a b" };
        const auto restart = LauncherRestart::arguments(relogin, neverStart, saved);
        QCOMPARE(restart.has_value(), started);
        // The refused row has no value to dereference; in the other rows a missing one has already
        // failed the comparison above.
        if (restart)
            QCOMPARE(*restart, expected);
    }

    // A client restarted for a change of user more than once carries the restart's arguments once.
    void clientArgumentsDropAnEarlierRestart()
    {
        // Three of the six go: -cause=0, the switch in another letter case and relaunchuser
        // without a dash. The other three keep their order, and the two fresh arguments follow
        // them.
        const QStringList saved { "-entranceApp", "-cause=0", "a b", "-RestartSwitchUser", "relaunchuser",
            "url=zelaudio://action=EnterZone" };
        QCOMPARE(LauncherRestart::clientArguments(saved),
            QStringList(
                { "-entranceApp", "a b", "url=zelaudio://action=EnterZone", "-cause=0", "-restartswitchuser" }));
    }

    void run_data()
    {
        QTest::addColumn<int>("launcher");
        QTest::addColumn<bool>("clientThere");
        QTest::addColumn<bool>("relogin");
        QTest::addColumn<bool>("neverStart");
        QTest::addColumn<QStringList>("launcherGot"); // empty: not started
        QTest::addColumn<QStringList>("clientGot"); // empty: not started
        QTest::addColumn<QStringList>("logged"); // the beginnings of the messages, in order

        // A shell would split the second argument at its blanks and semicolon and run the touch.
        // Passed on directly it arrives as one unchanged line.
        const QStringList saved { "-entranceApp", "-note=two words; $(touch gotcha)" };
        const QStringList none;
        const QStringList asked = saved + QStringList { "-cause=0", "-restartswitchuser" };
        QTest::newRow("launcher, normal quit")
            << int(Installed) << true << false << false << (saved + QStringList { "-cause=1" }) << none
            << QStringList { "start Tarvo.exe, cmdline:-entranceApp " };
        QTest::newRow("launcher, change of user")
            << int(Installed) << true << true << false << asked << none << QStringList { "start Tarvo.exe, cmdline:" };
        QTest::newRow("launcher, refused start") << int(Installed) << true << false << true << none << none << none;
        // The client is there and a change of user is asked for, yet it is not started: only a
        // missing launcher leads to the client, not one that fails to start.
        QTest::newRow("launcher that cannot run")
            << int(NotExecutable) << true << true << false << none << none << QStringList { "start Tarvo failed: " };
        QTest::newRow("no launcher, change of user")
            << int(NoLauncher) << true << true << false << none << asked
            << QStringList { "no launcher installed at ", "restart client for a change of user, pid=" };
        QTest::newRow("no launcher, change of user wins over a refused start")
            << int(NoLauncher) << true << true << true << none << asked
            << QStringList { "no launcher installed at ", "restart client for a change of user, pid=" };
        QTest::newRow("no launcher, normal quit")
            << int(NoLauncher) << true << false << false << none << none << QStringList { "no launcher installed at " };
        // A refused start without a change of user ends before the launcher is looked for, so not
        // even its absence is logged.
        QTest::newRow("no launcher, refused start") << int(NoLauncher) << true << false << true << none << none << none;
        QTest::newRow("no launcher, client gone")
            << int(NoLauncher) << false << true << false << none << none
            << QStringList { "no launcher installed at ", "restart client failed: " };
    }

    // At exit the launcher is started when it is installed; without it only a change of user starts the client
    // itself, never through a shell, and a missing launcher is said once and is no failure.
    void run()
    {
        QFETCH(int, launcher);
        QFETCH(bool, clientThere);
        QFETCH(bool, relogin);
        QFETCH(bool, neverStart);
        QFETCH(QStringList, launcherGot);
        QFETCH(QStringList, clientGot);
        QFETCH(QStringList, logged);

        // A new folder for each row, so an argument file from an earlier row cannot be taken for
        // this one's.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString launcherPath = dir.filePath(QStringLiteral("Tarvo"));
        const QString clientPath = dir.filePath(QStringLiteral("Halvi"));
        if (launcher != NoLauncher)
            QVERIFY(writeProgram(launcherPath, launcher == Installed));
        if (clientThere)
            QVERIFY(writeProgram(clientPath, true));

        // The log grows from row to row; the mark is taken right before the call so that only its
        // own messages are compared.
        const int mark = halvi::test::mainLog().size();
        const QStringList saved { "-entranceApp", "-note=two words; $(touch gotcha)" };
        LauncherRestart::run(relogin, neverStart, saved, launcherPath, clientPath);

        const QStringList messages = messagesSince(mark);
        // Comparing the counts first catches surplus messages and keeps the index below in range.
        // Only the beginnings are compared, since the rest can vary, as the pid does.
        QCOMPARE(messages.size(), logged.size());
        for (int i = 0; i < logged.size(); ++i)
            QVERIFY2(messages.at(i).startsWith(logged.at(i)), qPrintable(messages.at(i)));
        // The started program runs on its own and may write after run has returned, so the
        // comparison is repeated until it holds or times out.
        if (!launcherGot.isEmpty())
            QTRY_COMPARE(argumentsWritten(launcherPath), launcherGot);
        if (!clientGot.isEmpty())
            QTRY_COMPARE(argumentsWritten(clientPath), clientGot);
        // What was not started has written nothing: a start is made before run returns, and says so in the log.
        if (launcherGot.isEmpty())
            QVERIFY(!QFile::exists(launcherPath + QStringLiteral(".txt")));
        if (clientGot.isEmpty())
            QVERIFY(!QFile::exists(clientPath + QStringLiteral(".txt")));
    }
};

HALVI_TEST_MAIN(tst_LauncherRestart)
#include "tst_LauncherRestart.moc"
