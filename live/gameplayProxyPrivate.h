#pragma once

#include "platform/HostMessageServer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <vector>

class QProcess;
class QWidget;
class gameplayProxy;

// One message of a host program, as it waits in the proxy's queue.
struct tagIpcCall
{
    uint32_t type = 0;
    QByteArray payload;
    // The channel's peer that sent it; 0 when it came from no connection.
    quint64 peer = 0;
};

// The proxy's data: the queue of host messages, the host processes, what the proxy knows of the host's windows,
// and the channel the host programs connect to. Owned by the proxy; GUI thread only.
class gameplayProxyPrivate
{
public:
    // One host process the proxy started; its object lives until its end has been handled.
    struct Host
    {
        QProcess *process = nullptr;
        // Listed hosts are the current ones; a host killed by the watchdog stays here, unlisted, until it ends.
        bool listed = true;
        bool started = false;
        // Its end was counted as a failure already.
        bool counted = false;
        // Its process id once started, and the log folder it was given: where a crash leaves its note.
        qint64 processId = 0;
        QString logFolder;
    };

    explicit gameplayProxyPrivate(gameplayProxy *owner);
    ~gameplayProxyPrivate();

    // Handles one host message.
    void invokeMethod(const tagIpcCall &call);
    // The connected host program that announced the host's message window, or 0.
    quint64 hostPeer() const;
    // Tells the peer of the channel to quit; nothing when the channel or the peer is gone.
    static void sendQuit(HostMessageServer *channel, quint64 peer);
    // Fits the Flash window into the video host widget; with force first one pixel larger.
    void fitWindows(bool force);
    // IPS_INIT from the own user record and the group's name; nothing when the record cannot be read or the
    // cookie is longer than its field.
    void sendInit();
    QString groupName() const;
    // Sends the stored play-state code, then the codes 15 and 14, to the engine; the video counts as connected.
    void replayOpertCode();
    // The main window, shown again, gives the keyboard back to the widget that had it before full screen, unless
    // another of its widgets holds it now; with neither, the window itself takes it.
    void giveKeysBack();

    Host *findHost(const QProcess *process);
    int listedCount() const;
    // Takes the host off the books and deletes its process object once control is back in the event loop.
    void forgetHost(const QProcess *process);

    gameplayProxy *m_owner = nullptr;
    std::deque<tagIpcCall> m_queue;
    // The play-state code last reported, replayed when the video connects.
    quint64 m_opertUserId = 0;
    quint32 m_opertType = 0;
    quint32 m_opertCode = 0;
    quint64 m_flashWindowId = 0;
    // Every message to the host goes to this window, through the connection of the host that announced it.
    quint64 m_messageWindowId = 0;
    quint64 m_messagePeer = 0;
    QPointer<QWidget> m_pProxyView;
    QPointer<QWidget> m_roomView;
    QPointer<QWidget> m_roomParent;
    // The main window's widget that had the keyboard when the video went full screen.
    QPointer<QWidget> m_keysBeforeFullScreen;
    std::vector<Host> m_hosts;
    // Tick of the last start and of its first window message, 0 once reported.
    uint32_t m_startTick = 0;
    uint32_t m_windowsTick = 0;
    quint64 m_groupId = 0;
    bool m_connected = false;
    QString m_program;
    QTimer m_restartTimer;
    HostMessageServer m_channel;
};
