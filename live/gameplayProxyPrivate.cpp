#include "gameplayProxyPrivate.h"

#include "gameplayProxy.h"

#include "app/CLogManager.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/OwnUser.h"
#include "framework/wndManager.h"
#include "platform/HostMessageTypes.h"
#include "platform/NativeWindows.h"

#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The Flash window's style when it is back in the pane: a visible pop-up that clips its siblings and children.
constexpr quint32 kEmbeddedFlashStyle = 0x96000000;
// How long a host still running when the proxy goes may take to end by itself; one told to quit needs a few
// milliseconds.
constexpr int kHostQuitMs = 2000;

void logDropped(const tagIpcCall &call)
{
    CLogManager::Log_Main_Append(
        0, u"gameplayProxyPrivate::invokeMethod, dropped type=%u of %d bytes.", call.type, call.payload.size());
}

} // namespace

gameplayProxyPrivate::gameplayProxyPrivate(gameplayProxy *owner)
    : m_owner(owner)
{ }

gameplayProxyPrivate::~gameplayProxyPrivate()
{
    // No host can reach a proxy that is going away; hosts still running are ended and reaped here, since
    // deleting a running process object would block on it anyway. A host told to quit first gets the time to
    // end by itself and finish its log.
    m_channel.close();
    for (Host &host : m_hosts) {
        QObject::disconnect(host.process, nullptr, m_owner, nullptr);
        if (host.process->state() != QProcess::NotRunning && !host.process->waitForFinished(kHostQuitMs)) {
            host.process->kill();
            host.process->waitForFinished(3000);
        }
        delete host.process;
    }
    m_hosts.clear();
}

void gameplayProxyPrivate::invokeMethod(const tagIpcCall &call)
{
    CLogManager::Log_Main_Append(0, u"gameplayProxyPrivate::invokeMethod, type=%u.", call.type);
    switch (call.type) {
    case IPM_SEND_HWND: {
        HostMessage::WindowIds ids;
        if (!HostMessage::decodeWindowIds(call.payload, &ids))
            return logDropped(call);
        m_flashWindowId = quint64(ids.flashWindow);
        m_messageWindowId = quint64(ids.messageWindow);
        m_messagePeer = call.peer;
        fitWindows(false);
        sendInit();
        m_windowsTick = AppClock::tickCount();
        break;
    }
    case IPM_VIDEO_CONNECTED: {
        QByteArray literal;
        if (!HostMessage::decodeLiteral(call.payload, &literal))
            return logDropped(call);
        // The failure count stays: a host that connects and then dies each time must still reach the limit.
        replayOpertCode();
        ZelAudioClientApp *client = clientApp();
        if (client && m_windowsTick != 0)
            client->reportEvent(kReportLiveVideoConnected, int32_t(m_startTick), int32_t(m_windowsTick),
                int32_t(AppClock::tickCount()));
        m_startTick = 0;
        m_windowsTick = 0;
        break;
    }
    case IPM_FULLSCREEN: {
        bool on = false;
        if (!HostMessage::decodeBool(call.payload, &on))
            return logDropped(call);
        QWidget *main = m_roomParent;
        if (on) {
            if (main) {
                // The host has hidden the window already, so the application may have lost the keyboard: the
                // window's own last focus child is what had it.
                m_keysBeforeFullScreen = main->focusWidget();
                main->hide();
            }
            break;
        }
        if (main) {
            main->show();
            main->activateWindow();
            // Without a window manager the window takes the keyboard itself, and at once: the activation above
            // carries the time of the last event the client saw, which may be older than the moment the host's
            // full-screen window took the keyboard, and the display server ignores such a late request.
            if (!NativeWindows::managerRuns())
                NativeWindows::focus(quint64(main->winId()));
            giveKeysBack();
        }
        if (m_flashWindowId != 0)
            NativeWindows::setStyle(m_flashWindowId, kEmbeddedFlashStyle);
        fitWindows(true);
        break;
    }
    case IPM_NET_SPEED_TEST:
        if (wndManager *windows = registry())
            windows->showLiveSpeedTestWnd();
        break;
    case IPM_HWND_CHANGED: {
        HostMessage::WindowIds ids;
        if (!HostMessage::decodeWindowIds(call.payload, &ids))
            return logDropped(call);
        if (quint64(ids.flashWindow) != m_flashWindowId || quint64(ids.messageWindow) != m_messageWindowId) {
            m_flashWindowId = quint64(ids.flashWindow);
            m_messageWindowId = quint64(ids.messageWindow);
            m_messagePeer = call.peer;
            fitWindows(false);
        }
        break;
    }
    case IPM_HEART_BEAT: {
        HostMessage::HeartBeat beat;
        if (!HostMessage::decodeHeartBeat(call.payload, &beat))
            return logDropped(call);
        m_owner->onHeartBeat(quint32(beat.startNumber), quint64(beat.messageWindow), call.peer);
        break;
    }
    default:
        break;
    }
}

