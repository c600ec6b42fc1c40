#include "HostMessageFrame.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>

QByteArray HostMessageFrame::encode(quint32 type, const QByteArray &payload)
{
    if (quint64(payload.size()) > kMaxPayload)
        return QByteArray();
    QByteArray frame(kHeaderSize, '\0');
    qToLittleEndian<quint32>(type, frame.data());
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    frame.append(payload);
    return frame;
}

QByteArray HostMessageFrame::encodeWindowId(quint64 windowId)
{
    QByteArray payload(8, '\0');
    qToLittleEndian<quint64>(windowId, payload.data());
    return encode(kWindowIdType, payload);
}

bool HostMessageFrame::decodeWindowId(const QByteArray &payload, quint64 *windowId)
{
    if (payload.size() != 8)
        return false;
    *windowId = qFromLittleEndian<quint64>(payload.constData());
    return true;
}

bool HostMessageFrame::writeAndWait(QLocalSocket *target, const QByteArray &frame, int timeoutMs)
{
    // The socket may go while the send waits.
    QPointer<QLocalSocket> socket = target;
    if (!socket || socket->state() != QLocalSocket::ConnectedState || socket->write(frame) != frame.size())
        return false;
    socket->flush();
    QElapsedTimer clock;
    clock.start();
    while (socket && socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !socket->waitForBytesWritten(int(left)))
            break;
    }
    return socket && socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() == 0;
}
