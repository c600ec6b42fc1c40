// The sound system's plug-in scan on a user's first start: held while the user's cache has no registry and the user
// set no GStreamer path of his own, so that the first page script does not wait for it; run once the first window is
// on screen, leaving the registry for the next start and the environment meaning what it meant.
#include "support/PageHarness.h"
#include "support/TestMain.h"

#include "platform/DesktopShell.h"
#include "platform/SoundPluginScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/stat.h>

extern char **environ;

namespace {

const char kSystemPath[] = "GST_PLUGIN_SYSTEM_PATH_1_0";

QString registryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/gstreamer-1.0");
}

bool registryCached()
{
    return !QDir(registryFolder()).entryList({ QStringLiteral("registry.*.bin") }, QDir::Files).isEmpty();
}

int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The place of a variable in the process environment, -1 when it is not there.
int environmentPlace(const char *name)
{
    const size_t length = strlen(name);
    for (int i = 0; environ[i]; ++i) {
        if (!strncmp(environ[i], name, length) && environ[i][length] == '=')
            return i;
    }
    return -1;
}

// The environment of a program started through the desktop shell, as it wrote it; empty when it wrote none in time.
QProcessEnvironment startedProgramsEnvironment(const QString &folder)
{
    const QString written = folder + QStringLiteral("/environment");
    // The program writes beside the file and then moves it there, so the file is never read half written.
    if (!DesktopShell::startDetached(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("env -0 > \"$1.part\" && mv \"$1.part\" \"$1\""),
                QStringLiteral("sh"), written }))
        return QProcessEnvironment();
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(written); }, 60000))
        return QProcessEnvironment();
    QFile file(written);
    QProcessEnvironment environment;
    if (!file.open(QIODevice::ReadOnly))
        return environment;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        const int equals = entry.indexOf('=');
        if (equals > 0)
            environment.insert(
                QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    QFile::remove(written);
    return environment;
}

// The variables of an environment, without those a shell sets itself.
QMap<QString, QString> asSeen(const QProcessEnvironment &environment)
{
    QMap<QString, QString> seen;
    for (const QString &name : environment.keys())
        seen.insert(name, environment.value(name));
    for (const char *own : { "PWD", "OLDPWD", "SHLVL", "_" })
        seen.remove(QLatin1String(own));
    return seen;
}

} // namespace

