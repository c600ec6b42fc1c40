#include "HostMessageClient.h"

#include <QLocalSocket>
#include <QPointer>

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

} // namespace

HostMessageClient::HostMessageClient(QObject *parent)
    : QObject(parent)
{ }

HostMessageClient::~HostMessageClient()
{
    blockSignals(true);
    disconnectFromServer();
}

bool HostMessageClient::connectToServer(const QString &fullServerName, int timeoutMs)
{
    disconnectFromServer();
    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &HostMessageClient::readFrames);
    const quint64 connection = ++m_connection;
    connect(m_socket, &QLocalSocket::disconnected, this, [this, connection] { endConnection(connection); });
    m_socket->connectToServer(fullServerName);
    if (!m_socket->waitForConnected(timeoutMs)) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        return false;
    }
    if (m_windowId != 0 && !writeFrame(HostMessageFrame::encodeWindowId(m_windowId)))
        return false;
    return isConnected();
}

void HostMessageClient::disconnectFromServer()
{
    if (!m_socket)
        return;
    QLocalSocket *socket = m_socket;
    m_socket = nullptr;
    m_reader.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit disconnected();
}

bool HostMessageClient::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool HostMessageClient::setWindowId(quint64 windowId)
{
    m_windowId = windowId;
    return !isConnected() || writeFrame(HostMessageFrame::encodeWindowId(windowId));
}

bool HostMessageClient::sendMessage(quint32 type, const QByteArray &payload)
{
    if (type == HostMessageFrame::kWindowIdType)
        return false;
    const QByteArray frame = HostMessageFrame::encode(type, payload);
    return !frame.isEmpty() && writeFrame(frame);
}

bool HostMessageClient::writeFrame(const QByteArray &frame)
{
    if (!isConnected())
        return false;
    QPointer<QLocalSocket> socket = m_socket;
    ++m_sendDepth;
    const bool sent = HostMessageFrame::writeAndWait(socket, frame, kSendTimeoutMs);
    --m_sendDepth;
    return sent && socket == m_socket;
}

void HostMessageClient::readFrames()
{
    // While a send waits the socket may announce data; it is read once the send is over.
    if (m_sendDepth > 0) {
        QMetaObject::invokeMethod(this, &HostMessageClient::readFrames, Qt::QueuedConnection);
        return;
    }
    for (;;) {
        if (!m_socket)
            return;
        QLocalSocket *socket = m_socket;
        HostMessageFrame frame;
        const HostMessageFrameReader::Result result = m_reader.next(&frame);
        if (result == HostMessageFrameReader::Result::Oversized) {
            disconnectFromServer();
            return;
        }
        if (result == HostMessageFrameReader::Result::Frame) {
            if (frame.type == HostMessageFrame::kWindowIdType) {
                disconnectFromServer();
                return;
            }
            emit messageReceived(frame.type, frame.payload);
            // A slot may have closed or replaced the connection.
            if (m_socket != socket)
                return;
            continue;
        }
        const qint64 available = socket->bytesAvailable();
        if (available <= 0)
            return;
        m_reader.append(socket->read(qMin(available, kReadChunk)));
    }
}

void HostMessageClient::endConnection(quint64 connection)
{
    if (m_sendDepth > 0) {
        QMetaObject::invokeMethod(
            this, [this, connection] { endConnection(connection); }, Qt::QueuedConnection);
        return;
    }
    // A later connection is not ended by the end of an earlier one.
    if (!m_socket || connection != m_connection)
        return;
    // Messages that arrived before the end are still delivered.
    readFrames();
    if (m_socket && connection == m_connection)
        disconnectFromServer();
}
