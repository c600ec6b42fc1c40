#include "engine/sim/SimEngine.h"

#include "engine/include/IEventFilter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace zelsim {

QString applicationDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&applicationDirectory), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QString();
}

QString pictureFolder()
{
    const QString folder = qEnvironmentVariable(kPictureFolderVariable);
    return folder.isEmpty() ? applicationDirectory() + QStringLiteral("/img") : folder;
}

namespace {

int ownerIndex(Owner owner)
{
    return owner == Owner::ClientApp ? 0 : 1;
}

// A failure value keyed by operation; a bare name is one of the client engine's operations.
QString failureKey(const QString &operation)
{
    return operation.contains(QLatin1String("::")) ? operation : QStringLiteral("ZelAudioClientApp::") + operation;
}

} // namespace

SimEngine &SimEngine::instance()
{
    static SimEngine engine;
    return engine;
}

SimEngine::SimEngine()
    : m_random(std::random_device {}())
{
    loadDefaultWorld();
}

SimEngine::~SimEngine()
{
    m_worker.stop();
}

void SimEngine::loadDefaultWorld()
{
    QString error;
    if (!loadWorld(applicationDirectory() + QStringLiteral("/data/simworld.json"), &error))
        qWarning("simulated engine: %s", qPrintable(error));
}

void SimEngine::loadSettings()
{
    if (m_settingsLoaded)
        return;
    m_settings.load(SimSettings::defaultPath());
    m_settingsLoaded = true;
}

void SimEngine::attach(Owner owner)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    m_attached[ownerIndex(owner)] = true;
}

void SimEngine::detach(Owner owner)
{
    m_worker.dropOwner(owner);
    bool last = false;
    {
        // Taking the lock waits for a callback that is running right now.
        std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
        m_sinks[ownerIndex(owner)] = nullptr;
        m_attached[ownerIndex(owner)] = false;
        last = !m_attached[0] && !m_attached[1];
    }
    if (owner == Owner::ClientApp) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            resetSessionLocked();
            m_session.initialised = false;
            m_session.started = false;
            m_appLog = nullptr;
            // A released engine draws into no window.
            m_videoWindow = 0;
            ++m_videoRun;
        }
        // Nor does it take music from an object the client may free now; a transfer in progress ends first.
        std::lock_guard<std::mutex> lock(m_accompanyMutex);
        m_accompany = nullptr;
        m_musicSource = 0;
        ++m_accompanyRun;
    } else {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session.gateLoggedIn = false;
        m_session.msgsrvLoggedIn = false;
        m_propLog = nullptr;
    }
    if (last)
        m_worker.stop();
}

void SimEngine::setEventFilter(Owner owner, IEventFilter *filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    m_sinks[ownerIndex(owner)] = filter;
}

std::optional<int64_t> SimEngine::enter(const char *object, const char *operation, const QStringList &args)
{
    const QString name = QLatin1String(object) + QLatin1String("::") + QLatin1String(operation);
    std::optional<int64_t> failure;
    {
        std::lock_guard<std::mutex> lock(m_failMutex);
        const auto it = m_failures.find(name);
        if (it != m_failures.end()) {
            failure = it.value();
            m_failures.erase(it);
        }
    }
    QString line = name + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    if (failure)
        line += QStringLiteral(" -> failed with ") + QString::number(*failure);
    m_callLog.append(line);
    return failure;
}

void SimEngine::answer(Owner owner, QList<SimNotice> notices, Guard guard, int delayMs)
{
    const int delay = delayMs >= 0 ? delayMs : m_delayMs.load();
    int due = 0;
    for (SimNotice &notice : notices) {
        due += delay;
        m_worker.post(owner, due, [this, owner, notice, guard]() mutable {
            if (!guard || guard(notice))
                deliver(owner, notice);
        });
    }
}

void SimEngine::deliver(Owner owner, SimNotice &notice)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (IEventFilter *filter = m_sinks[ownerIndex(owner)]) {
        m_callLog.appendToFile(QStringLiteral("notice %1 result %2").arg(notice.code()).arg(notice.result()));
        filter->onServerMsg(notice.code(), notice.block());
    }
}

SimEngine::Guard SimEngine::loginGuard() const
{
    const uint64_t epoch = m_loginEpoch.load();
    return [this, epoch](const SimNotice &) { return m_loginEpoch.load() == epoch; };
}

SimEngine::Guard SimEngine::roomGuard() const
{
    const uint64_t login = m_loginEpoch.load();
    const uint64_t room = m_roomEpoch.load();
    return
        [this, login, room](const SimNotice &) { return m_loginEpoch.load() == login && m_roomEpoch.load() == room; };
}

void SimEngine::engineLog(const QString &line)
{
    EngineLogCallback log = m_appLog;
    if (!log)
        return;
    // The callback formats printf-style: the line goes in as a format without conversions.
    QString escaped = line.left(1000);
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    const std::u16string text = escaped.toStdU16String();
    log(0, text.c_str());
}

bool SimEngine::loadWorld(const QString &pathOrJson, QString *error)
{
    QString reason;
    SimWorld world;
    bool loaded = false;
    if (pathOrJson.trimmed().startsWith(QLatin1Char('{'))) {
        loaded = SimWorld::parse(pathOrJson.toUtf8(), &world, &reason);
        if (!loaded)
            reason = QStringLiteral("the world cannot be used: ") + reason;
    } else {
        loaded = SimWorld::read(pathOrJson, &world, &reason);
    }
    if (error)
        *error = reason;
    // A world that could not be loaded leaves none: signing in then says so, rather than taking the user's
    // password for wrong.
    if (!loaded)
        world = SimWorld();
    m_worker.dropAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The fresh session takes the new world's server ids, so the world goes in first.
        m_world = world;
        m_worldFault = reason;
        resetSessionLocked();
        m_testMic = -1;
        m_testMicLevel = -1;
    }
    ++m_captureRun;
    m_delayMs = world.answerDelayMs;
    if (!loaded)
        engineLog(QStringLiteral("no world: %1").arg(reason));
    return loaded;
}

void SimEngine::injectNotice(uint32_t code, const QByteArray &block)
{
    answer(Owner::ClientApp, { SimNotice::fromBlock(code, block) });
}

void SimEngine::injectFrame(const QByteArray &frame, int32_t width, int32_t height)
{
    m_worker.post(
        Owner::ClientApp, m_delayMs.load(), [this, frame, width, height] { deliverFrame(frame, width, height); });
}

void SimEngine::deliverFrame(const QByteArray &frame, int32_t width, int32_t height)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (IEventFilter *filter = m_sinks[ownerIndex(Owner::ClientApp)])
        filter->onImageData(0, 0, reinterpret_cast<const uint8_t *>(frame.constData()), frame.size(), width, height);
}

void SimEngine::failNextCall(const QString &operation, int64_t returnValue)
{
    std::lock_guard<std::mutex> lock(m_failMutex);
    m_failures.insert(failureKey(operation), returnValue);
}

void SimEngine::setAnswerDelay(int milliseconds)
{
    m_delayMs = qBound(0, milliseconds, 60000);
}

int SimEngine::answerDelay() const
{
    return m_delayMs.load();
}

QStringList SimEngine::callLog() const
{
    return m_callLog.entries();
}

void SimEngine::clearCallLog()
{
    m_callLog.clear();
}

bool SimEngine::waitIdle(int timeoutMs)
{
    return m_worker.waitIdle(timeoutMs);
}

} // namespace zelsim

extern "C" ISimControl *ZelSimControl()
{
    return &zelsim::SimEngine::instance();
}
