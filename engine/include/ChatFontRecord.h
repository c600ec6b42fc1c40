#pragma once

#include <cstddef>
#include <cstdint>

// The user's chat font as the engine keeps it, laid out like the platform's logical-font record.
struct ChatFontRecord
{
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char16_t faceName[32]; // zero-terminated
};
static_assert(sizeof(ChatFontRecord) == 92, "ChatFontRecord is 92 bytes");
static_assert(offsetof(ChatFontRecord, faceName) == 28, "ChatFontRecord layout");
