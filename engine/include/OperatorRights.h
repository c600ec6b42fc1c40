#pragma once

#include <cstdint>

// Who may change a room's or a group's settings, by the operator's identity in the room. The engine checks
// every such change by these rules, and the client offers a setting only where they allow it, so that a menu
// never opens a dialog whose every save the engine would refuse.
namespace OperatorRights {

// The identity of a group manager; a room manager and the ranks above him are higher.
constexpr uint32_t kGroupManager = 4;

// A room's settings: a room manager or above.
constexpr bool mayChangeZone(uint32_t identity)
{
    return identity > kGroupManager;
}

// A group's settings: a room manager in any group of his room; a group manager only in the group he is in.
constexpr bool mayChangeGroup(uint32_t identity, uint64_t groupId, uint64_t currentGroupId)
{
    return mayChangeZone(identity) || (identity == kGroupManager && groupId != 0 && groupId == currentGroupId);
}

} // namespace OperatorRights
