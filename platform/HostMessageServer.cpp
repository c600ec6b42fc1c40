#include "HostMessageServer.h"

#include "PeerProcessCheck.h"
#include "UserRuntimeFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcHostMessage, "halvi.hostmessage")

// Read in pieces, so a peer flooding the socket never makes one buffer larger than a frame and a piece.
constexpr qint64 kReadChunk = 64 * 1024;
// How long listen() waits for an old socket's owner to answer before taking the name over.
constexpr int kProbeTimeoutMs = 500;

} // namespace

HostMessageServer::HostMessageServer(QObject *parent)
    : QObject(parent)
{ }

HostMessageServer::~HostMessageServer()
{
    // Nobody is told of the peers that go with the server.
    blockSignals(true);
    close();
}

bool HostMessageServer::listen(const QString &name)
{
    close();
    const QString path = UserRuntimeFolder::filePath(name, ".sock");
    if (path.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &HostMessageServer::acceptConnections);
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (!probe.waitForConnected(kProbeTimeoutMs)) {
            QLocalServer::removeServer(path);
            if (m_server->listen(path))
                return true;
        }
    }
    qCWarning(lcHostMessage) << "cannot listen at" << path << m_server->errorString();
    delete m_server;
    m_server = nullptr;
    return false;
}

void HostMessageServer::close()
{
    while (!m_peers.empty())
        removePeer(m_peers.begin()->first);
    if (m_server) {
        m_server->close();
        // The server may be closed from a slot of its own signal.
        m_server->disconnect(this);
        m_server->deleteLater();
        m_server = nullptr;
    }
}

bool HostMessageServer::isListening() const
{
    return m_server && m_server->isListening();
}

QString HostMessageServer::fullServerName() const
{
    return isListening() ? m_server->fullServerName() : QString();
}

bool HostMessageServer::sendMessage(quint64 peerId, quint32 type, const QByteArray &payload)
{
    Peer *peer = findPeer(peerId);
    if (!peer || type == HostMessageFrame::kWindowIdType)
        return false;
    const QByteArray frame = HostMessageFrame::encode(type, payload);
    if (frame.isEmpty())
        return false;
    ++m_sendDepth;
    const bool sent = HostMessageFrame::writeAndWait(peer->socket, frame, kSendTimeoutMs);
    --m_sendDepth;
    if (!sent)
        qCWarning(lcHostMessage) << "message" << type << "to peer" << peerId << "did not leave";
    return sent;
}

quint64 HostMessageServer::peerOfWindow(quint64 windowId) const
{
    if (windowId == 0)
        return 0;
    for (const auto &entry : m_peers) {
        if (entry.second->windowId == windowId)
            return entry.first;
    }
    return 0;
}

QList<quint64> HostMessageServer::peers() const
{
    QList<quint64> ids;
    for (const auto &entry : m_peers)
        ids.append(entry.first);
    return ids;
}

qint64 HostMessageServer::peerProcessId(quint64 peerId) const
{
    const Peer *peer = findPeer(peerId);
    return peer ? peer->processId : -1;
}

void HostMessageServer::disconnectPeer(quint64 peerId)
{
    removePeer(peerId);
}

void HostMessageServer::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        qint64 processId = -1;
        if (!PeerProcessCheck::isOwnChild(socket->socketDescriptor(), &processId)) {
            qCWarning(lcHostMessage) << "refused a connection from process" << processId
                                     << "that is not a child of this one";
            socket->abort();
            socket->deleteLater();
            emit connectionRefused(processId);
            continue;
        }
        const quint64 peerId = m_nextPeerId++;
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        peer->processId = processId;
        peer->frameTimer = new QTimer(socket);
        peer->frameTimer->setSingleShot(true);
        connect(peer->frameTimer, &QTimer::timeout, this,
            [this, peerId] { dropPeer(peerId, QStringLiteral("a frame was left unfinished")); });
        connect(socket, &QLocalSocket::readyRead, this, [this, peerId] { readPeer(peerId); });
        connect(socket, &QLocalSocket::disconnected, this, [this, peerId] { peerEnded(peerId); });
        m_peers[peerId] = std::move(peer);
        emit peerConnected(peerId, processId);
        // Bytes that came with the connection announce no further readyRead.
        const Peer *accepted = findPeer(peerId);
        if (accepted && accepted->socket->bytesAvailable() > 0)
            readPeer(peerId);
    }
}

