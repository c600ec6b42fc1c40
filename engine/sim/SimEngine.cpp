#include "engine/sim/SimEngine.h"

#include "engine/include/IEventFilter.h"
#include "engine/include/NoticeCodes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <utility>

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

// An operation's full name, as failures and slow answers are keyed; a bare name is one of the client engine's
// operations.
QString operationKey(const QString &operation)
{
    return operation.contains(QLatin1String("::")) ? operation : QStringLiteral("ZelAudioClientApp::") + operation;
}

// The answer delay of the operation the thread entered last, when the world slows it; -1 otherwise. The client
// calls the engine on its GUI thread, and an operation queues its answers before it returns, so the answers of a
// slowed call are the ones queued while it is the last entered.
thread_local int t_slowAnswerMs = -1;

// Waits while the file the variable names exists, at most a minute, or until stop is set.
void waitWhileHeld(const char *variable, const std::atomic<bool> *stop)
{
    const QString hold = qEnvironmentVariable(variable);
    for (int i = 0; !hold.isEmpty() && i < 6000 && QFileInfo::exists(hold) && !(stop && *stop); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    // Started last, once every member is in place.
    m_worldLoader = std::thread([this] { loadDefaultWorld(); });
}

SimEngine::~SimEngine()
{
    m_stopWorldRead = true;
    if (m_worldLoader.joinable())
        m_worldLoader.join();
    m_worker.stop();
}

void SimEngine::loadDefaultWorld()
{
    waitWhileHeld(kWorldHoldVariable, &m_stopWorldRead);
    if (m_stopWorldRead)
        return;
    SimWorld world;
    QString error;
    const QString path = applicationDirectory() + QStringLiteral("/data/simworld.json");
    if (!SimWorld::read(path, &world, &error, &m_stopWorldRead)) {
        // The engine is going away: nobody waits for the world any more.
        if (m_stopWorldRead)
            return;
        qWarning("simulated engine: %s", qPrintable(error));
        installWorld(SimWorld(), error, false);
    } else {
        // For a test of the real client: when the world came, before the answers that waited for it.
        m_callLog.appendToFile(QStringLiteral("world read: %1 users").arg(world.users.size()));
        installWorld(std::move(world), QString(), false);
    }
}

void SimEngine::installWorld(SimWorld world, const QString &fault, bool startOver)
{
    if (startOver)
        m_worker.dropAll();
    EngineLogCallback log = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The fresh session takes the new world's server ids, so the world goes in first.
        m_world = std::move(world);
        m_worldFault = fault;
        if (startOver) {
            resetSessionLocked();
            m_testMic = -1;
            m_testMicLevel = -1;
        } else {
            m_session.knownServers = knownServersLocked();
        }
        m_delayMs = m_world.answerDelayMs;
        {
            std::lock_guard<std::mutex> failLock(m_failMutex);
            m_slowAnswers.clear();
            for (auto it = m_world.slowAnswers.cbegin(); it != m_world.slowAnswers.cend(); ++it)
                m_slowAnswers.insert(operationKey(it.key()), it.value());
        }
        // Logged here when the client's log is already there; initApp logs it when it comes later.
        log = m_appLog;
    }
    if (startOver)
        ++m_captureRun;
    if (!fault.isEmpty())
        logTo(log, QStringLiteral("no world: %1").arg(fault));
    // A sign-in that waited goes on now. The world counts as ready only once its answers are queued, so that
    // waiting for the engine to be idle waits for them too; a sign-in started meanwhile waited as well.
    for (;;) {
        std::function<void()> waiting;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_signInAfterWorld) {
                m_worldReady = true;
                break;
            }
            waiting = std::exchange(m_signInAfterWorld, nullptr);
        }
        waiting();
    }
    m_worldReadyChanged.notify_all();
}

bool SimEngine::waitForWorld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return m_worldReady; };
    if (timeoutMs < 0) {
        m_worldReadyChanged.wait(lock, ready);
        return true;
    }
    return m_worldReadyChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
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
    if (owner == Owner::ClientApp && !qEnvironmentVariable(kReleaseHoldVariable).isEmpty()) {
        m_callLog.appendToFile(QStringLiteral("release held"));
        waitWhileHeld(kReleaseHoldVariable, nullptr);
    }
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
        t_slowAnswerMs = m_slowAnswers.value(name, -1);
    }
    QString line = name + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    if (failure)
        line += QStringLiteral(" -> failed with ") + QString::number(*failure);
    m_callLog.append(line);
    return failure;
}

void SimEngine::answer(Owner owner, QList<SimNotice> notices, Guard guard, int delayMs)
{
    const int delay = delayMs >= 0 ? delayMs : t_slowAnswerMs >= 0 ? t_slowAnswerMs : m_delayMs.load();
    int due = 0;
    for (SimNotice &notice : notices) {
        // A big group's list is written ahead while the notice before it waits its turn.
        if (notice.code() == C_CUR_GROUP_USER_NOTIFY)
            m_worker.post(owner, due, [this, notice, guard] {
                if (!guard || guard(notice))
                    writeGroupListAhead();
            });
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
    logTo(m_appLog, line);
}

void SimEngine::logTo(EngineLogCallback log, const QString &line)
{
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
    // The default world, still being read, would otherwise replace this one when it comes.
    waitForWorld(-1);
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
    installWorld(loaded ? std::move(world) : SimWorld(), loaded ? QString() : reason, true);
    return loaded;
}

void SimEngine::injectNotice(uint32_t code, const QByteArray &block)
{
    answer(Owner::ClientApp, { SimNotice::fromBlock(code, block) }, Guard(), m_delayMs.load());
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
    m_failures.insert(operationKey(operation), returnValue);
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
    if (!waitForWorld(qMax(0, timeoutMs)))
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return m_worker.waitIdle(int(qMax<qint64>(0, left)));
}

} // namespace zelsim

extern "C" ISimControl *ZelSimControl()
{
    return &zelsim::SimEngine::instance();
}
