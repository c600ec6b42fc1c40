#pragma once

#include <cstdint>

// The eleven chat rules of a group (int32 each), as they stand at bytes 168 to 211 of its GroupRecord.
struct GroupChatRules
{
    uint8_t bytes[44];
};
static_assert(sizeof(GroupChatRules) == 44, "GroupChatRules is 44 bytes");
