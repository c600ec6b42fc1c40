#pragma once

#include "HostMessageFrameReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalSocket;

// The live-video host program's end of the message channel: it connects to the server name the client gave
// it, announces the window id it answers to, and sends and receives messages. Sending is synchronous and
// bounded in time; messages arrive as signals on the thread the object lives in. A frame from the client
// that announces more than HostMessageFrame::kMaxPayload, or a channel frame the host does not expect, ends
// the connection.
class HostMessageClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSendTimeoutMs = 3000;

    explicit HostMessageClient(QObject *parent = nullptr);
    ~HostMessageClient() override;
    HostMessageClient(const HostMessageClient &) = delete;
    HostMessageClient &operator=(const HostMessageClient &) = delete;

    // Connects to the server's full name, waiting at most the given time; an earlier connection is closed
    // first. A window id set before is announced at once.
    bool connectToServer(const QString &fullServerName, int timeoutMs = kConnectTimeoutMs);
    void disconnectFromServer();
    bool isConnected() const;

    // The window id the client addresses this end by; announced now when connected, else on connecting.
    // False when it could not be announced on a live connection.
    bool setWindowId(quint64 windowId);
    quint64 windowId() const { return m_windowId; }

    // Writes the message and waits until it has left, at most kSendTimeoutMs. False when not connected, for
    // the channel's own type, a payload above the maximum, or when the bytes did not leave.
    bool sendMessage(quint32 type, const QByteArray &payload);

signals:
    void messageReceived(quint32 type, const QByteArray &payload);
    // The connection ended, from either side.
    void disconnected();

private:
    bool writeFrame(const QByteArray &frame);
    void readFrames();
    void endConnection(quint64 connection);

    QLocalSocket *m_socket = nullptr;
    HostMessageFrameReader m_reader;
    quint64 m_windowId = 0;
    // Counts connections, so the end of an old one is told from the current one.
    quint64 m_connection = 0;
    int m_sendDepth = 0;
};
