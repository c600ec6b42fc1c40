#pragma once

// Room-user records for the broadcast suites, filled at the engine's byte offsets.

#include "engine/include/UserRoomInfo.h"

#include <QString>
#include <QtEndian>

#include <cstring>

namespace broadcasttest {

inline UserRoomInfo roomUser(uint64_t userId, const QString &name, uint32_t identity = 0, uint32_t gender = 1)
{
    UserRoomInfo record;
    std::memset(&record, 0, sizeof record);
    qToLittleEndian<quint64>(userId, record.bytes + 80);
    for (int i = 0; i < name.size() && i < 31; ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), record.bytes + 88 + 2 * i);
    qToLittleEndian<quint32>(identity, record.bytes + 408);
    qToLittleEndian<quint32>(gender, record.bytes + 424);
    return record;
}

} // namespace broadcasttest