class tst_SoundPluginScan : public QObject
{
    Q_OBJECT

private slots:
    // Nothing is held where the scan costs nothing or is the user's: a registry in the cache, or a GStreamer path or
    // registry of his own, which stays as he set it. A hold that a start of the client left to the programs it
    // started is not his and goes.
    void notHeld_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("registry cached") << QByteArray() << QByteArray() << true << QByteArray();
        QTest::newRow("own plug-in path") << QByteArrayLiteral("GST_PLUGIN_PATH") << QByteArrayLiteral("/opt/gst")
                                          << false << QByteArrayLiteral("/opt/gst");
        QTest::newRow("own registry") << QByteArrayLiteral("GST_REGISTRY_1_0") << QByteArrayLiteral("/tmp/r.bin")
                                      << false << QByteArrayLiteral("/tmp/r.bin");
        QTest::newRow("own system path") << QByteArrayLiteral("GST_PLUGIN_SYSTEM_PATH_1_0")
                                         << QByteArrayLiteral("/usr/lib") << false << QByteArrayLiteral("/usr/lib");
        QTest::newRow("inherited hold, registry cached")
            << QByteArrayLiteral("GST_PLUGIN_SYSTEM_PATH_1_0") << QByteArrayLiteral("/dev/null/halvi-held-plugin-scan")
            << true << QByteArray();
    }

    void notHeld()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, cached);
        QFETCH(QByteArray, left);
        const QString registry = registryFolder() + QStringLiteral("/registry.x86_64.bin");
        if (cached) {
            QVERIFY(QDir().mkpath(registryFolder()));
            QFile file(registry);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        QVERIFY(!SoundPluginScan::holdOnFirstStart());
        QVERIFY(!SoundPluginScan::pending());
        if (!variable.isEmpty()) {
            QCOMPARE(qgetenv(variable.constData()), left);
            QCOMPARE(qEnvironmentVariableIsSet(variable.constData()), !left.isEmpty());
            qunsetenv(variable.constData());
        }
        QFile::remove(registry);
    }

    // On a first start the first page script finds the scan held and does not wait for it; the first window on
    // screen lets it run, and it leaves the registry for the next start. The environment is changed in place while
    // other threads read it: a variable set after the held one keeps its place and is never missed, and the held
    // one names what GStreamer scans without it (the user's plug-ins, then the system's).
    // A program the client starts, while the scan is held and after it ended, gets the user's environment, without
    // the system path of the hold.
    // The user's umask is 0 and his cache folder is not there yet: the folders the scan writes the registry into
    // are his alone, so that no one else can replace the registry that every later start loads plug-ins by.
    void heldScanRunsAfterTheFirstWindow()
    {
        const QString cache = QDir::homePath() + QStringLiteral("/.cache-of-a-first-start");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        const mode_t umaskBefore = ::umask(0);
        QVERIFY(!QFileInfo::exists(cache));
        QVERIFY(!registryCached());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QMap<QString, QString> user = asSeen(QProcessEnvironment::systemEnvironment());
        QVERIFY(!user.contains(QLatin1String(kSystemPath)));
        QVERIFY(SoundPluginScan::holdOnFirstStart());
        QCOMPARE(asSeen(SoundPluginScan::userEnvironment()), user);
        QCOMPARE(asSeen(startedProgramsEnvironment(folder.path())), user);
        const char probe[] = "HALVI_TEST_SET_AFTER_THE_HOLD";
        qputenv(probe, "1");
        const int place = environmentPlace(probe);
        QVERIFY(place > environmentPlace(kSystemPath));
        SoundPluginScan::scanAfterFirstWindow();
        halvi::test::PageHarness page;
        QVERIFY(page.load(QStringLiteral("about")));
        QCOMPARE(page.eval(QStringLiteral("typeof bridge")).toString(), QStringLiteral("object"));
        QVERIFY(SoundPluginScan::pending());
        QVERIFY(!registryCached());

        std::atomic<bool> reading { true };
        std::atomic<int> reads { 0 };
        std::atomic<int> missed { 0 };
        std::thread reader([&] {
            while (reading) {
                if (!getenv(probe))
                    ++missed;
                ++reads;
            }
        });
        QWidget window;
        window.resize(200, 100);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!SoundPluginScan::pending(), 120000);
        ::umask(umaskBefore);
        reading = false;
        reader.join();
        QVERIFY(reads > 0);
        QCOMPARE(missed.load(), 0);
        QCOMPARE(environmentPlace(probe), place);
        qunsetenv(probe);
        QVERIFY(qEnvironmentVariableIsSet(kSystemPath));
        QCOMPARE(asSeen(startedProgramsEnvironment(folder.path())), user);

        QVERIFY(registryCached());
        QCOMPARE(modeOf(cache), 0700);
        QCOMPARE(modeOf(registryFolder()), 0700);
        for (const QFileInfo &file : QDir(registryFolder()).entryInfoList(QDir::Files))
            QVERIFY2((modeOf(file.filePath()) & 022) == 0, qPrintable(file.fileName()));
        const QList<QByteArray> scanned = qgetenv(kSystemPath).split(':');
        QCOMPARE(scanned.size(), 2);
        QCOMPARE(QString::fromLocal8Bit(scanned.at(0)),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/gstreamer-1.0/plugins"));
        QVERIFY2(QFileInfo::exists(QString::fromLocal8Bit(scanned.at(1)) + QStringLiteral("/libgstcoreelements.so")),
            scanned.at(1).constData());
        // Nothing is held any more: waiting is over at once.
        SoundPluginScan::waitUntilDone();
        QVERIFY(!SoundPluginScan::pending());

        // The next start, with the environment as the user has it, finds the registry current and writes nothing:
        // the held scan named every plug-in as GStreamer names it.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("no python3 to start the sound system in a process of its own");
        const QFileInfo registry(QDir(registryFolder()).entryInfoList({ QStringLiteral("registry.*.bin") }).first());
        const QDateTime written = registry.lastModified();
        QProcess next;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(kSystemPath));
        environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_REGISTRY:4"));
        next.setProcessEnvironment(environment);
        next.start(python,
            { QStringLiteral("-c"),
                QStringLiteral("import ctypes; ctypes.CDLL('libgstreamer-1.0.so.0').gst_init(None, None)") });
        QVERIFY(next.waitForFinished(120000));
        const QByteArray said = next.readAllStandardError();
        QVERIFY2(said.contains("Registry cache has not changed"), said.right(2000).constData());
        QCOMPARE(QFileInfo(registry.filePath()).lastModified(), written);
    }
};

HALVI_TEST_MAIN(tst_SoundPluginScan)
#include "tst_SoundPluginScan.moc"
