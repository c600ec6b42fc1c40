#pragma once

#include <cstdint>

// One chat message as it travels between the client and the engine: a fixed part of 1,196 bytes, followed by
// extralen opaque bytes. Fields are read and written at their byte offsets (little-endian) through the
// bounded reader and writer; a record the client sends starts zero-filled.
struct ChatMsgInfoEx
{
    uint8_t bytes[1196];

    static constexpr int kSendUserNameOffset = 0; // UTF-16, kNameUnits units with the NUL
    static constexpr int kSendUserIdOffset = 32; // uint64
    static constexpr int kRecvUserNameOffset = 40; // UTF-16, kNameUnits units with the NUL
    static constexpr int kRecvUserIdOffset = 72; // uint64: 0 for the whole group
    static constexpr int kMsgKindOffset = 80; // int32: 0 or 1 a message, 2 a system tip
    static constexpr int kFontSizeOffset = 84; // int32
    static constexpr int kFontNameOffset = 88; // UTF-16, kFontNameUnits units with the NUL
    static constexpr int kFontColorOffset = 136; // uint32 0x00BBGGRR
    static constexpr int kFontStyleOffset = 140; // int32: bit 0 bold, bit 1 italic, bit 2 underline
    static constexpr int kSendTimeOffset = 144; // uint32 tick count in milliseconds
    static constexpr int kMsgTypeOffset = 148; // int32: 1 when the body holds a group jump link
    static constexpr int kContentOffset = 152; // UTF-16, kContentUnits units with the NUL
    static constexpr int kZoneOffset = 1176; // uint32
    static constexpr int kGroupOffset = 1180; // uint64
    static constexpr int kReservedOffset = 1188; // uint32
    static constexpr int kExtraLengthOffset = 1192; // uint32

    static constexpr int kNameUnits = 16;
    static constexpr int kFontNameUnits = 24;
    static constexpr int kContentUnits = 512;
    // Characters a text field holds before its terminating NUL.
    static constexpr int kNameMaxChars = kNameUnits - 1;
    static constexpr int kFontNameMaxChars = kFontNameUnits - 1;
    static constexpr int kContentMaxChars = kContentUnits - 1;

    static constexpr int kMsgKindTip = 2;
};
static_assert(sizeof(ChatMsgInfoEx) == 1196, "ChatMsgInfoEx's fixed part is 1196 bytes");
static_assert(ChatMsgInfoEx::kContentOffset + 2 * ChatMsgInfoEx::kContentUnits == ChatMsgInfoEx::kZoneOffset,
    "the body ends where the zone starts");
static_assert(ChatMsgInfoEx::kExtraLengthOffset + 4 == int(sizeof(ChatMsgInfoEx)), "extralen ends the fixed part");
