#include "gameplayProxy.h"

#include "gameplayProxyPrivate.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/wndManager.h"
#include "platform/CrashHandler.h"
#include "platform/HostMessageTypes.h"
#include "platform/SoundPluginScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimerEvent>
#include <QWidget>

#include <cstring>
#include <string.h>
#include <unistd.h>

namespace {

// Each proxy of the process listens under a name of its own.
QString nextChannelName()
{
    static int counter = 0;
    return QStringLiteral("live-%1-%2").arg(::getpid()).arg(++counter);
}

// For the whole run, so a host started later always carries a larger flash id, also across rooms.
quint32 s_startCounter = 0;
quint32 s_newestFlashId = 0;
quint64 s_newestFlashWindow = 0;
// The connection of the host with the newest flash id. Its window id is no address: a host that replaces a
// killed one may be given the very same X window ids.
QPointer<HostMessageServer> s_newestChannel;
quint64 s_newestPeer = 0;

// The dump a crashed host named in its note, when it is one of its dumps, a file right in the log folder the client
// gave it; empty for any other path, which the note, a file in a folder, cannot vouch for.
QString hostDump(const QString &named, const QString &logFolder)
{
    if (named.isEmpty() || !QFileInfo(named).isAbsolute())
        return QString();
    const QFileInfo dump(QDir::cleanPath(named));
    const bool inFolder = dump.absolutePath() == QDir::cleanPath(logFolder);
    const bool dumpName
        = dump.fileName().startsWith(QLatin1String("crash-")) && dump.fileName().endsWith(QLatin1String(".dmp"));
    return inFolder && dumpName && !dump.isSymLink() && dump.isFile() ? dump.filePath() : QString();
}

// A host that ended by a signal is named in the main log, with the dump it wrote when its note names one.
void tellHostCrash(int signalNumber, qint64 processId, const QString &logFolder)
{
    const QString dump = processId > 0 && !logFolder.isEmpty()
        ? hostDump(CrashHandler::takeNote(CrashHandler::noteFor(logFolder, processId)), logFolder)
        : QString();
    const QString signalName = QString::fromLocal8Bit(::strsignal(signalNumber));
    if (dump.isEmpty())
        CLogManager::Log_Main_Append(0,
            u"gameplayProxy: the live-video host (process %I64d) ended by signal %d (%s); it named no crash dump in "
            u"%s.",
            processId, signalNumber, signalName, logFolder);
    else
        CLogManager::Log_Main_Append(0,
            u"gameplayProxy: the live-video host (process %I64d) ended by signal %d (%s); its crash dump is %s.",
            processId, signalNumber, signalName, dump);
}

} // namespace

gameplayProxy::gameplayProxy(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<gameplayProxyPrivate>(this))
{
    HostMessageServer *channel = &d->m_channel;
    connect(channel, &HostMessageServer::messageReceived, this,
        [this](quint64 peer, quint32 type, const QByteArray &payload) { appendIpcMsg(type, payload, peer); });
    connect(channel, &HostMessageServer::peerConnected, this, [](quint64 peer, qint64 processId) {
        CLogManager::Log_Main_Append(0, u"gameplayProxy, host %I64u connected from process %I64d.", peer, processId);
    });
    connect(channel, &HostMessageServer::peerDisconnected, this,
        [](quint64 peer) { CLogManager::Log_Main_Append(0, u"gameplayProxy, host %I64u disconnected.", peer); });
    connect(channel, &HostMessageServer::connectionRefused, this, [](qint64 processId) {
        CLogManager::Log_Main_Append(
            0, u"gameplayProxy, refused a connection from process %I64d, not a child of the client.", processId);
    });
    connect(channel, &HostMessageServer::peerDropped, this, [](quint64 peer, const QString &reason) {
        CLogManager::Log_Main_Append(0, u"gameplayProxy, dropped host %I64u: %s.", peer, reason);
    });
    d->m_restartTimer.setSingleShot(true);
    // A coarse timer of this length may fire up to 150 ms early or late.
    d->m_restartTimer.setTimerType(Qt::PreciseTimer);
    connect(&d->m_restartTimer, &QTimer::timeout, this, &gameplayProxy::creatProxyWnd);
}

gameplayProxy::~gameplayProxy() = default;

bool gameplayProxy::openChannel()
{
    if (d->m_channel.isListening())
        return true;
    if (d->m_channel.listen(nextChannelName()))
        return true;
    CLogManager::Log_Main_Append(0, u"gameplayProxy, the host channel could not be opened.");
    return false;
}

bool gameplayProxy::isSetUp() const
{
    return d->m_channel.isListening();
}