void gameplayProxyPrivate::giveKeysBack()
{
    QWidget *main = m_roomParent;
    if (!main)
        return;
    QWidget *keys = m_keysBeforeFullScreen;
    m_keysBeforeFullScreen = nullptr;
    // A widget of the window that holds the keyboard keeps it: it was put there meanwhile.
    QWidget *now = main->focusWidget();
    if (now && now != main)
        return;
    if (keys && keys != main && keys->window() == main && keys->isVisible() && keys->focusPolicy() != Qt::NoFocus)
        keys->setFocus(Qt::ActiveWindowFocusReason);
    else
        main->setFocus(Qt::ActiveWindowFocusReason);
}

quint64 gameplayProxyPrivate::hostPeer() const
{
    return m_messageWindowId != 0 && m_channel.hasPeer(m_messagePeer) ? m_messagePeer : 0;
}

void gameplayProxyPrivate::sendQuit(HostMessageServer *channel, quint64 peer)
{
    if (channel && channel->hasPeer(peer))
        channel->sendMessage(peer, IPS_CLOSEFLASH_WINDOW, HostMessage::encodeLiteral(HostMessage::kQuit));
}

void gameplayProxyPrivate::fitWindows(bool force)
{
    QWidget *view = m_pProxyView;
    if (!view || view->rect().isEmpty() || !NativeWindows::exists(m_flashWindowId))
        return;
    const QSize size = view->size();
    // One pixel more first makes the embedded player lay itself out again.
    if (force)
        NativeWindows::setGeometry(m_flashWindowId, QRect(0, 0, size.width() + 1, size.height() + 1));
    NativeWindows::setGeometry(m_flashWindowId, QRect(QPoint(0, 0), size));
}

void gameplayProxyPrivate::sendInit()
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    bool filled = false;
    UserRecord me = OwnUser::read(client, &filled);
    if (!filled)
        return;
    using U = UserRecord;
    const NoticeReader record(&me, int(sizeof me));
    const quint32 cookieLength = record.value<quint32>(U::kCookieLengthOffset);
    if (cookieLength > quint32(U::kCookieMax)) {
        CLogManager::Log_Main_Append(0, u"gameplayProxyPrivate::sendInit, the cookie is longer than its field.");
        std::memset(&me, 0, sizeof me);
        return;
    }
    const auto gate = [&record](int host, int port) {
        return QString::fromLatin1(record.text8(host, U::kGateHostBytes)) + QLatin1Char(':')
            + QString::number(record.value<quint16>(port));
    };
    HostMessage::Init init;
    init.gate1 = gate(U::kGateHost1Offset, U::kGatePort1Offset);
    init.gate2 = gate(U::kGateHost2Offset, U::kGatePort2Offset);
    init.cookieVersion = record.value<qint64>(U::kCookieVersionOffset);
    init.cookie = record.bytes(U::kCookieOffset, int(cookieLength));
    init.accountName = record.text16(U::kAccountOffset, U::kAccountUnits);
    init.groupName = groupName();
    QByteArray payload = HostMessage::encodeInit(init);
    if (payload.isEmpty())
        CLogManager::Log_Main_Append(0, u"gameplayProxyPrivate::sendInit, the record does not make a message.");
    else
        m_owner->send_ipcmsg(IPS_INIT, payload);
    // The cookie does not linger in freed memory.
    init.cookie.fill('\0');
    payload.fill('\0');
    std::memset(&me, 0, sizeof me);
}

QString gameplayProxyPrivate::groupName() const
{
    ZelAudioClientApp *client = clientApp();
    GroupRecord group;
    std::memset(&group, 0, sizeof group);
    if (!client || !client->getGroupInfo(m_groupId, &group))
        return QString();
    return NoticeReader(&group, int(sizeof group)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
}

void gameplayProxyPrivate::replayOpertCode()
{
    ZelAudioClientApp *client = clientApp();
    if (client && m_opertUserId != 0) {
        client->appendOpertCode(m_opertUserId, int32_t(m_opertType), int32_t(m_opertCode));
        client->appendOpertCode(m_opertUserId, 15, 0);
        client->appendOpertCode(m_opertUserId, 14, 0);
    }
    m_connected = true;
}

gameplayProxyPrivate::Host *gameplayProxyPrivate::findHost(const QProcess *process)
{
    if (!process)
        return nullptr;
    const auto found
        = std::find_if(m_hosts.begin(), m_hosts.end(), [process](const Host &host) { return host.process == process; });
    return found == m_hosts.end() ? nullptr : &*found;
}

int gameplayProxyPrivate::listedCount() const
{
    return int(std::count_if(m_hosts.begin(), m_hosts.end(), [](const Host &host) { return host.listed; }));
}

void gameplayProxyPrivate::forgetHost(const QProcess *process)
{
    const auto found
        = std::find_if(m_hosts.begin(), m_hosts.end(), [process](const Host &host) { return host.process == process; });
    if (found == m_hosts.end())
        return;
    QProcess *object = found->process;
    m_hosts.erase(found);
    QObject::disconnect(object, nullptr, m_owner, nullptr);
    object->deleteLater();
}
