/*
 * Puts regular files, FIFOs, folders and oversized files where the client reads its settings,
 * sign-on data, accounts and registry, and checks what it answers and what it logs. The same is
 * done for command-line values that do not decode, for paths registered as the Flash player, and
 * for saves that something on disk blocks. Qt's warnings are routed into the main log once, before
 * the first test. After that a test notes the length of the log, runs the client code, and
 * searches only the text added since, so messages of earlier rows cannot satisfy it.
 */
#include "support/Deadline.h"
#include "support/FlashPlayerRegistry.h"
#include "support/MainLog.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/AccountStore.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/IniFile.h"
#include "app/ProfileFile.h"
#include "platform/RegistryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using halvi::test::readBytes;
using halvi::test::utf16Le;
using halvi::test::writeBytes;

// Far longer than any of these reads takes; only a read that blocks comes near it.
constexpr std::chrono::seconds kDeadline(20);

// These texts serve as row labels and as the keys that pathOf and the tests compare with.
// Tarvo.ini, version.ini and registry.ini are also used as real file names, so changing one of
// those changes a path as well.
const QString kTarvoIni = QStringLiteral("Tarvo.ini");
const QString kVersionIni = QStringLiteral("version.ini");
const QString kSignOn = QStringLiteral("sign-on file");
const QString kRegistry = QStringLiteral("registry.ini");
const QString kAccounts = QStringLiteral("remembered accounts");
const QString kLastLogin = QStringLiteral("older last login");

