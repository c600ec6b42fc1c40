#pragma once

#include "platform/HostMessageServer.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <deque>

class QWidget;
class gameplayProxy;

// One message of a host program, as it waits in the proxy's queue.
struct tagIpcCall
{
    uint32_t type = 0;
    QByteArray payload;
};

// The proxy's data: the queue of host messages, what the proxy knows of the host's windows, and the channel
// the host programs connect to. Owned by the proxy; GUI thread only.
class gameplayProxyPrivate
{
public:
    explicit gameplayProxyPrivate(gameplayProxy *owner);

    // Handles one host message.
    void invokeMethod(const tagIpcCall &call);
    // The connected host program that answers to the host's message window, or 0.
    quint64 hostPeer() const;

    gameplayProxy *m_owner = nullptr;
    std::deque<tagIpcCall> m_queue;
    // The play-state code last reported, replayed when the video connects.
    quint64 m_opertUserId = 0;
    quint32 m_opertType = 0;
    quint32 m_opertCode = 0;
    quint64 m_flashWindowId = 0;
    // Every message to the host goes to this window.
    quint64 m_messageWindowId = 0;
    QPointer<QWidget> m_pProxyView;
    QPointer<QWidget> m_roomView;
    QPointer<QWidget> m_roomParent;
    bool m_connected = false;
    HostMessageServer m_channel;

private:
    void storeWindowIds(const QByteArray &payload);
};
