// The folders the client makes for its own files, and the files others must not read, with the umask at 0: what
// the client makes is the owner's alone, what was there before is left as it was.
#include "support/TestMain.h"

#include "platform/DesktopShell.h"
#include "platform/UserDataProtector.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Runs the action with the umask at 0, as a user may have it.
template <typename Action> auto withOpenUmask(Action action)
{
    const mode_t before = ::umask(0);
    auto result = action();
    ::umask(before);
    return result;
}

// The user folders of a user whose home holds nothing yet.
class FreshHome
{
public:
    FreshHome()
        : m_data(qgetenv("XDG_DATA_HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
    }
    ~FreshHome()
    {
        qputenv("XDG_DATA_HOME", m_data);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

    QString home() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_data;
    QByteArray m_config;
};

} // namespace

Q_DECLARE_METATYPE(std::function<bool()>)

class tst_PrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void madeFoldersAreTheOwnersAlone()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString deep = dir.filePath(QStringLiteral("a/b/c"));
        QVERIFY(withOpenUmask([&] { return PrivateFolder::make(deep); }));
        for (const char *made : { "a", "a/b", "a/b/c" })
            QVERIFY2(modeOf(dir.filePath(QLatin1String(made))) == 0700, made);
        // What was there is not the program's to change.
        QCOMPARE(modeOf(dir.path()), 0755);
        QVERIFY(PrivateFolder::make(deep));
        QVERIFY(!PrivateFolder::make(QString()));
    }

    void aFileStandsInTheWay()
    {
        QTemporaryDir dir;
        QVERIFY(StoreFile::write(dir.filePath(QStringLiteral("file")), "x"));
        QVERIFY(!PrivateFolder::make(dir.filePath(QStringLiteral("file/below"))));
    }

    void filesOthersMustNotRead()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("new.log"));
        QVERIFY(withOpenUmask([&] { return PrivateFolder::makeFile(fresh); }));
        QCOMPARE(modeOf(fresh), 0600);
        const QString old = dir.filePath(QStringLiteral("old.log"));
        QVERIFY(StoreFile::write(old, "kept"));
        QCOMPARE(::chmod(QFile::encodeName(old).constData(), 0644), 0);
        QVERIFY(PrivateFolder::makeFile(old));
        QCOMPARE(modeOf(old), 0600);
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
        // A link planted at the name is not followed: what it points to stays as it was.
        const QString target = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(StoreFile::write(target, "notes"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        const QString planted = dir.filePath(QStringLiteral("planted.log"));
        QVERIFY(QFile::link(target, planted));
        QVERIFY(!PrivateFolder::makeFile(planted));
        QCOMPARE(modeOf(target), 0644);
    }

    // A folder fit for such files is one nobody else can write into or take away (and put a link in its place).
    void foldersFitForTheOwnersFiles_data()
    {
        QTest::addColumn<int>("holderMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fit");
        QTest::newRow("own, closed") << 0755 << 0700 << "folder" << true;
        QTest::newRow("own, others read") << 0755 << 0755 << "folder" << true;
        QTest::newRow("own, its group writes") << 0755 << 0770 << "folder" << false;
        QTest::newRow("own, open to all") << 0755 << 0777 << "folder" << false;
        QTest::newRow("a link to an own folder") << 0755 << 0700 << "link" << false;
        QTest::newRow("a file") << 0755 << 0600 << "file" << false;
        QTest::newRow("missing") << 0755 << 0700 << "missing" << false;
        QTest::newRow("in a folder where each removes only his own") << 01777 << 0700 << "folder" << true;
        QTest::newRow("in a folder open to all") << 0777 << 0700 << "folder" << false;
        QTest::newRow("another user's") << 0755 << 0700 << "foreign" << false;
    }

    void foldersFitForTheOwnersFiles()
    {
        QFETCH(int, holderMode);
        QFETCH(int, folderMode);
        QFETCH(QString, kind);
        QFETCH(bool, fit);
        if (kind == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("a folder of another user needs root to be made");
        QTemporaryDir dir;
        const QString holder = dir.filePath(QStringLiteral("holder"));
        const QString real = dir.filePath(QStringLiteral("real"));
        const QString tested = holder + QStringLiteral("/tested");
        QVERIFY(QDir().mkpath(holder) && QDir().mkpath(real));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(real, tested));
        } else if (kind == QLatin1String("file")) {
            QVERIFY(StoreFile::write(tested, "x"));
        } else if (kind != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(tested));
            QCOMPARE(::chmod(QFile::encodeName(tested).constData(), mode_t(folderMode)), 0);
            if (kind == QLatin1String("foreign"))
                QCOMPARE(::chown(QFile::encodeName(tested).constData(), 65534, 65534), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(holderMode)), 0);
        QCOMPARE(PrivateFolder::isOwnersAlone(tested), fit);
    }

    void theClientsFolders_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<std::function<bool()>>("make");
        QTest::newRow("the per-user data folder")
            << "/.local/share/Tarvo" << std::function<bool()>([] { return !DesktopShell::userDataFolder().isEmpty(); });
        // The simulated engine keeps its options there, the client its accounts.
        QTest::newRow("a settings file in the data folder") << "/.local/share/Tarvo" << std::function<bool()>([] {
            return StoreFile::write(QDir::homePath() + QStringLiteral("/.local/share/Tarvo/zelsim-options.json"), "{}");
        });
        QTest::newRow("the key of the account store")
            << "/.config/Tarvo"
            << std::function<bool()>([] { return UserDataProtector().protect("secret").has_value(); });
    }

    // A home with nothing in it, the umask at 0: every folder the client makes on the way is the owner's alone.
    void theClientsFolders()
    {
        QFETCH(QString, made);
        QFETCH(std::function<bool()>, make);
        FreshHome fresh;
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(fresh.home()));
        const bool done = withOpenUmask(make);
        qputenv("HOME", home);
        QVERIFY(done);
        QString path = fresh.home();
        for (const QString &part : made.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            QVERIFY2(modeOf(path) == 0700, qPrintable(path));
        }
    }
};

HALVI_TEST_MAIN(tst_PrivateFolder)
#include "tst_PrivateFolder.moc"
