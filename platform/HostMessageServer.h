#pragma once

#include "HostMessageFrameReader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The client's end of the message channel to its live-video host programs: a local socket server in the
// user's private runtime folder that accepts only this process's own child processes. Each accepted peer is
// known by an id of its own; a peer may announce the window id it answers to, and the server maps that id back
// to the peer. Messages arrive as signals on the thread the server lives in (the GUI thread); sending is
// synchronous and bounded in time.
//
// A peer that announces a frame larger than HostMessageFrame::kMaxPayload, sends a malformed channel frame or
// leaves a frame unfinished for longer than the frame time-out is disconnected; the others are not affected.
class HostMessageServer : public QObject
{
    Q_OBJECT

public:
    // How long a send may wait for the bytes to leave.
    static constexpr int kSendTimeoutMs = 3000;
    // How long a begun frame may stay unfinished.
    static constexpr int kFrameTimeoutMs = 5000;

    explicit HostMessageServer(QObject *parent = nullptr);
    ~HostMessageServer() override;
    HostMessageServer(const HostMessageServer &) = delete;
    HostMessageServer &operator=(const HostMessageServer &) = delete;

    // Listens under the name in the user's runtime folder, closing any earlier listening first. A socket left
    // behind by a process that is gone is replaced; one that still answers is not. False when no private
    // folder exists or the socket cannot be made.
    bool listen(const QString &name);
    // Stops listening and disconnects every peer.
    void close();
    bool isListening() const;
    // The full path a host program connects to; empty while not listening.
    QString fullServerName() const;

    // Writes the message to the peer and waits until it has left, at most kSendTimeoutMs. False for an
    // unknown peer, the channel's own type, a payload above the maximum, or when the bytes did not leave.
    bool sendMessage(quint64 peerId, quint32 type, const QByteArray &payload);
    // The peer that announced the window id, or 0. The X server hands a window id out again once its window is
    // gone, so a message meant for one process goes to the peer that process connected as, never by window.
    quint64 peerOfWindow(quint64 windowId) const;
    // Whether the peer is still connected; peer ids are never given out twice.
    bool hasPeer(quint64 peerId) const { return findPeer(peerId) != nullptr; }
    QList<quint64> peers() const;
    int peerCount() const { return int(m_peers.size()); }
    // The process id of a connected peer, or -1.
    qint64 peerProcessId(quint64 peerId) const;
    void disconnectPeer(quint64 peerId);

    void setFrameTimeout(int milliseconds) { m_frameTimeoutMs = milliseconds; }

signals:
    void peerConnected(quint64 peerId, qint64 processId);
    void peerDisconnected(quint64 peerId);
    void messageReceived(quint64 peerId, quint32 type, const QByteArray &payload);
    // A connection from a process that is not a child of this one was closed at once; processId is -1 when
    // the peer could not be identified.
    void connectionRefused(qint64 processId);
    // A peer was cut off for what it sent; peerDisconnected follows.
    void peerDropped(quint64 peerId, const QString &reason);

private:
    struct Peer
    {
        QLocalSocket *socket = nullptr;
        QTimer *frameTimer = nullptr;
        HostMessageFrameReader reader;
        qint64 processId = -1;
        quint64 windowId = 0;
    };

    void acceptConnections();
    void readPeer(quint64 peerId);
    void handleFrame(quint64 peerId, HostMessageFrame &frame);
    void peerEnded(quint64 peerId);
    void dropPeer(quint64 peerId, const QString &reason);
    void removePeer(quint64 peerId);
    Peer *findPeer(quint64 peerId) const;

    QLocalServer *m_server = nullptr;
    std::map<quint64, std::unique_ptr<Peer>> m_peers;
    quint64 m_nextPeerId = 1;
    int m_frameTimeoutMs = kFrameTimeoutMs;
    // While a send waits, the socket may read and announce data; such reads are handled after the send.
    int m_sendDepth = 0;
};
