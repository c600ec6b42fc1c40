#pragma once

#include <cstddef>
#include <cstdint>

// Every notice the engine sends carries one block of this many bytes: the head, then the data.
constexpr int kNoticeBlockSize = 8200;
// The head's length field may claim more; no data byte lies past this bound.
constexpr int kNoticeDataMax = 8192;

// The 8-byte head in front of every notice's data.
struct DataHead
{
    uint16_t reserved; // not read by the client
    uint16_t length; // data bytes after the head
    int32_t result; // 0 = success, else a gate result code
};
static_assert(sizeof(DataHead) == 8, "DataHead is 8 bytes");
static_assert(offsetof(DataHead, length) == 2 && offsetof(DataHead, result) == 4, "DataHead layout");
static_assert(sizeof(DataHead) + kNoticeDataMax == kNoticeBlockSize, "head and data fill the block");
