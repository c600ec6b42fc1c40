#pragma once

// The client's end of the host channel inside a test: a local server in a temporary folder that takes one host,
// records every message the host sends and the window id it announces, and sends the client's messages.

#include "platform/HostMessageFrame.h"
#include "platform/HostMessageFrameReader.h"

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPair>
#include <QTemporaryDir>

class HostTestChannel
{
public:
    using Message = QPair<quint32, QByteArray>;

    HostTestChannel()
    {
        m_server.listen(m_dir.path() + QStringLiteral("/channel"));
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                QObject::connect(socket, &QLocalSocket::readyRead, [this] { read(); });
            }
        });
    }

    QString name() const { return m_server.fullServerName(); }
    bool hasHost() const { return m_socket && m_socket->state() == QLocalSocket::ConnectedState; }

    // Messages the host sent, oldest first; the channel's own window-id frames are not among them.
    const QList<Message> &messages() const { return m_messages; }
    QList<QByteArray> payloadsOf(quint32 type) const
    {
        QList<QByteArray> found;
        for (const Message &message : m_messages) {
            if (message.first == type)
                found.append(message.second);
        }
        return found;
    }
    void clear() { m_messages.clear(); }
    quint64 announcedWindowId() const { return m_windowId; }

    bool send(quint32 type, const QByteArray &payload)
    {
        if (!hasHost())
            return false;
        const QByteArray frame = HostMessageFrame::encode(type, payload);
        return HostMessageFrame::writeAndWait(m_socket, frame, 3000);
    }
    void dropHost()
    {
        if (m_socket)
            m_socket->abort();
    }

private:
    void read()
    {
        m_reader.append(m_socket->readAll());
        HostMessageFrame frame;
        while (m_reader.next(&frame) == HostMessageFrameReader::Result::Frame) {
            if (frame.type == HostMessageFrame::kWindowIdType)
                HostMessageFrame::decodeWindowId(frame.payload, &m_windowId);
            else
                m_messages.append({ frame.type, frame.payload });
        }
    }

    QTemporaryDir m_dir;
    QLocalServer m_server;
    QLocalSocket *m_socket = nullptr;
    HostMessageFrameReader m_reader;
    QList<Message> m_messages;
    quint64 m_windowId = 0;
};
