#include "gameplayProxyPrivate.h"
#include "platform/HostMessageTypes.h"

#include "app/CLogManager.h"

#include <QDataStream>

gameplayProxyPrivate::gameplayProxyPrivate(gameplayProxy *owner)
    : m_owner(owner)
{ }

void gameplayProxyPrivate::invokeMethod(const tagIpcCall &call)
{
    CLogManager::Log_Main_Append(0, u"gameplayProxyPrivate::invokeMethod, type=%u.", call.type);
    switch (call.type) {
    case IPM_SEND_HWND:
    case IPM_HWND_CHANGED:
        storeWindowIds(call.payload);
        break;
    default:
        break;
    }
}

quint64 gameplayProxyPrivate::hostPeer() const
{
    return m_channel.peerOfWindow(m_messageWindowId);
}

void gameplayProxyPrivate::storeWindowIds(const QByteArray &payload)
{
    // Both messages carry the Flash window's id, then the message window's; a short payload reads as zeros.
    QDataStream stream(payload);
    stream.setVersion(kHostMessageStreamVersion);
    qint64 flashWindow = 0;
    qint64 messageWindow = 0;
    stream >> flashWindow >> messageWindow;
    m_flashWindowId = quint64(flashWindow);
    m_messageWindowId = quint64(messageWindow);
}
