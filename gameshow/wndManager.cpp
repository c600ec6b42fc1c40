/*
 * Builds the host's windows, ties them to the client channel and keeps the client informed while
 * the program runs. Client messages go from the channel into the message window; window ids, video
 * events and timer beats go back through send_ipcmsg. The settings object is shared state: a newly
 * announced client window id is stored there, and later beats and full-screen changes read it. The
 * channel is opened before the windows are built, because building them already sends their ids.
 */
#include "wndManager.h"

#include "CGlobalHelper.h"
#include "VideoViewWidget.h"
#include "gameVideoFlashLogic.h"
#include "ipcHanderWnd.h"

#include "platform/HostMessageClient.h"
#include "platform/HostMessageTypes.h"
#include "platform/NativeWindows.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QIcon>
#include <QScreen>
#include <QTimerEvent>

wndManager::wndManager(CGlobalHelper &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_channel(new HostMessageClient(this))
{
    m_timerId = startTimer(kBeatIntervalMs, Qt::CoarseTimer);
    const QString channel = qEnvironmentVariable(kChannelVariable);
    // Without a channel the windows are still built. Embedded, a beat that finds the channel not
    // connected asks the program to quit; in window mode it runs on.
    if (channel.isEmpty())
        qInfo() << "wndManager: no client channel given";
    else if (!m_channel->connectToServer(channel))
        qInfo() << "wndManager: the client channel could not be reached";
    connect(
        m_channel, &HostMessageClient::disconnected, this, [] { qInfo() << "wndManager: the client channel ended"; });
    initWindows();
}

wndManager::~wndManager()
{
    // The message window's id goes away with it; that is no change to announce.
    if (m_ipc)
        m_ipc->removeEventFilter(this);
    // Does nothing when main has already deleted the widget, since its "play.view" entry is gone
    // by then.
    deleteFlashWidget();
    // Made without a parent, so it is deleted by hand here.
    delete m_ipc;
}

void wndManager::initWindows()
{
    if (m_settings.windowMode) {
        m_flash = new VideoViewWidget(true);
        m_flash->resize(800, 600);
    } else {
        m_flash = new VideoViewWidget(false, nullptr, Qt::SubWindow | Qt::FramelessWindowHint);
        m_flash->setFocusPolicy(Qt::StrongFocus);
        m_flash->resize(1, 1);
    }
    // Starts as an invalid size and grows to the far corner of the virtual desktop; with no screen
    // it stays invalid and no maximum is set. QRect::right() is the last pixel inside, hence the +
    // 1: two 1920x1080 screens side by side give right() 3839 and a maximum of 3840x1080.
    QSize desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop
            = desktop.expandedTo(QSize(screen->virtualGeometry().right() + 1, screen->virtualGeometry().bottom() + 1));
    if (desktop.isValid())
        m_flash->setMaximumSize(desktop);
    m_flash->setObjectName(QStringLiteral("VideoViewWidget"));
    m_flash->Play();
    m_flash->setWindowIcon(QIcon(QStringLiteral(":/logo.ico")));
    m_flash->setWindowTitle(QStringLiteral("Kem语音"));

    m_logic = new gameVideoFlashLogic(
        m_flash, QApplication::applicationDirPath() + QStringLiteral("/flash/gameLiveVideo/WebPlayer.swf"), this);

    m_ipc = new ipcHanderWnd;
    m_ipc->setFlashLogic(m_logic);

    connect(m_ipc, &ipcHanderWnd::clientWinIdChanged, this, &wndManager::clientWinIdChangedSlot);
    connect(m_logic, &gameVideoFlashLogic::connectVideoChannelSuccess, this, &wndManager::connectToVideoChannelSuccess);
    // The signal name is overloaded, so the bool form has to be picked explicitly.
    connect(m_logic, qOverload<bool>(&gameVideoFlashLogic::fullscreen), this, &wndManager::fullscreen);
    connect(m_logic, &gameVideoFlashLogic::netspeedtest, this, &wndManager::netspeedtest);
    connect(m_ipc, &ipcHanderWnd::quitRequested, this, &wndManager::quitRequested);
    connect(m_flash, &VideoViewWidget::quitRequested, this, &wndManager::quitRequested);
    connect(m_channel, &HostMessageClient::messageReceived, m_ipc, &ipcHanderWnd::appendIpcCall);

    // The message window's native window is made before its id changes are watched, so its first id is announced
    // by IPM_SEND_HWND alone.
    m_ipc->winId();
    m_ipc->installEventFilter(this);
    m_objects.insert(QStringLiteral("msg.run"), m_ipc);
    m_objects.insert(QStringLiteral("play.view"), m_flash.data());

    // Order matters: the widget is attached, then shown, and only then are the ids sent to the
    // client.
    attachClientWnd();
    m_flash->show();
    send_hwnd();

    // Copied once: a later change in m_settings does not carry over by itself.
    GroupInfo &group = m_ipc->m_groupInfo;
    group.userId = m_settings.userId;
    group.secondUserId = m_settings.secondUserId;
    group.groupId = m_settings.groupId;
    group.zoneId = m_settings.zoneId;
    group.serverId = m_settings.serverId;
    group.userName = m_settings.userName;
    group.groupName = m_settings.groupName;
    group.testFlag = m_settings.testFlag;
    group.videoPort = m_settings.videoPort;
}

// An id of 0 means none was given. The two ids are handled independently, so a parent window for
// the video works without a client window.
void wndManager::attachClientWnd()
{
    if (m_settings.clientWindow != 0) {
        m_ipc->m_clientWindow = m_settings.clientWindow;
        NativeWindows::focus(m_settings.clientWindow);
    }
    if (m_settings.flashParentWindow != 0)
        m_logic->setFlashParent(m_settings.flashParentWindow);
}

// The lookup goes through the registry, whose QPointer entries turn null when the object dies
// elsewhere. A second call therefore finds nothing to delete, which the destructor relies on after
// main has called this. m_flash is a QPointer too, so flashWidget() returns null afterwards.
void wndManager::deleteFlashWidget()
{
    QObject *view = m_objects.value(QStringLiteral("play.view"));
    if (auto *flash = qobject_cast<ShockwaveFlashObjects::ShockwaveFlash *>(view))
        delete flash;
    m_objects.remove(QStringLiteral("play.view"));
}

void wndManager::send_ipcmsg(quint32 type, const QByteArray &payload)
{
    qInfo().noquote() << "wndManager::send_ipcmsg type=" + QString::number(type);
    m_channel->sendMessage(type, payload);
}

void wndManager::send_hwnd()
{
    qInfo() << "Invok started";
    sendWindowIds(IPM_SEND_HWND);
    qInfo() << "invoke end";
}

// Runs when the message window gets a new native id. The client is told first; then the video is
// put back under its parent window, except in full screen, where that would pull it back into the
// client's pane.
void wndManager::hwndChanged()
{
    sendWindowIds(IPM_HWND_CHANGED);
    if (m_settings.flashParentWindow != 0 && m_flash && !m_logic->isFullScreen())
        NativeWindows::setParent(m_flash->windowHandle(), m_settings.flashParentWindow);
}

void wndManager::sendWindowIds(quint32 type)
{
    HostMessage::WindowIds ids;
    // A deleted Flash widget is reported as 0.
    ids.flashWindow = m_flash ? qint64(m_flash->winId()) : 0;
    ids.messageWindow = qint64(m_ipc->winId());
    // The client finds this end of the channel by the message window's id; it is announced before the ids go out.
    m_channel->setWindowId(quint64(ids.messageWindow));
    send_ipcmsg(type, HostMessage::encodeWindowIds(ids));
    const QString name = type == IPM_SEND_HWND ? QString::number(type) : QStringLiteral("IPM_HWND_CHANGED");
    qInfo().noquote() << "msg_type:" + name + " play.view.winid=" + QString::number(ids.flashWindow)
            + " msg.run.winid=" + QString::number(ids.messageWindow);
}

void wndManager::send_heartbeat()
{
    HostMessage::HeartBeat beat;
    beat.startNumber = qint32(m_settings.startNumber);
    // Read anew for each beat, so a beat after an id change carries the new id.
    beat.messageWindow = qint64(m_ipc->winId());
    send_ipcmsg(IPM_HEART_BEAT, HostMessage::encodeHeartBeat(beat));
}

// In window mode the client is not checked, as the program may run without one. Embedded, the
// Flash side is told to stop before the quit is requested. main connects quitRequested as a queued
// connection, so the rest of this beat, heartbeat included, still runs before the event loop ends.
void wndManager::tick()
{
    if (!m_settings.windowMode && !isClientWindowAlive()) {
        m_logic->stopConnect();
        qInfo() << "Halvi quit then notify flash stop connectiong to server";
        emit quitRequested();
    }
    send_heartbeat();
}

bool wndManager::isClientWindowAlive() const
{
    return m_settings.clientWindow != 0 && m_channel->isConnected() && NativeWindows::exists(m_settings.clientWindow);
}

// From here on the beat check and the hiding and showing in fullscreen use the new id. An
// announced 0 makes the next embedded beat request the quit.
void wndManager::clientWinIdChangedSlot(quint64 windowId)
{
    m_settings.clientWindow = windowId;
}

void wndManager::connectToVideoChannelSuccess(bool success)
{
    // A failed connection sends the client nothing; only success has a message here.
    if (!success)
        return;
    send_ipcmsg(IPM_VIDEO_CONNECTED, HostMessage::encodeLiteral(HostMessage::kVideoConnected));
    qInfo() << HostMessage::kVideoConnected;
}

void wndManager::fullscreen(bool on)
{
    // The client's window is hidden or shown from this side before the client is told of the
    // change.
    if (on)
        NativeWindows::hide(m_settings.clientWindow);
    else
        NativeWindows::show(m_settings.clientWindow);
    send_ipcmsg(IPM_FULLSCREEN, HostMessage::encodeBool(on));
    qInfo() << "fullscreen:" << on;
}

void wndManager::netspeedtest()
{
    send_ipcmsg(IPM_NET_SPEED_TEST, HostMessage::encodeText(QString::fromLatin1(HostMessage::kNetSpeedTest)));
    qInfo() << HostMessage::kNetSpeedTest;
}

void wndManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        tick();
}

// Qt also sends WinIdChange when a native window is destroyed; the id is 0 then and there is
// nothing to announce. internalWinId() is used because winId() would create a native window just
// by being asked.
bool wndManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ipc && event->type() == QEvent::WinIdChange && m_ipc->internalWinId() != 0)
        hwndChanged();
    return QObject::eventFilter(watched, event);
}

VideoViewWidget *wndManager::flashWidget() const
{
    return m_flash;
}