QString gameplayProxy::channelName() const
{
    return d->m_channel.fullServerName();
}

void gameplayProxy::setRoomWidget(QWidget *view)
{
    for (QWidget *watched : { d->m_roomView.data(), d->m_roomParent.data() }) {
        if (watched)
            watched->removeEventFilter(this);
    }
    d->m_roomView = view;
    d->m_roomParent = view ? view->parentWidget() : nullptr;
    for (QWidget *watched : { d->m_roomView.data(), d->m_roomParent.data() }) {
        if (watched)
            watched->installEventFilter(this);
    }
}

QWidget *gameplayProxy::roomWidget() const
{
    return d->m_roomView;
}

void gameplayProxy::setProxyView(QWidget *view)
{
    if (d->m_pProxyView)
        d->m_pProxyView->removeEventFilter(this);
    d->m_pProxyView = view;
    if (view)
        view->installEventFilter(this);
}

void gameplayProxy::setHostProgram(const QString &path)
{
    d->m_program = path;
}

QString gameplayProxy::hostProgram() const
{
    if (!d->m_program.isEmpty())
        return d->m_program;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/HalviLive");
}

void gameplayProxy::appendIpcMsg(uint type, const QByteArray &payload, quint64 peer)
{
    if (!isSetUp())
        return;
    d->m_queue.push_back({ type, payload, peer });
    QCoreApplication::postEvent(this, new QEvent(EVENT_HOST_MESSAGE));
}

void gameplayProxy::send_ipcmsg(uint type, const QByteArray &payload)
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::send_ipcmsg, type=%u.", type);
    const quint64 peer = d->hostPeer();
    if (peer != 0)
        d->m_channel.sendMessage(peer, type, payload);
}

void gameplayProxy::sendShowMinimum()
{
    if (d->listedCount() > 0)
        send_ipcmsg(IPS_SHOW_MINIMUM, HostMessage::encodeLiteral(HostMessage::kShowMinimum));
}

void gameplayProxy::sendShowState(bool shown)
{
    if (d->listedCount() > 0)
        send_ipcmsg(IPS_SHOW_STATE, HostMessage::encodeBool(shown));
}

void gameplayProxy::sendVisibleState(bool visible)
{
    if (d->listedCount() > 0)
        send_ipcmsg(IPS_VISIBLE_STATE, HostMessage::encodeBool(visible));
}

int gameplayProxy::pendingIpcMsgCount() const
{
    return int(d->m_queue.size());
}

quint64 gameplayProxy::hostMessageWindowId() const
{
    return d->m_messageWindowId;
}

quint64 gameplayProxy::flashWindowId() const
{
    return d->m_flashWindowId;
}

bool gameplayProxy::isHostConnected() const
{
    return d->hostPeer() != 0;
}

int gameplayProxy::hostCount() const
{
    return d->listedCount();
}

QList<qint64> gameplayProxy::hostProcessIds() const
{
    QList<qint64> ids;
    for (const gameplayProxyPrivate::Host &host : d->m_hosts) {
        if (host.listed)
            ids.append(host.process->processId());
    }
    return ids;
}

bool gameplayProxy::isVideoConnected() const
{
    return d->m_connected;
}

bool gameplayProxy::isRestartPending() const
{
    return d->m_restartTimer.isActive();
}

quint32 gameplayProxy::newestFlashId()
{
    return s_newestFlashId;
}

quint64 gameplayProxy::newestFlashWindow()
{
    return s_newestFlashWindow;
}

quint32 gameplayProxy::startCounter()
{
    return s_startCounter;
}

