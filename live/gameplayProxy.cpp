#include "gameplayProxy.h"

#include "framework/AppAccess.h"
#include "gameplayProxyPrivate.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/CustomEvents.h"
#include "platform/HostMessageTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <unistd.h>

namespace {

// Each proxy of the process listens under a name of its own.
QString nextChannelName()
{
    static int counter = 0;
    return QStringLiteral("live-%1-%2").arg(::getpid()).arg(++counter);
}

} // namespace

gameplayProxy::gameplayProxy(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<gameplayProxyPrivate>(this))
{
    HostMessageServer *channel = &d->m_channel;
    connect(channel, &HostMessageServer::messageReceived, this,
        [this](quint64, quint32 type, const QByteArray &payload) { appendIpcMsg(type, payload); });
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

void gameplayProxy::appendIpcMsg(uint type, const QByteArray &payload)
{
    if (!isSetUp())
        return;
    d->m_queue.push_back({ type, payload });
    QCoreApplication::postEvent(this, new QEvent(EVENT_HOST_MESSAGE));
}

void gameplayProxy::send_ipcmsg(uint type, const QByteArray &payload)
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::send_ipcmsg, type=%u.", type);
    const quint64 peer = d->hostPeer();
    if (peer != 0)
        d->m_channel.sendMessage(peer, type, payload);
}

int gameplayProxy::pendingIpcMsgCount() const
{
    return int(d->m_queue.size());
}

quint64 gameplayProxy::hostMessageWindowId() const
{
    return d->m_messageWindowId;
}

bool gameplayProxy::isHostConnected() const
{
    return d->hostPeer() != 0;
}

void gameplayProxy::closeProxyWnd()
{
    CLogManager::Log_Main_Append(0, u"gameplayProxy::closeProxyWnd, processsize=%u.", uint(d->m_channel.peerCount()));
    if (isHostConnected()) {
        send_ipcmsg(IPS_CLOSEFLASH_WINDOW, HostMessage::encodeLiteral(HostMessage::kQuit));
    }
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

bool gameplayProxy::eventFilter(QObject *watched, QEvent *event)
{
    // The view's events are watched, never consumed.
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
