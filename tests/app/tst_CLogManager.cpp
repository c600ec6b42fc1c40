/*
 * Runs the static functions of CLogManager against real folders and files and compares what lands
 * on disk byte for byte or line by line. A test normally moves the application directory to a new
 * temporary folder, calls Init, logs through the typed or the varargs form and reads the files
 * back with readLines or messages. The clock is fixed, so the name of the run's folder is known
 * beforehand. The log manager's state outlives each test, which is why the directory must be set
 * before Init and background clean-up must end before the next test. Helper objects hold folders
 * or block the per-user folder for the length of a scope.
 */
#include "support/CapturedStderr.h"
#include "support/FileSizeLimit.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include "app/CLogManager.h"
#include "app/IniFile.h"
#include "engine/include/EngineLogCallback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Now and Stamp are one moment in two forms: 2024-05-06 07:08:09 is written as 20240506070809,
// year first and without separators. Change both together, or every expected folder name is wrong.
const QDateTime Now(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
const QString Stamp = QStringLiteral("20240506070809");
// The first message that a successful Init puts into main.log. It comes once for each Init, so a
// second run in the same folder adds a second one.
const QString StartLine = QStringLiteral("**************** start log ****************************");

// Gives an empty list both for a file that cannot be opened and for an empty one. Only the one
// empty piece after a final line break is dropped, so a last line that has no break is still
// returned, which the tests of cut lines need.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The message of each line, without the date, thread, level and logger.
QStringList messages(const QString &path)
{
    QStringList result;
    for (const QString &line : readLines(path)) {
        // The first " - " ends the prefix, so a message may hold the same characters itself. A
        // line without it is returned whole, which makes a broken line show up in a comparison
        // instead of vanishing.
        const int start = line.indexOf(QStringLiteral(" - "));
        result.append(start < 0 ? line : line.mid(start + 3).chopped(1)); // the pattern ends with a blank
    }
    return result;
}

// Makes or empties the file and leaves the single byte "x" in it. Tests later compare the content
// with "x" to prove that no log line reached the file, and a false result also serves as a probe
// for a folder that cannot be written.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Returns -1 when stat fails, a value that no expected mode equals, so a missing file fails the
// comparison. stat follows links, and the mask 07777 keeps the set-id and sticky bits, so 0700
// means exactly that.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The parent of the folder that Init falls back to when it can use none at the application
// directory. The name of the run's folder is added by the caller.
QString userLogRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvo/Log");
}

