#include "shell/mainwindow/GateLoginRecordBuilder.h"

#include "engine/include/NoticeReader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

GateLoginRecord GateLoginRecordBuilder::build(const UserRecord &user, uint64_t gateSession, uint32_t platformVersion)
{
    using U = UserRecord;
    using G = GateLoginRecord;
    static_assert(U::kGateHostBytes <= G::kGateHostBytes, "a user record's host fits the gate record's field");
    static_assert(U::kCookieMax == G::kCookieMax, "the cookie is copied whole");

    GateLoginRecord record;
    std::memset(&record, 0, sizeof record);
    const NoticeReader in(&user, int(sizeof user));
    uint8_t *out = record.bytes;
    // A host text ends at its zero or at the end of its 16-byte field: a host that fills the field must not
    // pull in the bytes of the next one.
    const QByteArray host1 = in.text8(U::kGateHost1Offset, U::kGateHostBytes);
    const QByteArray host2 = in.text8(U::kGateHost2Offset, U::kGateHostBytes);
    std::memcpy(out + G::kGateHost1Offset, host1.constData(), size_t(host1.size()));
    std::memcpy(out + G::kGateHost2Offset, host2.constData(), size_t(host2.size()));
    qToLittleEndian<quint16>(in.value<uint16_t>(U::kGatePort1Offset), out + G::kGatePort1Offset);
    qToLittleEndian<quint16>(in.value<uint16_t>(U::kGatePort2Offset), out + G::kGatePort2Offset);
    qToLittleEndian<quint64>(in.value<uint64_t>(U::kUserIdOffset), out + G::kUserIdOffset);
    qToLittleEndian<quint64>(gateSession, out + G::kGateSessionOffset);
    qToLittleEndian<quint32>(platformVersion, out + G::kPlatformVersionOffset);
    qToLittleEndian<quint64>(in.value<uint64_t>(U::kCookieVersionOffset), out + G::kCookieVersionOffset);
    // A length past the 512 cookie bytes would make the engine read beyond the record; clamp it.
    const uint32_t cookieLength
        = std::min<uint32_t>(in.value<uint32_t>(U::kCookieLengthOffset), uint32_t(U::kCookieMax));
    qToLittleEndian<quint32>(cookieLength, out + G::kCookieLengthOffset);
    std::memcpy(out + G::kCookieOffset, user.bytes + U::kCookieOffset, size_t(U::kCookieMax));
    return record;
}
