#pragma once

// Notices the simulated engine never sends by itself (operators' moves, zone updates, default messages), built the one way the room reads them, for suites to inject.

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/sim/SimNotice.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>

namespace halvi::test {

// C_DIVERT_NOTIFY: the user is moved to the group by the operator; an empty password for an open group.
inline zelsim::SimNotice divertNotice(
    uint64_t groupId, uint64_t operatorId, const QByteArray &password, int32_t result = 0)
{
    using N = DivertNotice;
    zelsim::SimNotice notice(C_DIVERT_NOTIFY, result);
    ByteWriter data = notice.data();
    data.u64(N::kGroupIdOffset, groupId);
    data.u64(N::kOperatorIdOffset, operatorId);
    data.text8(N::kPasswordOffset, password, N::kPasswordBytes);
    data.reach(N::kMinLength);
    return notice;
}

// UPDATE_ZONE_INFO_NOTIFY: the zone's information changed; value is what the engine reports with it.
inline zelsim::SimNotice updateZoneInfoNotice(uint32_t value, int32_t result = 0)
{
    zelsim::SimNotice notice(UPDATE_ZONE_INFO_NOTIFY, result);
    ByteWriter data = notice.data();
    data.u32(UpdateZoneInfoNotice::kValueOffset, value);
    data.reach(UpdateZoneInfoNotice::kMinLength);
    return notice;
}

// C_DEFAULT_MSG_NOTIFY: the UTF-8 text, with a length of its own when claimedLength is given.
inline zelsim::SimNotice defaultMsgNotice(const QByteArray &text, int64_t claimedLength = -1, int32_t result = 0)
{
    using N = DefaultMsgNotice;
    zelsim::SimNotice notice(C_DEFAULT_MSG_NOTIFY, result);
    ByteWriter data = notice.data();
    data.u32(N::kLengthOffset, uint32_t(claimedLength < 0 ? text.size() : claimedLength));
    data.text8(N::kTextOffset, text, N::kTextBytes);
    data.reach(N::kMinLength);
    return notice;
}

} // namespace halvi::test