// A folder held as a client that runs now holds its log folder; let go with the object.
class HeldFolder
{
public:
    // O_DIRECTORY makes the open fail for anything but a folder, and O_CLOEXEC keeps child
    // processes from inheriting the descriptor and with it the lock.
    explicit HeldFolder(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // An flock lock belongs to the open file, not to the process, so this separate open
        // conflicts with a lock the log manager took in the same process. That lets one process
        // play two clients. LOCK_NB gives an answer at once instead of waiting for the other
        // holder.
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldFolder()
    {
        // Closing the only descriptor releases the lock. A failed open left -1, which must not be
        // closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would share the descriptor, and the first of the two to be destroyed would close it
    // and drop the lock under the other.
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// The per-user log folder cannot be made while the object lives (a file at its name).
class BlockedUserLogRoot
{
public:
    // The order matters: a folder left by an earlier test must go first because a file cannot be
    // opened at its name, and the parent must exist before the file can be made. Tests check
    // isBlocked, since a failure here would leave the fallback usable.
    BlockedUserLogRoot()
    {
        QDir(userLogRoot()).removeRecursively();
        QDir().mkpath(QFileInfo(userLogRoot()).absolutePath());
        m_blocked = writeFile(userLogRoot());
    }
    // Takes the blocking file away so that later tests can have the per-user folder made again.
    ~BlockedUserLogRoot() { QFile::remove(userLogRoot()); }
    BlockedUserLogRoot(const BlockedUserLogRoot &) = delete;
    BlockedUserLogRoot &operator=(const BlockedUserLogRoot &) = delete;
    bool isBlocked() const { return m_blocked; }

private:
    bool m_blocked = false;
};

} // namespace

// Each slot can run alone or in any order as long as it sets its own application directory first;
// no slot relies on files of another. Slots ending in _data supply the rows that the slot of the
// same name fetches.
class TestCLogManager : public QObject
{
    Q_OBJECT

private:
    // Holds everything the tests make apart from the per-user folder. It is removed with its
    // content when the test object is destroyed.
    QTemporaryDir m_root;
    // Keeps the time that names the run's folder at Now. Two calls of Init therefore always fall
    // into the same second, which several tests depend on.
    halvi::test::TestClock m_clock { Now };
    // Makes folder names unique. useNewAppDir raises it, and tests that set an application
    // directory by hand raise it themselves; other tests reuse the current value for folders that
    // lie beside their own application directory.
    int m_next = 0;

    // A fresh application directory for one test; nothing is ever written into the real one.
    QString useNewAppDir()
    {
        // The number is raised before use, so the first folder is app1, the next app2. Reusing one
        // would let log lines of an earlier test be appended to, because the stamp never changes.
        const QString dir = m_root.filePath(QStringLiteral("app%1").arg(++m_next));
        QDir().mkpath(dir);
        // Must come before Init, which chooses the log folder from this directory.
        CLogManager::SetApplicationDir(dir);
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Sets a temporary directory before any test runs, so that even a test that forgets to do
        // so does not log into the real one.
        useNewAppDir();
    }

    // Runs after each test, also after a failed one. Clean-up work that Init began must be over
    // before the next test changes the application directory or the temporary tree is removed.
    void cleanup() { CLogManager::WaitForCleanUp(); }

    void writesThreeFilesWithThePattern()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const QString folder = appDir + QStringLiteral("/Log/") + Stamp;
        // With false the path has no slash at its end, with true it has one; callers that add a
        // file name depend on the difference.
        QCOMPARE(CLogManager::GetLogPath(false), folder);
        QCOMPARE(CLogManager::GetLogPath(true), folder + QLatin1Char('/'));

        // A direct call with arguments takes the typed form, which accepts a QString for %s as it
        // is.
        QVERIFY(CLogManager::Log_Main_Append(0, u"main %d %s", 1, QStringLiteral("typed")));
        // Assigning to the callback type picks the overload with C varargs, the form the engine
        // calls. There %s needs a pointer to char16_t text and %I64u a full 64-bit value, so the
        // arguments are given in exactly these types.
        const EngineLogCallback app = &CLogManager::Log_App_Append;
        const EngineLogCallback prop = &CLogManager::Log_Prop_Append;
        QVERIFY(app(3, u"app %d %s", 2, u"varargs"));
        QVERIFY(prop(0, u"prop %I64u", quint64(3)));

        const struct
        {
            const char *file;
            const char *logger;
            QString message;
        } expected[] = {
            { "main.log", "Log.Main", QStringLiteral("main 1 typed") },
            { "app.log", "Log.App", QStringLiteral("app 2 varargs") },
            { "prop.log", "Log.Prop", QStringLiteral("prop 3") },
        };
        for (const auto &e : expected) {
            const QStringList lines = readLines(folder + QLatin1Char('/') + QLatin1String(e.file));
            QVERIFY2(!lines.isEmpty(), e.file);
            // mid(4) drops "Log." because the pattern holds it with an escaped dot: "Log.Main"
            // gives "Main", and the line must end in "DEBUG Log.Main - main 1 typed " with the
            // final blank. The message is escaped so that its characters are compared literally.
            const QRegularExpression pattern(
                QStringLiteral(R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}(\.\d{3})? \[[^\]]+\] DEBUG Log\.%1 - %2 $)")
                    .arg(QLatin1String(e.logger).mid(4), QRegularExpression::escape(e.message)));
            // The last line is checked, since main.log begins with the start line.
            QVERIFY2(pattern.match(lines.last()).hasMatch(), qPrintable(lines.last()));
        }
        QCOMPARE(messages(folder + QStringLiteral("/main.log")).first(), StartLine);
    }

    void qtMessagesGoToTheMainLog()
    {
        // The test framework's own handler is put back afterwards.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        // Installing a null handler is only a way to learn the current one, which the call
        // returns. It goes back at once, so the messages up to RouteQtMessages still reach the
        // test framework.
        qInstallMessageHandler(testHandler);
        const QString appDir = useNewAppDir();
        // No log files yet: an unusable folder, with no per-user folder to fall back on, leaves the log without files.
        const QString notAFolder = appDir + QStringLiteral("/file");
        QVERIFY(writeFile(notAFolder));
        {
            const BlockedUserLogRoot blocked;
            QVERIFY(blocked.isBlocked());
            // Init reports false only because both ways are closed: the given folder would lie
            // below a regular file, and the per-user folder is blocked. The scope then ends the
            // block.
            QVERIFY(!CLogManager::Init(notAFolder + QStringLiteral("/sub")));
        }

        CLogManager::RouteQtMessages();
        // No file is open yet, so this message has to be kept until the next Init succeeds. It
        // then comes after the start line and before later messages.
        qDebug("before the files");
        QVERIFY(CLogManager::Init(QString()));
        qDebug("after the files");
        // The framework's handler is back before the comparison, so that its own output does not
        // go to the log.
        qInstallMessageHandler(testHandler);

        QCOMPARE(messages(appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/main.log")),
            (QStringList { StartLine, QStringLiteral("before the files"), QStringLiteral("after the files") }));
    }

    void secondRunInTheSameSecondAppends()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(CLogManager::Log_Main_Append(0, u"first run"));
        // Another Init in the same process ends the first run's hold on the folder, so the stamped
        // folder is taken again instead of one with "-2". The file is appended to: start line,
        // first run, start line, second run.
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(CLogManager::Log_Main_Append(0, u"second run"));

        QCOMPARE(
            QDir(appDir + QStringLiteral("/Log")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { Stamp });
        QCOMPARE(messages(appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/main.log")),
            (QStringList { StartLine, QStringLiteral("first run"), StartLine, QStringLiteral("second run") }));
    }

    // Another client that runs now holds its folder: one started in the same second, or given the same folder. This
    // run takes a folder of its own beside it, the first that no running client holds; neither writes into, nor
    // rolls over, the other's files.
    void aFolderARunningClientHoldsIsLeftToIt_data()
    {
        // "held" counts the folders that are locked, beginning with the wanted one. The run must
        // get the next number: 1 held gives "-2", 2 held give "-3".
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("held");
        QTest::newRow("the folder of the second") << false << 1;
        QTest::newRow("the folder of the second and the next") << false << 2;
        QTest::newRow("a given folder") << true << 1;
    }

    void aFolderARunningClientHoldsIsLeftToIt()
    {
        QFETCH(bool, given);
        QFETCH(int, held);
        const QString appDir = useNewAppDir();
        const QString folder = given ? appDir + QStringLiteral("/given") : appDir + QStringLiteral("/Log/") + Stamp;
        QVERIFY(QDir().mkpath(folder));
        // mkpath leaves modes that depend on the umask. Parent and folder are set to 0700, so that
        // the lock is the only reason to pass them over; a folder open to others would send the
        // run to the per-user folder instead.
        QCOMPARE(::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        // Made in every row. Where only the first folder is held, this shows that a free folder
        // that already exists is used and not skipped.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("-2")));
        QCOMPARE(::chmod(QFile::encodeName(folder + QStringLiteral("-2")).constData(), 0700), 0);
        const HeldFolder first(folder);
        // When a single folder is to be held, this locks the application directory, which is no
        // candidate for the log, so that the check of both objects below holds for each row.
        const HeldFolder second(held > 1 ? folder + QStringLiteral("-2") : appDir);
        QVERIFY(first.isHeld() && second.isHeld());

        QVERIFY(CLogManager::Init(given ? folder : QString()));
        QVERIFY(CLogManager::Log_Main_Append(0, u"this run"));

        // For held = 2 the name ends in "-3": the wanted folder counts as number 1 and has no
        // suffix.
        const QString own = folder + QStringLiteral("-%1").arg(held + 1);
        QCOMPARE(CLogManager::GetLogPath(false), own);
        QCOMPARE(messages(own + QStringLiteral("/main.log")), (QStringList { StartLine, QStringLiteral("this run") }));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        // This run's folder is its own for as long as it runs.
        const HeldFolder later(own);
        QVERIFY(!later.isHeld());
    }

    void formatLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("accepted");
        // The limit is on the format itself: 2047 characters pass and 2048 are refused, in both
        // forms.
        QTest::newRow("2047 varargs") << 2047 << false << true;
        QTest::newRow("2048 varargs") << 2048 << false << false;
        QTest::newRow("2047 typed") << 2047 << true << true;
        QTest::newRow("2048 typed") << 2048 << true << false;
    }

    void formatLength()
    {
        QFETCH(int, length);
        QFETCH(bool, typed);
        QFETCH(bool, accepted);
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));

        // "marker " has 7 characters, so the filler is 7 shorter than the wanted length: 2047
        // gives 2040 times "x".
        const std::u16string format = u"marker " + std::u16string(length - 7, u'x');
        const EngineLogCallback varargs = &CLogManager::Log_Main_Append;
        // The extra argument 1 selects the typed form. The format has no conversion for it, so the
        // text is the same in both forms.
        QCOMPARE(typed ? CLogManager::Log_Main_Append(0, format.c_str(), 1) : varargs(0, format.c_str()), accepted);

        const QStringList lines = messages(appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/main.log"));
        // A refused call writes nothing, not even a shortened line, so only the start line is
        // left.
        QCOMPARE(lines.size(), accepted ? 2 : 1);
        if (accepted)
            QCOMPARE(lines.last(), QString::fromStdU16String(format));
    }

    void nullFormatIsRefused()
    {
        useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const EngineLogCallback varargs = &CLogManager::Log_Main_Append;
        // Both forms must test for null before they read the format; the result is false and the
        // log stays open.
        QVERIFY(!varargs(0, nullptr));
        QVERIFY(!CLogManager::Log_Main_Append(0, nullptr, 1));
    }

    void longLinesAreCut()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const std::u16string text(3000, u'a');
        // Unlike a format that is too long, a result that is too long is cut to 2047 characters
        // and the call still returns true.
        QVERIFY(CLogManager::Log_Main_Append(0, u"%s", text));
        const EngineLogCallback varargs = &CLogManager::Log_Main_Append;
        // The precision .1000 is an upper bound, not a width, so "b" is printed without padding.
        // With "|" that makes 2 characters, which leaves 2045 of the 2047 for the long text.
        QVERIFY(varargs(0, u"%.1000s|%s", u"b", text.c_str()));

        const QStringList lines = messages(appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/main.log"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1), QString(2047, QLatin1Char('a')));
        QCOMPARE(lines.at(2), QStringLiteral("b|") + QString(2045, QLatin1Char('a')));
    }

    // A line break in an argument (a command line, a page's text) or at the end of a format never starts a line
    // without a time stamp.
    void lineBreaksStayInTheirLine_data()
    {
        // "argument" goes in for %s and "written" is the whole message expected, in which the
        // format adds a full stop after the argument.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("platform cmdline:a\\nb.");
        QTest::newRow("return and newline") << QStringLiteral("a\r\nb") << QStringLiteral("platform cmdline:a\\r\\nb.");
        // The break ends the argument but not the message, as the full stop follows it. It is
        // therefore escaped, not dropped.
        QTest::newRow("at the end") << QStringLiteral("a\n") << QStringLiteral("platform cmdline:a\\n.");
        // What the message held reads back without doubt: a backslash and an "n" are no line break.
        QTest::newRow("backslash and n") << QStringLiteral("a\\nb") << QStringLiteral("platform cmdline:a\\\\nb.");
        // A NUL would make line tools take the whole log for binary.
        QTest::newRow("NUL") << QString(QLatin1String("a\0b", 3)) << QStringLiteral("platform cmdline:a\\x00b.");
        QTest::newRow("vertical tab and form feed")
            << QStringLiteral("a\v\fb") << QStringLiteral("platform cmdline:a\\x0B\\x0Cb.");
        QTest::newRow("next line (NEL)") << QStringLiteral("a\u0085b") << QStringLiteral("platform cmdline:a\\x85b.");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("platform cmdline:a\\u2028b.");
    }

    void lineBreaksStayInTheirLine()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(CLogManager::Log_Main_Append(0, u"platform cmdline:%s.", argument));
        // Breaks at the very end of a message are dropped without an escape: the expected text
        // ends with "break".
        QVERIFY(CLogManager::Log_Main_Append(0, u"ends with a break\r\n"));
        const QString file = appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/main.log");
        const QRegularExpression stamped(QStringLiteral(R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d)"));
        const QStringList lines = readLines(file);
        // An escaped break keeps the count of lines as well as their start; one raw break would
        // leave a second line without a date and fail here.
        for (const QString &line : lines)
            QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(messages(file), (QStringList { StartLine, written, QStringLiteral("ends with a break") }));
        // The raw bytes are searched, because a NUL could pass unseen in the decoded lines.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains('\0'));
    }

    // A log names accounts and rooms: with the umask at 0 the folders made for it are the owner's alone, and so
    // are its files, those of a rollover too.
    void logsAreTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("below the application directory") << false;
        QTest::newRow("a folder given by the command line") << true;
    }

    void logsAreTheOwnersAlone()
    {
        QFETCH(bool, ownFolder);
        const QString appDir = useNewAppDir();
        const QString given = appDir + QStringLiteral("/given");
        // The umask holds for the whole process. With 0 it hides no bit, so the modes seen later
        // are those the log manager asked for. It is put back before the first check that could
        // leave the test.
        const mode_t umaskBefore = ::umask(0);
        const bool started = CLogManager::Init(ownFolder ? given : QString());
        // Past the 5 MiB of a file, so that the main log rolls over.
        for (int i = 0; i < 2700; ++i)
            CLogManager::Log_Main_Append(0, u"%s", QString(2000, QLatin1Char('x')));
        ::umask(umaskBefore);
        QVERIFY(started);
        const QString folder = ownFolder ? given : appDir + QStringLiteral("/Log/") + Stamp;
        QCOMPARE(CLogManager::GetLogPath(false), folder);
        QStringList made { folder };
        // The parent is checked only where Init itself made it; a given folder lies in a directory
        // made by the test.
        if (!ownFolder)
            made << appDir + QStringLiteral("/Log");
        for (const QString &path : made)
            QCOMPARE(modeOf(path), 0700);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // 2700 messages of 2000 characters are 5,400,000 bytes, more than the 5,242,880 of one
        // file, so main.log.1 must exist. app.log got no line at all and is there because Init
        // makes it.
        QVERIFY2(files.contains(QStringLiteral("main.log")) && files.contains(QStringLiteral("main.log.1"))
                && files.contains(QStringLiteral("app.log")),
            qPrintable(files.join(QLatin1Char(' '))));
        for (const QString &name : files)
            QVERIFY2(modeOf(folder + QLatin1Char('/') + name) == 0600, qPrintable(name));
    }

    // A full file is rolled over by name: "main.log" becomes "main.log.1", which becomes "main.log.2"; no line is lost
    // or doubled on the way, and what is at a backup's name, a link too, moves along with the names, never written
    // through.
    void rolloverKeepsEveryLineInOrder()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const QString mainLog = CLogManager::GetLogPath(false) + QStringLiteral("/main.log");
        const QString victim = appDir + QStringLiteral("/victim.txt");
        QVERIFY(writeFile(victim));
        // The link takes the name of the first backup before any rollover. Opening that name for
        // writing would empty or change the victim file; renaming moves only the link.
        QVERIFY(QFile::link(victim, mainLog + QStringLiteral(".1")));
        // A little over two files of 5 MiB.
        constexpr int Sent = 5500;
        // The number at the start of each message lets the order be checked later. 5500 times 2000
        // characters are 11,000,000 bytes, above two files (10,485,760) and below three, so there
        // are exactly two rollovers.
        for (int i = 0; i < Sent; ++i)
            CLogManager::Log_Main_Append(0, u"%d %s", i, QString(2000, QLatin1Char('x')));

        QVERIFY(QFileInfo::exists(mainLog + QStringLiteral(".2")));
        // The first rollover moves the link from ".1" to ".2", the second from ".2" to ".3".
        // Nothing was at a higher name, so ".4" must not exist.
        QVERIFY(QFileInfo(mainLog + QStringLiteral(".3")).isSymLink());
        QVERIFY(!QFileInfo::exists(mainLog + QStringLiteral(".4")));
        QStringList lines;
        // Read from the oldest to the newest, so that the joined list has the order in which the
        // lines were sent.
        for (const QString &suffix : { QStringLiteral(".2"), QStringLiteral(".1"), QString() }) {
            QVERIFY(!QFileInfo(mainLog + suffix).isSymLink());
            // A file may pass the 5 MiB by the line that fills it. 2100 leaves room for 2000
            // characters, the number, and the date, thread, level and logger.
            QVERIFY(QFileInfo(mainLog + suffix).size() <= 5 * 1024 * 1024 + 2100);
            lines += messages(mainLog + suffix);
        }
        QCOMPARE(lines.takeFirst(), StartLine);
        // The count finds lost and doubled lines, and the loop after it finds lines out of order.
        QCOMPARE(lines.size(), Sent);
        for (int i = 0; i < Sent; ++i)
            QVERIFY2(lines.at(i).startsWith(QString::number(i) + QLatin1Char(' ')), qPrintable(lines.at(i).left(20)));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("x"));
    }

    void typedCallWithoutArgumentsPrintsNothingForThem()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        // With no arguments each conversion is replaced by empty text, and the rest of the format
        // stays: "a=%d b=%s c=%I64u." gives "a= b= c=.".
        QVERIFY(CLogManager::Log_Prop_Append(0, u"a=%d b=%s c=%I64u."));
        QCOMPARE(messages(appDir + QStringLiteral("/Log/") + Stamp + QStringLiteral("/prop.log")),
            QStringList { QStringLiteral("a= b= c=.") });
    }

    void logDirOption_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("created");
        // The path is put together from a folder that exists and this part. Init makes the last
        // folder of a given path but no missing parents, so "given" works and "no/such" does not.
        QTest::newRow("missing folder is created") << "given" << true;
        QTest::newRow("existing folder") << "." << true;
        QTest::newRow("missing parent") << "no/such" << false;
    }

    void logDirOption()
    {
        QFETCH(QString, relative);
        QFETCH(bool, created);
        const QString appDir = useNewAppDir();
        // For "." the path ends in "/." and is expected back from GetLogPath unchanged, so the
        // given text is not normalised.
        const QString given = m_root.filePath(QStringLiteral("custom%1/").arg(m_next)) + relative;
        QDir().mkpath(m_root.filePath(QStringLiteral("custom%1").arg(m_next)));

        // A folder that cannot be made leaves the run to the per-user folder, which says why.
        const QString fallback = userLogRoot() + QLatin1Char('/') + Stamp;
        // The stamp is the same in every test, so lines of an earlier fallback would still be in
        // this folder and upset the exact comparison.
        QDir(fallback).removeRecursively();
        QVERIFY(CLogManager::Init(given));
        const QString folder = created ? given : fallback;
        QCOMPARE(CLogManager::GetLogPath(false), folder);
        QCOMPARE(CLogManager::GetLogPath(true), folder + QLatin1Char('/'));
        QVERIFY(CLogManager::Log_Main_Append(0, u"into the log"));
        QStringList expected { StartLine, QStringLiteral("into the log") };
        // The reason stands at index 1, after the start line and before the first message of the
        // run.
        if (!created)
            expected.insert(1,
                QStringLiteral("log folder %1 is not used: it cannot be made; log folder is %2.").arg(given, fallback));
        QCOMPARE(messages(folder + QStringLiteral("/main.log")), expected);
        // A refused folder must leave no trace, not even a part of its path at the last name.
        QVERIFY(!QFileInfo::exists(given) || created);
        QVERIFY(!QFileInfo::exists(appDir + QStringLiteral("/Log/") + Stamp));
    }

    void defaultFolderWhenLogCannotBeMade()
    {
        const QString appDir = useNewAppDir();
        // A regular file at the name "Log" stops the first choice while the application directory
        // itself can still be written. The second choice is then a folder beside it, "LOG_" and
        // the stamp, before the per-user folder is thought of.
        QVERIFY(writeFile(appDir + QStringLiteral("/Log")));
        QVERIFY(CLogManager::Init(QString()));
        QCOMPARE(CLogManager::GetLogPath(false), appDir + QStringLiteral("/LOG_") + Stamp);
        QVERIFY(QFileInfo::exists(appDir + QStringLiteral("/LOG_") + Stamp + QStringLiteral("/main.log")));
    }

    void unwritableAppDirFallsBackToUserFolder_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("folder below a regular file") << false;
    }

    void unwritableAppDirFallsBackToUserFolder()
    {
        QFETCH(bool, readOnly);
        QString appDir;
        if (readOnly) {
            appDir = useNewAppDir();
            QVERIFY(QFile::setPermissions(appDir, QFile::ReadOwner | QFile::ExeOwner));
            // Root writes into read-only folders anyway; the row below covers that case.
            if (writeFile(appDir + QStringLiteral("/probe"))) {
                // The write permission is given back before the skip, or the temporary tree could
                // not be removed later.
                QFile::setPermissions(appDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("read-only folders are writable for this user");
            }
        } else {
            // No folder can be made below a regular file, whoever the user is, so this row also
            // works for root. The counter is raised here because useNewAppDir is not called.
            const QString file = m_root.filePath(QStringLiteral("plain%1").arg(++m_next));
            QVERIFY(writeFile(file));
            appDir = file + QStringLiteral("/app");
            CLogManager::SetApplicationDir(appDir);
        }
        QDir(userLogRoot() + QLatin1Char('/') + Stamp).removeRecursively();

        // The result is kept and checked only after the permissions are restored, since a failed
        // check leaves the test at once.
        const bool initialised = CLogManager::Init(QString());
        if (readOnly)
            QFile::setPermissions(appDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(initialised);
        const QString folder = userLogRoot() + QLatin1Char('/') + Stamp;
        QCOMPARE(CLogManager::GetLogPath(false), folder);
        const QStringList lines = messages(folder + QStringLiteral("/main.log"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), StartLine);
        // Here the reason speaks of the application folder, not of a refused log folder, because
        // no folder was given.
        QCOMPARE(lines.at(1),
            QStringLiteral("application folder %1 cannot be written; log folder is %2.").arg(appDir, folder));
        QVERIFY(!QFileInfo::exists(appDir + QStringLiteral("/Log")));
    }

    // A log folder that others can write into or replace, or a log file that is a link, would let another user
    // choose where the lines go (into a folder of his, or appended to a file a link names). Such a folder is not
    // used, given on the command line or not: the run logs in the per-user folder and says why there, and nothing is
    // made or written through the link.
    void aFolderOthersCanReachIsNotUsed_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("a link at the run's folder") << "folder link" << false << false;
        QTest::newRow("the run's folder open to others") << "open folder" << false << false;
        QTest::newRow("the run's folder another user's") << "foreign folder" << false << true;
        QTest::newRow("Log open to others") << "open root" << false << false;
        QTest::newRow("a link at the main log in the run's folder") << "file link" << false << false;
        QTest::newRow("a given folder that is a link") << "folder link" << true << false;
    }

    void aFolderOthersCanReachIsNotUsed()
    {
        QFETCH(QString, planted);
        QFETCH(bool, given);
        QFETCH(bool, needsRoot);
        const bool root = ::geteuid() == 0;
        // Only root can give a folder to another user, so the row is skipped for others and not
        // failed.
        if (needsRoot && !root)
            QSKIP("a folder of another user needs root to be made");
        const QString appDir = useNewAppDir();
        const QString logRoot = appDir + QStringLiteral("/Log");
        QVERIFY(QDir().mkpath(logRoot));
        // Starts from a folder that would be accepted, so that what each row plants is the only
        // cause of the refusal.
        QCOMPARE(::chmod(QFile::encodeName(logRoot).constData(), 0700), 0);
        const QString runFolder = given ? appDir + QStringLiteral("/given") : logRoot + QLatin1Char('/') + Stamp;

        // Another user's open folder and a file of his that a link names; as root they are really his.
        const QString other = m_root.filePath(QStringLiteral("other%1").arg(m_next));
        // This folder is the target of the planted folder link. Its main.log is a link to the
        // victim file, so a run that followed the first link would append its lines to the victim.
        QVERIFY(QDir().mkpath(other));
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0777), 0);
        const QString victim = m_root.filePath(QStringLiteral("victim%1").arg(m_next));
        QVERIFY(writeFile(victim));
        QVERIFY(QFile::link(victim, other + QStringLiteral("/main.log")));
        const uid_t stranger = 65534;
        if (root) {
            QCOMPARE(::chown(QFile::encodeName(other).constData(), stranger, stranger), 0);
            QCOMPARE(::chown(QFile::encodeName(victim).constData(), stranger, stranger), 0);
            // lchown changes the owner of the link itself; chown would follow it and change only
            // the victim.
            QCOMPARE(
                ::lchown(QFile::encodeName(other + QStringLiteral("/main.log")).constData(), stranger, stranger), 0);
        }

        if (planted == QLatin1String("folder link")) {
            QVERIFY(QFile::link(other, runFolder));
            if (root)
                QCOMPARE(::lchown(QFile::encodeName(runFolder).constData(), stranger, stranger), 0);
        } else if (planted == QLatin1String("open folder") || planted == QLatin1String("foreign folder")) {
            QVERIFY(QDir().mkpath(runFolder));
            QCOMPARE(::chmod(QFile::encodeName(runFolder).constData(), 0777), 0);
            if (planted == QLatin1String("foreign folder")) {
                // The mode is set to 0755 so that others cannot write. The owner alone must then
                // be enough for the refusal.
                QCOMPARE(::chmod(QFile::encodeName(runFolder).constData(), 0755), 0);
                QCOMPARE(::chown(QFile::encodeName(runFolder).constData(), stranger, stranger), 0);
            }
        } else if (planted == QLatin1String("open root")) {
            QCOMPARE(::chmod(QFile::encodeName(logRoot).constData(), 0777), 0);
        } else {
            QVERIFY(QDir().mkpath(runFolder));
            QCOMPARE(::chmod(QFile::encodeName(runFolder).constData(), 0700), 0);
            QVERIFY(QFile::link(victim, runFolder + QStringLiteral("/main.log")));
        }
        // Both listings are taken after the planting and before Init, to be compared at the end.
        // QDir::System includes links whose target is missing and special files, which a plain
        // listing leaves out.
        const QStringList runFolderBefore
            = QDir(runFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const QStringList logRootBefore
            = QDir(logRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const QString fallback = userLogRoot() + QLatin1Char('/') + Stamp;
        QDir(fallback).removeRecursively();

        const bool started = CLogManager::Init(given ? runFolder : QString());
        // Both logs get a line before any check, so that a wrongly used folder would show it in
        // the comparisons below.
        CLogManager::Log_App_Append(0, u"a line for the app log");
        CLogManager::Log_Main_Append(0, u"a line for the main log");

        QVERIFY(started);
        // The fallback goes straight to the per-user folder, not to "LOG_" in the application
        // directory, even where only "Log" itself is open to others.
        QCOMPARE(CLogManager::GetLogPath(false), fallback);
        const QStringList lines = messages(fallback + QStringLiteral("/main.log"));
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.at(0), StartLine);
        // Only the start and the end are compared, because the reason between them differs from
        // row to row.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("log folder %1 is not used: ").arg(runFolder))
                && lines.at(1).endsWith(QStringLiteral("; log folder is %1.").arg(fallback)),
            qPrintable(lines.at(1)));
        // Nothing was made or written where others can reach.
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("x"));
        // The folder still holds just the link made above: no app.log or prop.log was put beside
        // it.
        QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList { QStringLiteral("main.log") });
        QCOMPARE(QDir(runFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), runFolderBefore);
        QCOMPARE(QDir(logRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), logRootBefore);
    }

    // The run's files are written through what was opened and checked at the start, never opened again by name: a
    // link put at a log's name later, or another file moved there, gets no line, even after a write failed (a full
    // disk, here a file-size limit) and the lines go on. They go on in the file the run opened, wherever it now is.
    void linesGoOnInTheCheckedFile_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link at the main log's name") << "link";
        QTest::newRow("another file of the user's at the main log's name") << "file";
    }

    void linesGoOnInTheCheckedFile()
    {
        QFETCH(QString, planted);
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const QString folder = CLogManager::GetLogPath(false);
        const QString mainLog = folder + QStringLiteral("/main.log");
        const QString moved = folder + QStringLiteral("/moved.log");
        const QString other = appDir + QStringLiteral("/other.txt");
        QVERIFY(writeFile(other));
        // An open file keeps its content when its name changes, so the run's descriptor now leads
        // to moved.log and the old name is free for the planted file.
        QVERIFY(QFile::rename(mainLog, moved));
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(other, mainLog));
        else
            QVERIFY(QFile::copy(other, mainLog));

        CLogManager::Log_Main_Append(0, u"before the failure");
        // Starts before the failure, because the notice is printed when the first write fails.
        halvi::test::CapturedStderr terminal;
        {
            // The limit equals the present size of the file, so not one more byte fits and the
            // write fails with EFBIG. The scope lifts it again, as a disk with new room would.
            const halvi::test::FileSizeLimit full { rlim_t(QFileInfo(moved).size()) };
            QVERIFY(full.isValid());
            CLogManager::Log_Main_Append(0, u"lost");
            CLogManager::Log_Main_Append(0, u"lost too");
        }
        // The first write that succeeds again puts the mark with the count of lost lines before
        // its own line.
        CLogManager::Log_Main_Append(0, u"after the failure");
        // Ends the capture before the checks, so that their messages reach the real terminal and
        // not the captured text.
        terminal.release();

        const QStringList lines = messages(moved);
        // The start line, the line before the failure, the mark for the gap and the line after it;
        // the two lost lines are only counted.
        QVERIFY2(lines.size() == 4, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.at(1), QStringLiteral("before the failure"));
        const QString why = qt_error_string(EFBIG);
        // The mark names the file by the path it was opened with, although it has since been
        // renamed.
        QVERIFY2(
            lines.at(2).startsWith(QStringLiteral("2 lines are missing here: %1 could not be written").arg(mainLog))
                && lines.at(2).endsWith(QStringLiteral(" (%1).").arg(why)),
            qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("after the failure"));
        // Said once on the terminal, with the file and the reason.
        QCOMPARE(QString::fromLocal8Bit(terminal.text()),
            QStringLiteral("Halvi: %1 can no longer be written (%2); its lines are lost until it can, where the log "
                           "marks the gap\n")
                .arg(mainLog, why));
        QFile kept(other);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("x"));
        // What was planted is still there and of the same kind: the log manager neither replaced
        // nor removed it.
        QCOMPARE(QFileInfo(mainLog).isSymLink(), planted == QLatin1String("link"));
        if (planted == QLatin1String("file"))
            QCOMPARE(readLines(mainLog), QStringList { QStringLiteral("x") });
    }

    // A line that stops inside (the disk fills in the middle of it) is followed on a line of its own by the gap mark,
    // which says that the line before it was cut: cut just before its line break it would read as whole.
    void theGapMarkSaysTheLineBeforeItWasCut_data()
    {
        // A positive value is the number of bytes that still fit, 0 stands for all but the line
        // break, and a negative value for nothing.
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room for a part of the line") << 30 << true;
        QTest::newRow("room for all but its line break") << 0 << true;
        QTest::newRow("no room") << -1 << false;
    }

    void theGapMarkSaysTheLineBeforeItWasCut()
    {
        QFETCH(int, room);
        QFETCH(bool, cut);
        useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));
        const QString mainLog = CLogManager::GetLogPath(false) + QStringLiteral("/main.log");
        const QString line = QStringLiteral("cut here ") + QString(200, QLatin1Char('x'));
        // The length of the line in the file, from the same line written once whole.
        const qint64 before = QFileInfo(mainLog).size();
        CLogManager::Log_Main_Append(0, u"%s", line);
        // The same message is sent again later, and its prefix has the same length, so this size,
        // line break included, holds for the second one too.
        const qint64 lineBytes = QFileInfo(mainLog).size() - before;
        const qint64 at = QFileInfo(mainLog).size();
        // All of the line but its last byte (the line break), or a part of it, or nothing.
        const qint64 limit = room == 0 ? at + lineBytes - 1 : room < 0 ? at : at + room;
        {
            const halvi::test::FileSizeLimit full { rlim_t(limit) };
            QVERIFY(full.isValid());
            CLogManager::Log_Main_Append(0, u"%s", line);
            // This line is lost whole. With the cut one before it the mark counts 2, the same
            // number as when nothing of the first line was written.
            CLogManager::Log_Main_Append(0, u"lost");
        }
        CLogManager::Log_Main_Append(0, u"after the failure");

        const QStringList lines = readLines(mainLog);
        // Start line, whole line, mark and last line make 4; the written part of a cut line is the
        // fifth. It gets its own line because a break is written before the mark.
        QVERIFY2(lines.size() == (cut ? 5 : 4), qPrintable(lines.join(QLatin1Char('\n'))));
        const QString gap = lines.at(lines.size() - 2);
        // Lines are read with their prefix and final blank here, so the text ends with the blank
        // of the pattern.
        const QString note = QStringLiteral(" The line before this one was cut and is counted among them. ");
        QVERIFY2(gap.contains(QStringLiteral(" - 2 lines are missing here: %1 could not be written").arg(mainLog)),
            qPrintable(gap));
        QCOMPARE(gap.endsWith(note), cut);
        // What was written of the cut line stands on its own line, before the mark.
        if (cut)
            QCOMPARE(lines.at(2).size(), int(limit - at));
        QVERIFY(lines.last().endsWith(QStringLiteral(" - after the failure ")));
    }

    // The clean-up looks in "Log" of the application directory even when the run logs elsewhere.
    void cleanUpOfOldRuns()
    {
        const QString appDir = useNewAppDir();
        const QString root = appDir + QStringLiteral("/Log/");
        // Two folders are there to be removed: this one, with 14 digits and a subfolder, and the
        // next, with 12 digits.
        QVERIFY(QDir().mkpath(root + QStringLiteral("20240101000000/sub")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("202401010000")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("20240101000002")));
        // Not removed: 8 digits are too few, letters are no date, and the entry with 14 digits
        // made below is a file and not a folder.
        QVERIFY(QDir().mkpath(root + QStringLiteral("20240101")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("20abcdefghijkl")));
        QVERIFY(writeFile(root + QStringLiteral("20240101000001")));
        const QString given = m_root.filePath(QStringLiteral("elsewhere%1").arg(m_next));

        // The second argument names a folder of an old run to be kept. It is passed in capitals,
        // so the comparison must ignore case to find it.
        QVERIFY(CLogManager::Init(given, (root + QStringLiteral("20240101000002")).toUpper()));
        // The clean-up may still run when Init returns; the listing is only meaningful after this
        // call.
        CLogManager::WaitForCleanUp();

        QDir remaining(root);
        QCOMPARE(remaining.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList { QStringLiteral("20240101"), QStringLiteral("20240101000001"),
                QStringLiteral("20240101000002"), QStringLiteral("20abcdefghijkl") }));
    }

    void iniFiles()
    {
        const QString appDir = useNewAppDir();
        QVERIFY(CLogManager::Init(QString()));

        const QString clientPath = appDir + QStringLiteral("/Tarvo.ini");
        QFile client(clientPath);
        QVERIFY(client.open(QIODevice::ReadOnly));
        // FF FE is the byte order mark of UTF-16 in little-endian order. Init has to have written
        // the file already, as nothing else did.
        QCOMPARE(client.read(2), QByteArray("\xFF\xFE", 2));
        client.close();

        IniFile reader;
        QVERIFY(reader.SetFile(clientPath));
        QCOMPARE(reader.GetWString(QStringLiteral("LOG"), QStringLiteral("ExitResultEx")), QStringLiteral("0"));
        // The reader was set before this write and still sees the new value, so neither side may
        // keep an old copy.
        QVERIFY(CLogManager::SetExitResult(1));
        QCOMPARE(reader.GetWString(QStringLiteral("LOG"), QStringLiteral("ExitResultEx")), QStringLiteral("1"));

        // Written as UTF-8 bytes, so that the text does not depend on the source encoding. It
        // mixes a Latin letter with an accent and a Chinese one, which no single 8-bit Western
        // code page can hold.
        const QString name = QString::fromUtf8("J\xc3\xbcrgen \xe5\xbc\xa0");
        QVERIFY(CLogManager::SetLoginInfo(name, -1234567890123LL, 1700000000));
        QCOMPARE(reader.GetWString(QStringLiteral("LOG"), QStringLiteral("PlayerName")), name);
        // The value is negative and far outside 32 bits, so a narrower type or an unsigned one on
        // the way would change it.
        QCOMPARE(reader.GetInt64(QStringLiteral("LOG"), QStringLiteral("PlayerID"), 0), -1234567890123LL);
        QCOMPARE(reader.GetInt64(QStringLiteral("LOG"), QStringLiteral("TimeLogin"), 0), 1700000000LL);

        // With no version given and none stored the result is empty; a given version comes back as
        // it is; after the write below the stored one is returned.
        QCOMPARE(CLogManager::GetPlatformVersion(QString()), QString());
        QCOMPARE(CLogManager::GetPlatformVersion(QStringLiteral("3.0.7.1")), QStringLiteral("3.0.7.1"));
        QVERIFY(CLogManager::VersionIni().WriteString(
            QStringLiteral("Config"), QStringLiteral("Version"), QStringLiteral("2.1.2.0120")));
        QCOMPARE(CLogManager::VersionIni().path(), appDir + QStringLiteral("/version.ini"));
        QCOMPARE(CLogManager::GetPlatformVersion(QString()), QStringLiteral("2.1.2.0120"));
    }

    void iniWritesFailWithoutAFile()
    {
        const QString file = m_root.filePath(QStringLiteral("plain%1").arg(++m_next));
        QVERIFY(writeFile(file));
        CLogManager::SetApplicationDir(file + QStringLiteral("/app"));
        // The result is not checked, because the log may still open in the per-user folder. The
        // ini files belong to the application directory, which cannot be made here, so their
        // writes must report false.
        CLogManager::Init(QString());
        QVERIFY(!CLogManager::SetExitResult(1));
        QVERIFY(!CLogManager::SetLoginInfo(QStringLiteral("name"), 1, 2));
        QCOMPARE(CLogManager::GetPlatformVersion(QString()), QString());
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc file has to
// be included at the end, after the full class.
HALVI_TEST_MAIN(TestCLogManager)
#include "tst_CLogManager.moc"