// QFileInfo::isDir follows symbolic links, so without the second test a link to a folder would
// have the contents of its target deleted. With it only the link goes. A path where nothing stands
// is no error, as the result of the removal is not looked at.
void removeAnything(const QString &path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Puts a thing of the kind at the path: a FIFO, a folder, or a file one byte larger than the limit.
bool place(const QString &kind, const QString &path, qint64 limit)
{
    // mkfifo fails when the name already exists, so the path is cleared first. The parent folder
    // is made because neither mkfifo nor QFile::open creates one.
    removeAnything(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == "fifo")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // One mkpath call makes both levels, the folder at the path and a child in it, so the folder
    // is not empty.
    if (kind == "folder")
        return QDir().mkpath(path + QStringLiteral("/inside"));
    // Any other kind ends here. resize sets the length without content being written, and limit +
    // 1 is the smallest size that is over the limit.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(limit + 1);
}

// Whether a line of the log names the file and the reason.
bool logNames(const QString &log, const QString &path, const QString &reason)
{
    // The path is escaped so that its dots match only dots, while the reason goes in as a pattern,
    // which lets a caller pass "(is|was) not". The part between them excludes line feeds, so both
    // must stand on one line, the path first.
    return log.contains(QRegularExpression(QRegularExpression::escape(path) + QStringLiteral("[^\\n]*") + reason));
}

// Takes bytes rather than a QString so that a row can encode a sequence that is not valid UTF-8.
// Base64 output is plain ASCII, so fromLatin1 loses nothing.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Qt Test runs the private slots: initTestCase once, init before each data row, and a slot ending
// in _data to fill the table for the slot of the same name.
class tst_OutsideFiles : public QObject
{
    Q_OBJECT

private:
    // Holds the log, the application folder and the folders of all rows. QTemporaryDir removes
    // them when the test object is destroyed.
    QTemporaryDir m_dir;
    // Folder of the current row, set by init. pathOf and the tests build paths from it, so it has
    // no use before init has run.
    QString m_root;
    // Raised before it is used, so the first row works in "row1", the next in "row2".
    int m_row = 0;

    // The two ini files and the sign-on file lie in the folder of the row. For the others the
    // client's own classes name the path, without regard to m_root, which is why init has to clear
    // those places itself.
    QString pathOf(const QString &place) const
    {
        if (place == kTarvoIni || place == kVersionIni)
            return m_root + QStringLiteral("/app/") + place;
        if (place == kSignOn)
            return m_root + QStringLiteral("/sso.ini");
        if (place == kAccounts)
            return AccountStore::listPath();
        if (place == kLastLogin)
            return AccountStore::legacyPath();
        // The registry is what remains, so a name not listed above would also end here.
        return RegistryFile::defaultPath();
    }

    // The client's main log from the character at from on.
    static QString logSince(int from) { return halvi::test::mainLog().mid(from); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Warnings reach the main log as in the running client.
        CLogManager::RouteQtMessages();
        const QString app = m_dir.filePath(QStringLiteral("logapp"));
        QVERIFY(QDir().mkpath(app));
        CLogManager::SetApplicationDir(app);
        QVERIFY(CLogManager::Init(m_dir.filePath(QStringLiteral("log"))));
    }

    void init()
    {
        // Every row gets folders of its own: a reader left blocked by an earlier fault keeps its own file.
        m_root = m_dir.filePath(QStringLiteral("row%1").arg(++m_row));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/app")));
        // These three paths are shared by the rows, so what one row leaves there, such as a
        // registered player, would otherwise be read by the next.
        removeAnything(RegistryFile::defaultPath());
        removeAnything(AccountStore::listPath());
        removeAnything(AccountStore::legacyPath());
    }

    void cleanupTestCase() { CLogManager::WaitForCleanUp(); }

    void filesReadFromOutside_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("kind");
        // The reason a line of the log gives with the file's path; empty for a file the client takes.
        QTest::addColumn<QString>("reason");
        // Six places with four kinds each give 24 rows. The reason is a piece of the expected log
        // line and is matched as a regular expression by logNames.
        for (const QString &where : { kTarvoIni, kVersionIni, kSignOn, kRegistry, kAccounts, kLastLogin }) {
            QTest::addRow("%s: a regular file", qPrintable(where)) << where << "good" << QString();
            QTest::addRow("%s: a FIFO", qPrintable(where)) << where << "fifo"
                                                           << "not a regular file";
            QTest::addRow("%s: a folder", qPrintable(where)) << where << "folder"
                                                             << "folder";
            QTest::addRow("%s: too large", qPrintable(where)) << where << "oversize"
                                                              << "more than";
        }
    }

    // Whatever stands where the client reads a file, it answers at once, goes on without what it cannot read,
    // and says in the log which file it left alone and why.
    void filesReadFromOutside()
    {
        QFETCH(QString, place);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = pathOf(place);
        // Each reader has its own limit, and an oversized file must be just over the one that
        // applies to its place. The two ini files and the sign-on file share the limit of
        // ProfileFile.
        const qint64 limit = place == kRegistry         ? RegistryFile::MaxBytes
            : place == kAccounts || place == kLastLogin ? AccountStore::MaxBytes
                                                        : ProfileFile::MaxBytes;
        if (kind != "good") {
            // QFETCH has declared a local variable named place, which hides the function, so the
            // function needs the leading colons.
            QVERIFY(::place(kind, path, limit));
        } else if (place == kTarvoIni) {
            writeBytes(path, utf16Le("[LOG]\r\nPlayerName=demo\r\n"));
        } else if (place == kVersionIni) {
            writeBytes(path, utf16Le("[Config]\r\nVersion=2.1.2.000\r\n"));
        } else if (place == kSignOn) {
            writeBytes(path, "[userinfo]\r\nuserid=5\r\n");
        } else if (place == kAccounts) {
            writeBytes(path, R"({"userlist":[{"account":"demo","password":""}],"version":{"version":"1.1.0"}})");
        } else if (place == kLastLogin) {
            writeBytes(path, R"({"LastloginName":"demo","LastloginPwd":"","version":1})");
        } else {
            // The running test program stands for the player's program.
            QVERIFY(halvi::test::registerFlashPlayer(QCoreApplication::applicationFilePath(), "32.0.0.465"));
        }
        // Measured after the file has been set up, so that anything logged by the setup does not
        // count.
        const int logStart = halvi::test::mainLog().size();

        // Whether the client took what the file holds, as each reader answers it.
        auto taken = std::make_shared<bool>(false);
        // The lambda captures by value and the answer lives in a shared pointer, so a call still
        // blocked after the deadline holds no reference into this function, which will have
        // returned by then.
        const bool ended = halvi::test::endsWithin(kDeadline, [place, path, taken] {
            if (place == kTarvoIni || place == kVersionIni) {
                IniFile ini;
                ini.SetFile(path);
                // Either a successful write or a successful read counts as taken, so a bad file
                // passes the test only when the write is refused and the read does not give the
                // name.
                if (place == kTarvoIni)
                    *taken = ini.WriteInt("LOG", "ExitResultEx", 1) || ini.GetWString("LOG", "PlayerName") == "demo";
                else
                    *taken = ini.GetWString("Config", "Version") == "2.1.2.000";
            } else if (place == kAccounts || place == kLastLogin) {
                *taken = AccountStore::GetAccounts() == std::vector<std::string> { "demo" };
            } else if (place == kSignOn) {
                CPlatformConfig config;
                SsoLoginRecord record {};
                *taken = config.ParseAutoLoginInfo(path, &record);
            } else {
                CPlatformConfig config;
                int32_t major = 0, minor = 0;
                *taken = config.ReadFlashVersion(major, minor);
            }
        });
        // This has to come before the answer is read: on failure QVERIFY2 leaves the function, so
        // the flag is not looked at while the call may still be running.
        QVERIFY2(ended, "the client waited on the file");
        QCOMPARE(*taken, kind == "good");
        const QString log = logSince(logStart);
        // A good file must not be reported with "is not" or "was not" after its path. For the
        // other kinds the path and the reason must share a line.
        if (reason.isEmpty())
            QVERIFY2(!logNames(log, path, "(is|was) not"), qPrintable(log));
        else
            QVERIFY2(logNames(log, path, reason), qPrintable(log));
    }

    void badBase64Arguments_data()
    {
        // The rows fail at different stages. The first ones are malformed Base64, for example a
        // group of 7 characters where a multiple of 4 is needed. Two others are well-formed but
        // decode to bytes that are not UTF-8 or to a relative folder. The last two begin with
        // characters outside the Base64 alphabet.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("a Windows path as it stands") << "/logdir="
                                                     << "C:\\Logs\\run";
        QTest::newRow("words") << "/logdir="
                               << "my logs";
        QTest::newRow("an incomplete group") << "/logdir="
                                             << "L3RtcC9";
        QTest::newRow("padding in the middle") << "/logdir="
                                               << "L3Rt=cC94";
        // With two padding signs the second character of the group has four bits that belong to no
        // byte. Here they are not zero, so a lenient decoder would accept the value and drop them.
        QTest::newRow("bits set under the padding") << "/logdir="
                                                    << "L3Rtc/==";
        QTest::newRow("not UTF-8") << "/logdir=" << base64("/tmp/\xFF\xFE");
        QTest::newRow("a relative folder") << "/logdir=" << base64("logs/run");
        QTest::newRow("sign-on file") << "/configpath="
                                      << "%%/tmp/sso.ini";
        QTest::newRow("last log folder") << "/lastlogpath="
                                         << "@@L3RtcC9vbGQ=";
    }

    // A value that is not Base64 is left out, never read loosely into some other folder or file.
    void badBase64Arguments()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        const int logStart = halvi::test::mainLog().size();
        CPlatformConfig config;
        // The first entry takes the place of the program's own path, and the option follows with
        // its value joined on, as a single argument.
        config.ProcessCmdLine({ QStringLiteral("/opt/halvi/Halvi"), option + value });
        const StartParam *p = config.GetStartParam();
        // All three targets are checked whichever option the row uses, so a value that landed in
        // the field of another option would be noticed too.
        QCOMPARE(QString::fromUtf16(p->logdir), QString());
        QCOMPARE(QString::fromUtf16(p->configpath), QString());
        QCOMPARE(config.lastlogpath, QString());
        QVERIFY2(logSince(logStart).contains("the argument " + option + " is ignored"), qPrintable(logSince(logStart)));
    }

    void flashPlayerPath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a program") << "program" << true;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a file that cannot be run") << "plain" << false;
        QTest::newRow("missing") << "missing" << false;
    }

    // Only a program is taken for the Flash player.
    void flashPlayerPath()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        // The "missing" row has no branch below, so for it the path stays without a file.
        QString player = m_root + QStringLiteral("/player");
        // The running test is certain to be a program that exists and can be executed. The FIFO
        // further down gets mode 0700, so its execute bit is set and only its type can be the
        // ground for refusing it.
        if (kind == "program")
            player = QCoreApplication::applicationFilePath();
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(player));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(player).constData(), 0700), 0);
        else if (kind == "plain")
            writeBytes(player, "#!/bin/sh\n");
        // Registration succeeds for the bad paths too, and the version is the same in each row, so
        // the path alone decides the outcome.
        QVERIFY(halvi::test::registerFlashPlayer(player, "32.0.0.465"));
        const int logStart = halvi::test::mainLog().size();

        CPlatformConfig config;
        int32_t major = 0, minor = 0;
        QCOMPARE(config.ReadFlashVersion(major, minor), accepted);
        QCOMPARE(config.IsFlashVersionOk(), accepted);
        if (!accepted)
            QVERIFY2(logNames(logSince(logStart), player, "not an executable file"), qPrintable(logSince(logStart)));
    }

    void savesThatFail_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("blocker");
        for (const QString &store : { kTarvoIni, kRegistry }) {
            QTest::addRow("%s: a file where its folder should be", qPrintable(store)) << store << "file for folder";
            QTest::addRow("%s: a folder where it should be", qPrintable(store)) << store << "folder for file";
        }
    }

    // A value that cannot be stored is reported to the caller and logged with the file and the reason; what
    // stands in the way is left as it was.
    void savesThatFail()
    {
        QFETCH(QString, store);
        QFETCH(QString, blocker);
        const QString folder = m_root + QStringLiteral("/store");
        const QString path = folder + QLatin1Char('/') + store;
        QVERIFY(QDir().mkpath(folder));
        IniFile ini;
        // Both stores are set up while the folder is still in order. The obstacle comes
        // afterwards, so it is the save that has to fail and not SetFile.
        RegistryFile registry(path);
        if (store == kTarvoIni)
            QVERIFY(ini.SetFile(path));
        if (blocker == "file for folder") {
            QVERIFY(QDir(folder).removeRecursively());
            writeBytes(folder, "kept");
        } else {
            // remove returns false when there was no file, which is fine here. The condition only
            // demands that nothing is left at the path before a folder is made there.
            QVERIFY(QFile::remove(path) || !QFileInfo::exists(path));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        }
        const int logStart = halvi::test::mainLog().size();

        const bool saved = store == kTarvoIni
            ? ini.WriteInt("LOG", "ExitResultEx", 1)
            : registry.setValue(RegistryFile::Root::CurrentUser, "Software\\Player", QString(), "/opt/player");
        QVERIFY(!saved);
        // The log must name the file that was to be saved, even when the obstacle is its parent
        // folder.
        QVERIFY2(logNames(logSince(logStart), path, "was not saved"), qPrintable(logSince(logStart)));
        // The obstacle must survive: the file standing for the folder keeps its bytes, and the
        // folder standing for the file keeps its one child.
        if (blocker == "file for folder")
            QCOMPARE(readBytes(folder), QByteArray("kept"));
        else
            QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "inside" });
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included here, after the
// full definition it depends on.
HALVI_TEST_MAIN(tst_OutsideFiles)
#include "tst_OutsideFiles.moc"
