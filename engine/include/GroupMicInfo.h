#pragma once

#include "engine/include/MicModeInfo.h"

#include <cstddef>
#include <cstdint>

// The current group's mic record: the client reads only the mic settings at its end.
struct GroupMicInfo
{
    uint8_t unread[56];
    MicModeInfo modeInfo;

    static constexpr int kModeInfoOffset = 56;
};
static_assert(sizeof(GroupMicInfo) == 96, "GroupMicInfo is 96 bytes");
static_assert(offsetof(GroupMicInfo, modeInfo) == GroupMicInfo::kModeInfoOffset, "the mic settings start at 56");
