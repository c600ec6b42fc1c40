#pragma once

#include <cstdint>

// The server addresses handed to the client engine before it starts: nine zero-terminated UTF-16 fields of
// 256 units each, one after another. Fields are read and written at their byte offsets through the bounded
// reader and writer; the client zero-fills the block before it fills the fields.
struct ServerAddressBlock
{
    // The fields in the order of the block.
    enum Field {
        kInternalAddress,
        kOutsideAddress,
        kUpdatePicAddress,
        kLogoutUrl,
        kDownloadPicAddress,
        kPlatformServerAddress,
        kPlatformLoginAddress,
        kInternalUpdatePicAddress,
        kUpdateOutsideAddress,
        kFieldCount
    };
    static constexpr int kFieldUnits = 256; // the terminating NUL counted
    static constexpr int kFieldBytes = 2 * kFieldUnits;
    static constexpr int kSize = kFieldCount * kFieldBytes;

    static constexpr int fieldOffset(Field field) { return int(field) * kFieldBytes; }

    uint8_t bytes[kSize];
};
static_assert(sizeof(ServerAddressBlock) == 4608, "ServerAddressBlock is 4608 bytes");