void gameplayProxy::creatProxyWnd()
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::creatProxyWnd.");
    d->m_restartTimer.stop();
    ZelAudioClientApp *client = clientApp();
    bool filled = false;
    UserRecord me = OwnUser::read(client, &filled);
    QWidget *view = d->m_pProxyView;
    QWidget *main = d->m_roomParent;
    if (filled && view && main) {
        const NoticeReader record(&me, int(sizeof me));
        const QString program = hostProgram();
        const uint zoneId = emit get_zoneid();
        const qulonglong groupId = emit get_groupid();
        const QStringList arguments { program, QStringLiteral("hwnd=%1").arg(main->winId()),
            // Asking for the id makes the pane a native window the host can put its window into.
            QStringLiteral("flashparentwnd=%1").arg(view->winId()),
            QStringLiteral("userid=%1").arg(record.value<quint64>(UserRecord::kUserIdOffset)),
            QStringLiteral("zid=%1").arg(zoneId), QStringLiteral("gid=%1").arg(groupId),
            QStringLiteral("logdir=%1").arg(CLogManager::GetLogPath(false)),
            QStringLiteral("testflash=%1").arg(CPlatformConfig::instance().testflash != 0 ? 1 : 0),
            QStringLiteral("videoport=%1").arg(client->getVideoPort()),
            QStringLiteral("flashid=%1").arg(++s_startCounter) };
        d->m_groupId = groupId;
        if (!QFileInfo(program).isFile()) {
            if (wndManager *windows = registry())
                windows->showMessageBox(view, GetString(QStringLiteral("IDS_PROGRAM_NOCOMPLETED")),
                    GetString(QStringLiteral("IDS_HALL")), 2, 0, false, 318, 143, QString(), QString(), 0);
        } else if (!openChannel()) {
            // No host could ever reach the client: a failed start like any other.
            countFailure();
        } else {
            d->m_startTick = AppClock::tickCount();
            auto *process = new QProcess;
            connect(process, &QProcess::errorOccurred, this, &gameplayProxy::on_error);
            connect(process, &QProcess::stateChanged, this, &gameplayProxy::normalizedExit);
            connect(process, &QProcess::started, this, [this, process] {
                if (gameplayProxyPrivate::Host *host = d->findHost(process)) {
                    host->started = true;
                    host->processId = process->processId();
                }
            });
            // The watchdog (re)starts once the start has ended, either way.
            connect(process, &QProcess::started, this, &gameplayProxy::startHeartBeat, Qt::QueuedConnection);
            gameplayProxyPrivate::Host host;
            host.process = process;
            host.logFolder = CLogManager::GetLogPath(false);
            d->m_hosts.push_back(host);
            process->setProgram(program);
            process->setArguments(arguments);
            QProcessEnvironment environment = SoundPluginScan::userEnvironment();
            environment.insert(QString::fromLatin1(kChannelVariable), channelName());
            process->setProcessEnvironment(environment);
            // Nobody reads the host's output; a full pipe must never stall it.
            process->setStandardInputFile(QProcess::nullDevice());
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
            emit process_vimolive_start_fail(QStringLiteral("正在加载..."));
            process->start(QIODevice::ReadWrite);
        }
    }
    std::memset(&me, 0, sizeof me);
    showMainWindow();
}

void gameplayProxy::on_error(QProcess::ProcessError error)
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::on_error, errortimes=%u.", errortimes);
    auto *process = qobject_cast<QProcess *>(sender());
    gameplayProxyPrivate::Host *host = d->findHost(process);
    // Other errors (a read, write or wait that failed) leave the host running.
    if (!host || (error != QProcess::FailedToStart && error != QProcess::Crashed))
        return;
    if (!host->counted) {
        host->counted = true;
        countFailure();
    }
    // A process that never ran reports no end of its own once it is not running.
    if (error == QProcess::FailedToStart && process->state() == QProcess::NotRunning) {
        d->forgetHost(process);
        QMetaObject::invokeMethod(this, &gameplayProxy::startHeartBeat, Qt::QueuedConnection);
    }
}

void gameplayProxy::normalizedExit(QProcess::ProcessState state)
{
    if (state != QProcess::NotRunning)
        return;
    auto *process = qobject_cast<QProcess *>(sender());
    gameplayProxyPrivate::Host *host = d->findHost(process);
    if (!host)
        return;
    const int code = process->exitCode();
    const QProcess::ExitStatus status = process->exitStatus();
    CLogManager::Log_Main_Append(
        0, u"gameplayProxy::normalizedExit, code=%u, status=%u, errortimes=%u.", uint(code), uint(status), errortimes);
    const bool started = host->started;
    const bool counted = host->counted;
    if (status == QProcess::CrashExit)
        tellHostCrash(code, host->processId, host->logFolder);
    d->forgetHost(process);
    if (!started)
        QMetaObject::invokeMethod(this, &gameplayProxy::startHeartBeat, Qt::QueuedConnection);
    // A host that never ran or crashed failed, whatever its exit code reads; the error is counted once.
    const bool failed = !started || status == QProcess::CrashExit || code == 1;
    if (failed) {
        if (!counted)
            countFailure();
    } else if (code == 0 && m_heartBeatTimer != 0 && d->listedCount() == 0) {
        killTimer(m_heartBeatTimer);
        m_heartBeatTimer = 0;
        m_alive = 0;
        errortimes = 0;
    }
    showMainWindow();
}

void gameplayProxy::countFailure()
{
    const uint before = errortimes++;
    if (before >= kMaxRestarts || m_bNoRestart) {
        CLogManager::Log_Main_Append(0, u"gameplayProxy::countFailure, gave up, errortimes=%u.", errortimes);
        emit process_vimolive_start_fail(QStringLiteral("直播崩溃了，请退出房间重进试试"));
        return;
    }
    d->m_restartTimer.start(AppClock::interval(kRestartDelayMs));
}

