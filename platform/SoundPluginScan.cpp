#include "platform/SoundPluginScan.h"

#include "platform/files/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <QtDebug>

#include <dlfcn.h>

namespace {

// GStreamer's system plug-in path. Held, it names a place that can never be a folder, so that the sound system's
// start scans nothing; the text also tells a start of ours that inherited it that the hold was ours.
const char kSystemPath[] = "GST_PLUGIN_SYSTEM_PATH_1_0";
const char kHeldPath[] = "/dev/null/halvi-held-plugin-scan";
// The variables by which a user points GStreamer at registries and plug-ins of his own: the scan is then his.
const char *const kUserSettings[] = { "GST_REGISTRY", "GST_REGISTRY_1_0", "GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0",
    "GST_PLUGIN_SYSTEM_PATH", kSystemPath };

enum class State { Free, Held, Running, Done };

struct Scan
{
    State state = State::Free;
    bool pathSet = false; // the system path is the hold's, held or ended, not the user's
    QByteArray released; // the system path that ends the hold
    QThread *thread = nullptr;
    QObject *watch = nullptr;
};

Scan &scan()
{
    static Scan state;
    return state;
}

// GStreamer keeps its registry as "registry.<cpu>.bin" in "gstreamer-1.0" of the user's cache folder.
QString registryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/gstreamer-1.0");
}

bool registryCached()
{
    return !QDir(registryFolder()).entryList({ QStringLiteral("registry.*.bin") }, QDir::Files).isEmpty();
}

// A function of the sound system's library, which the web engine loads with the program; null without it.
using SoundSystemCall = int();
SoundSystemCall *soundSystemFunction(const char *name)
{
    return reinterpret_cast<SoundSystemCall *>(dlsym(RTLD_DEFAULT, name));
}

// What GStreamer scans when its system path is not set: the plug-ins in the user's data folder, then the
// "gstreamer-1.0" folder beside its own library. Empty when the library or that folder cannot be found. The folder
// is named as the loader named the library, links unresolved, as GStreamer names it: the registry keeps each
// plug-in's path, and a path spelt otherwise would make the next start scan every plug-in again.
QByteArray defaultSystemPath()
{
    Dl_info library {};
    void *init = dlsym(RTLD_DEFAULT, "gst_init");
    if (!init || !dladdr(init, &library) || !library.dli_fname)
        return {};
    const QString installed
        = QFileInfo(QString::fromLocal8Bit(library.dli_fname)).absolutePath() + QStringLiteral("/gstreamer-1.0");
    if (!QFileInfo(installed).isDir())
        return {};
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/gstreamer-1.0/plugins");
    return QFile::encodeName(own + QLatin1Char(':') + installed);
}

// Ends the hold in the environment. Other threads (the web engine's, the sound system's) may read the environment
// meanwhile, and removing a variable moves the ones after it, so that a reader can miss one that is set: the
// variable keeps its place and takes the value that scans what GStreamer scans without it.
void releaseHold()
{
    qputenv(kSystemPath, scan().released);
}

// Ends the hold: the environment is the user's again, and a sound system already started scans on a thread of its
// own (a later start scans as it always does).
void startScan()
{
    Scan &s = scan();
    if (s.state != State::Held)
        return;
    if (s.watch) {
        s.watch->deleteLater();
        s.watch = nullptr;
    }
    releaseHold();
    s.state = State::Done;
    SoundSystemCall *started = soundSystemFunction("gst_is_initialized");
    SoundSystemCall *update = soundSystemFunction("gst_update_registry");
    if (!started || !update || !started())
        return;
    s.state = State::Running;
    s.thread = QThread::create([update] {
        QElapsedTimer timer;
        timer.start();
        update();
        qInfo("sound plug-ins scanned in %lld ms", timer.elapsed());
    });
    s.thread->start(QThread::LowPriority);
}

// Starts the held scan once a window is on screen, after that window has drawn.
class FirstWindowWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow *>(watched)->isExposed())
            QMetaObject::invokeMethod(this, &startScan, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

bool SoundPluginScan::holdOnFirstStart()
{
    Scan &s = scan();
    if (s.state != State::Free)
        return s.state == State::Held;
    // No thread runs yet: the one moment a variable can be removed safely.
    const QByteArray released = defaultSystemPath();
    const QByteArray inherited = qgetenv(kSystemPath);
    if (inherited == kHeldPath || (!released.isEmpty() && inherited == released))
        qunsetenv(kSystemPath);
    for (const char *name : kUserSettings) {
        if (qEnvironmentVariableIsSet(name))
            return false;
    }
    // Without the folder to scan later, the hold could not be ended in place.
    if (released.isEmpty() || registryCached())
        return false;
    // The scan is now the client's. The sound system makes the folders it misses as the umask lets it, open to all
    // under a umask of 0, and then another user could replace the registry that every later start loads plug-ins
    // by: they are made here first, the owner's alone.
    PrivateFolder::make(registryFolder());
    s.released = released;
    qputenv(kSystemPath, kHeldPath);
    s.pathSet = true;
    s.state = State::Held;
    return true;
}

void SoundPluginScan::scanAfterFirstWindow()
{
    Scan &s = scan();
    QCoreApplication *app = QCoreApplication::instance();
    if (s.state != State::Held || s.watch || !app)
        return;
    qInfo("sound plug-ins: no registry in the user's cache yet; the scan waits for the first window");
    s.watch = new FirstWindowWatch(app);
    app->installEventFilter(s.watch);
    // The hold ends at the latest as the client quits, and the scan it held back runs to its end: the next start
    // finds the registry.
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        Scan &s = scan();
        if (s.state == State::Held) {
            releaseHold();
            s.state = State::Done;
        }
        waitUntilDone();
    });
}

QProcessEnvironment SoundPluginScan::userEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (scan().pathSet)
        environment.remove(QString::fromLatin1(kSystemPath));
    return environment;
}

bool SoundPluginScan::pending()
{
    const Scan &s = scan();
    return s.state == State::Held || (s.state == State::Running && !s.thread->isFinished());
}

void SoundPluginScan::waitUntilDone()
{
    Scan &s = scan();
    startScan();
    if (s.state != State::Running)
        return;
    s.thread->wait();
    delete s.thread;
    s.thread = nullptr;
    s.state = State::Done;
}