void HostMessageServer::readPeer(quint64 peerId)
{
    if (m_sendDepth > 0) {
        QMetaObject::invokeMethod(
            this, [this, peerId] { readPeer(peerId); }, Qt::QueuedConnection);
        return;
    }
    bool completed = false;
    for (;;) {
        // A slot of messageReceived may have removed the peer.
        Peer *peer = findPeer(peerId);
        if (!peer)
            return;
        HostMessageFrame frame;
        const HostMessageFrameReader::Result result = peer->reader.next(&frame);
        if (result == HostMessageFrameReader::Result::Oversized) {
            dropPeer(peerId,
                QStringLiteral("a frame larger than %1 bytes was announced").arg(HostMessageFrame::kMaxPayload));
            return;
        }
        if (result == HostMessageFrameReader::Result::Frame) {
            completed = true;
            handleFrame(peerId, frame);
            continue;
        }
        const qint64 available = peer->socket->bytesAvailable();
        if (available <= 0)
            break;
        peer->reader.append(peer->socket->read(qMin(available, kReadChunk)));
    }
    Peer *peer = findPeer(peerId);
    if (!peer->reader.hasPartialFrame())
        peer->frameTimer->stop();
    else if (completed || !peer->frameTimer->isActive())
        peer->frameTimer->start(m_frameTimeoutMs);
}

void HostMessageServer::handleFrame(quint64 peerId, HostMessageFrame &frame)
{
    if (frame.type != HostMessageFrame::kWindowIdType) {
        emit messageReceived(peerId, frame.type, frame.payload);
        return;
    }
    quint64 windowId = 0;
    if (!HostMessageFrame::decodeWindowId(frame.payload, &windowId)) {
        dropPeer(peerId, QStringLiteral("a malformed window announcement was sent"));
        return;
    }
    // A window id stays with the connected peer that announced it first.
    const quint64 owner = peerOfWindow(windowId);
    if (owner != 0 && owner != peerId) {
        qCWarning(lcHostMessage) << "peer" << peerId << "announced window" << windowId << "of peer" << owner;
        return;
    }
    findPeer(peerId)->windowId = windowId;
}

void HostMessageServer::peerEnded(quint64 peerId)
{
    if (m_sendDepth > 0) {
        QMetaObject::invokeMethod(
            this, [this, peerId] { peerEnded(peerId); }, Qt::QueuedConnection);
        return;
    }
    // Frames that arrived before the end are still delivered.
    readPeer(peerId);
    const Peer *peer = findPeer(peerId);
    if (!peer)
        return;
    if (peer->reader.hasPartialFrame())
        dropPeer(peerId, QStringLiteral("the connection ended inside a frame"));
    else
        removePeer(peerId);
}

void HostMessageServer::dropPeer(quint64 peerId, const QString &reason)
{
    if (!findPeer(peerId))
        return;
    qCWarning(lcHostMessage) << "dropped peer" << peerId << ":" << reason;
    emit peerDropped(peerId, reason);
    removePeer(peerId);
}

void HostMessageServer::removePeer(quint64 peerId)
{
    const auto found = m_peers.find(peerId);
    if (found == m_peers.end())
        return;
    const std::unique_ptr<Peer> peer = std::move(found->second);
    m_peers.erase(found);
    // Disconnected first, so aborting does not call back into this object.
    peer->socket->disconnect(this);
    peer->frameTimer->disconnect(this);
    peer->frameTimer->stop();
    peer->socket->abort();
    peer->socket->deleteLater();
    emit peerDisconnected(peerId);
}

HostMessageServer::Peer *HostMessageServer::findPeer(quint64 peerId) const
{
    const auto found = m_peers.find(peerId);
    return found == m_peers.end() ? nullptr : found->second.get();
}
