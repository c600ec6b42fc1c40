#pragma once

#include <QByteArray>
#include <QtGlobal>

class QLocalSocket;

// One message on the channel between the client and its live-video host program: a 32-bit type, a 32-bit
// payload length and the payload bytes, both numbers unsigned and little-endian.
struct HostMessageFrame
{
    static constexpr int kHeaderSize = 8;
    // The protocol's messages are a few hundred bytes; a peer that announces more than this is broken and is
    // cut off rather than buffered.
    static constexpr quint32 kMaxPayload = 1024 * 1024;
    // The channel keeps this type for itself: the sender announces the window id it answers to (8 bytes,
    // little-endian). It is never handed on as a message, and callers cannot send it.
    static constexpr quint32 kWindowIdType = 0xFFFFFFFFu;

    quint32 type = 0;
    QByteArray payload;

    // The frame's bytes; empty when the payload is larger than kMaxPayload.
    static QByteArray encode(quint32 type, const QByteArray &payload);
    static QByteArray encodeWindowId(quint64 windowId);
    // False when the payload is not exactly one window id.
    static bool decodeWindowId(const QByteArray &payload, quint64 *windowId);
    // Writes the frame and waits until it has left the socket, at most timeoutMs. True when every byte left
    // while the socket stayed connected.
    static bool writeAndWait(QLocalSocket *socket, const QByteArray &frame, int timeoutMs);
};