void gameplayProxy::showMainWindow()
{
    QWidget *main = d->m_roomParent;
    if (!main)
        return;
    main->show();
    if (!main->isActiveWindow()) {
        main->activateWindow();
        d->giveKeysBack();
    }
}

void gameplayProxy::closeProxyWnd()
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::closeProxyWnd, processsize=%u.", uint(d->listedCount()));
    // Told whenever a host answers to the message window, listed or not: nothing else would end it.
    if (isHostConnected())
        send_ipcmsg(IPS_CLOSEFLASH_WINDOW, HostMessage::encodeLiteral(HostMessage::kQuit));
    // A restart still waiting belongs to the video being closed.
    d->m_restartTimer.stop();
    errortimes = 0;
    d->m_connected = false;
}

void gameplayProxy::shownormal()
{
    // The host program leaves full screen by itself; the client has nothing to send for it.
}

void gameplayProxy::appendOpertCode(qulonglong uid, uint type, uint code)
{
    if (d->m_connected) {
        if (ZelAudioClientApp *client = clientApp())
            client->appendOpertCode(uid, int32_t(type), int32_t(code));
    }
    d->m_opertUserId = uid;
    d->m_opertType = type;
    d->m_opertCode = code;
}

void gameplayProxy::startHeartBeat()
{
    if (m_heartBeatTimer != 0) {
        killTimer(m_heartBeatTimer);
        m_heartBeatTimer = 0;
        m_alive = 255;
    }
    m_heartBeatTimer = startTimer(AppClock::interval(kWatchdogMs), Qt::CoarseTimer);
}

void gameplayProxy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_heartBeatTimer || m_heartBeatTimer == 0)
        return;
    if (m_alive > 0)
        m_alive = 0;
    else
        terminateGameShowAndRenewProcess();
}

void gameplayProxy::terminateGameShowAndRenewProcess()
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::terminateGameShowAndRenewProcess.");
    // Each killed host still reports its end, which counts it as a failure and deletes its object.
    for (gameplayProxyPrivate::Host &host : d->m_hosts) {
        if (!host.listed)
            continue;
        host.listed = false;
        host.process->kill();
    }
}

void gameplayProxy::onHeartBeat(quint32 id, quint64 window, quint64 peer)
{
    HostMessageServer *channel = &d->m_channel;
    const bool known = s_newestFlashId != 0 && s_newestFlashWindow != 0;
    if (known && id < s_newestFlashId) {
        // A stale host is told through its own connection.
        gameplayProxyPrivate::sendQuit(channel, peer);
        return;
    }
    const QPointer<HostMessageServer> oldChannel = s_newestChannel;
    const quint64 oldPeer = s_newestPeer;
    const bool newer = known && id > s_newestFlashId;
    s_newestFlashId = id;
    s_newestFlashWindow = window;
    s_newestChannel = channel;
    s_newestPeer = peer;
    m_alive = 255;
    // The superseded host, never the one whose heartbeat this is.
    if (newer && !(oldChannel == channel && oldPeer == peer))
        gameplayProxyPrivate::sendQuit(oldChannel, oldPeer);
}

bool gameplayProxy::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool pane = watched == d->m_pProxyView.data() && watched;
    const bool main = watched == d->m_roomParent.data() && watched;
    if (pane || main) {
        switch (type) {
        case QEvent::Move:
        case QEvent::Resize:
            d->fitWindows(false);
            break;
        case QEvent::Show:
            sendShowState(true);
            sendVisibleState(true);
            break;
        case QEvent::Hide:
            sendShowState(false);
            sendVisibleState(false);
            break;
        case QEvent::WindowStateChange:
            if (main) {
                const Qt::WindowStates state = d->m_roomParent->windowState();
                if (state == Qt::WindowMinimized) {
                    sendShowMinimum();
                } else if (state == Qt::WindowNoState) {
                    sendShowState(true);
                    d->fitWindows(false);
                }
            }
            break;
        default:
            break;
        }
    }
    // Watched, never consumed.
    return QObject::eventFilter(watched, event);
}

void gameplayProxy::customEvent(QEvent *event)
{
    if (event->type() != EVENT_HOST_MESSAGE || d->m_queue.empty())
        return;
    // Taken off the queue before it is handled, so a nested event loop in a handler never handles it twice.
    const tagIpcCall call = std::move(d->m_queue.front());
    d->m_queue.pop_front();
    d->invokeMethod(call);
    if (!d->m_queue.empty())
        QCoreApplication::postEvent(this, new QEvent(EVENT_HOST_MESSAGE));
}
