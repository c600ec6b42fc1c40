#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <cstdint>

// The message types of the client-host protocol. Types the client sends to the host program start with IPS_,
// types the host sends to the client with IPM_. Types 1, 3 and 12 have no name.
enum HostMessageType : uint32_t {
    IPS_EXIT_FULSCN = 2,
    IPS_INIT = 4,
    IPS_CLIENTWIND_CHANGED = 5,
    IPS_CLOSEFLASH_WINDOW = 6,
    IPS_FLAHS_GIFT_INFO = 7,
    IPS_ENTER_FULSCN = 8,
    IPS_SHOW_MINIMUM = 9,
    IPS_VISIBLE_STATE = 10,
    IPS_SHOW_STATE = 11,
    IPS_APP_STATE = 13,

    IPM_SEND_HWND = 1002,
    IPM_VIDEO_CONNECTED = 1003,
    IPM_FULLSCREEN = 1004,
    IPM_NET_SPEED_TEST = 1005,
    IPM_HWND_CHANGED = 1006,
    IPM_HEART_BEAT = 1007,
};

// Every payload is a QDataStream byte string of this version (big-endian), on both sides.
constexpr int kHostMessageStreamVersion = QDataStream::Qt_5_2;

// One encoder and one decoder per payload, used by both programs. A decoder succeeds only when the payload is at
// most kMaxPayload bytes, every field reads completely and no byte is left over; on failure its output is left
// as it was, so a message that does not decode never acts on partial values.
namespace HostMessage {

// No message of the protocol comes near this; a longer one is not a message of ours.
constexpr int kMaxPayload = 4096;
// The cookie field of the connection record holds at most this many bytes.
constexpr int kMaxCookie = 512;
// A gate address is "host:port" in ASCII and fits a 64-byte field with its terminating NUL.
constexpr int kMaxGateAddress = 63;

// The literals the protocol carries.
constexpr const char kQuit[] = "quit";
constexpr const char kShowNormalize[] = "show normalize";
constexpr const char kShowMinimum[] = "show minimum";
constexpr const char kVideoConnected[] = "connectToVideoChannelSuccess";
constexpr const char kHeartBeat[] = "Heart beat!I`m alive!";
constexpr const char kNetSpeedTest[] = "IPM_NET_SPEED_TEST";

// IPM_SEND_HWND and IPM_HWND_CHANGED: the Flash window's id, then the message window's.
struct WindowIds
{
    qint64 flashWindow = 0;
    qint64 messageWindow = 0;
};

// IPM_HEART_BEAT: the host's start number and its message window; the literal follows.
struct HeartBeat
{
    qint32 startNumber = 0;
    qint64 messageWindow = 0;
};

// IPS_INIT: what the host hands its movie to connect.
struct Init
{
    QString gate1;
    QString gate2;
    qint64 cookieVersion = 0;
    QByteArray cookie;
    QString accountName;
    QString groupName;
};

namespace detail {

template <typename Write> QByteArray encode(Write write)
{
    QByteArray payload;
    QBuffer buffer(&payload);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(kHostMessageStreamVersion);
    write(stream);
    return payload;
}

// Reads the payload with read(stream) and succeeds only when everything was read and nothing is left.
template <typename Read> bool decode(const QByteArray &payload, Read read)
{
    if (payload.size() > kMaxPayload)
        return false;
    QByteArray copy = payload;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(kHostMessageStreamVersion);
    if (!read(stream))
        return false;
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

// A literal (const char*) travels as its length with the NUL, then its bytes with the NUL.
inline bool readLiteral(QDataStream &stream, QByteArray *text)
{
    QByteArray bytes;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok || bytes.isEmpty() || !bytes.endsWith('\0'))
        return false;
    bytes.chop(1);
    if (bytes.contains('\0'))
        return false;
    *text = bytes;
    return true;
}

} // namespace detail

// A literal: IPS_CLOSEFLASH_WINDOW "quit", IPS_EXIT_FULSCN, IPS_SHOW_MINIMUM, IPM_VIDEO_CONNECTED.
inline QByteArray encodeLiteral(const char *text)
{
    return detail::encode([&](QDataStream &s) { s << text; });
}
inline bool decodeLiteral(const QByteArray &payload, QByteArray *text)
{
    QByteArray read;
    if (!detail::decode(payload, [&](QDataStream &s) { return detail::readLiteral(s, &read); }))
        return false;
    *text = read;
    return true;
}

// One bool: IPM_FULLSCREEN, IPS_VISIBLE_STATE, IPS_SHOW_STATE.
inline QByteArray encodeBool(bool value)
{
    return detail::encode([&](QDataStream &s) { s << value; });
}
inline bool decodeBool(const QByteArray &payload, bool *value)
{
    // Only 0 and 1 are bools on the wire.
    quint8 byte = 0;
    if (!detail::decode(payload, [&](QDataStream &s) { return (s >> byte, byte <= 1); }))
        return false;
    *value = byte == 1;
    return true;
}

// One text: IPM_NET_SPEED_TEST, IPS_FLAHS_GIFT_INFO.
inline QByteArray encodeText(const QString &text)
{
    return detail::encode([&](QDataStream &s) { s << text; });
}
inline bool decodeText(const QByteArray &payload, QString *text)
{
    QString read;
    if (!detail::decode(payload, [&](QDataStream &s) { return (s >> read, true); }))
        return false;
    *text = read;
    return true;
}

// One qint32: IPS_APP_STATE.
inline QByteArray encodeInt32(qint32 value)
{
    return detail::encode([&](QDataStream &s) { s << value; });
}
inline bool decodeInt32(const QByteArray &payload, qint32 *value)
{
    qint32 read = 0;
    if (!detail::decode(payload, [&](QDataStream &s) { return (s >> read, true); }))
        return false;
    *value = read;
    return true;
}

// One window id: IPS_CLIENTWIND_CHANGED.
inline QByteArray encodeWindowId(qint64 windowId)
{
    return detail::encode([&](QDataStream &s) { s << windowId; });
}
inline bool decodeWindowId(const QByteArray &payload, qint64 *windowId)
{
    qint64 read = 0;
    if (!detail::decode(payload, [&](QDataStream &s) { return (s >> read, true); }))
        return false;
    *windowId = read;
    return true;
}

inline QByteArray encodeWindowIds(const WindowIds &ids)
{
    return detail::encode([&](QDataStream &s) { s << ids.flashWindow << ids.messageWindow; });
}
inline bool decodeWindowIds(const QByteArray &payload, WindowIds *ids)
{
    WindowIds read;
    if (!detail::decode(payload, [&](QDataStream &s) { return (s >> read.flashWindow >> read.messageWindow, true); }))
        return false;
    *ids = read;
    return true;
}

inline QByteArray encodeHeartBeat(const HeartBeat &beat)
{
    return detail::encode([&](QDataStream &s) { s << beat.startNumber << beat.messageWindow << kHeartBeat; });
}
inline bool decodeHeartBeat(const QByteArray &payload, HeartBeat *beat)
{
    HeartBeat read;
    QByteArray literal;
    const bool ok = detail::decode(payload, [&](QDataStream &s) {
        s >> read.startNumber >> read.messageWindow;
        return detail::readLiteral(s, &literal);
    });
    if (!ok)
        return false;
    *beat = read;
    return true;
}

namespace detail {

inline bool isGateAddress(const QString &text)
{
    if (text.size() > kMaxGateAddress)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace detail

// Empty when the fields cannot go out as one: a cookie above kMaxCookie or a gate address that is not short
// ASCII.
inline QByteArray encodeInit(const Init &init)
{
    if (init.cookie.size() > kMaxCookie || !detail::isGateAddress(init.gate1) || !detail::isGateAddress(init.gate2))
        return QByteArray();
    return detail::encode([&](QDataStream &s) {
        s << init.gate1 << init.gate2 << init.cookieVersion << qint32(init.cookie.size());
        s.writeRawData(init.cookie.constData(), init.cookie.size());
        s << init.accountName << init.groupName;
    });
}
inline bool decodeInit(const QByteArray &payload, Init *init)
{
    Init read;
    const bool ok = detail::decode(payload, [&](QDataStream &s) {
        qint32 cookieLength = 0;
        s >> read.gate1 >> read.gate2 >> read.cookieVersion >> cookieLength;
        if (s.status() != QDataStream::Ok || cookieLength < 0 || cookieLength > kMaxCookie)
            return false;
        read.cookie.resize(cookieLength);
        if (s.readRawData(read.cookie.data(), cookieLength) != cookieLength)
            return false;
        s >> read.accountName >> read.groupName;
        return detail::isGateAddress(read.gate1) && detail::isGateAddress(read.gate2);
    });
    if (!ok)
        return false;
    *init = read;
    return true;
}

} // namespace HostMessage
