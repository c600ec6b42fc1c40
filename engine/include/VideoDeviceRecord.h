#pragma once

#include <cstddef>
#include <cstdint>

// One video capture device of the engine's list; the list position is the device index.
struct VideoDeviceRecord
{
    uint32_t id;
    char name[256]; // UTF-8, zero-terminated
};
static_assert(offsetof(VideoDeviceRecord, name) == 4, "the device name starts at byte 4");
