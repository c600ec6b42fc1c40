/*
 * Copies NUL-terminated UTF-16 text into a buffer the caller owns, and writes four 16-bit values
 * as bytes to a raw address or to a bounds-checked place in an element.
 */
#include "framework/ElementHelpers.h"

#include <algorithm>

std::unique_ptr<char16_t[]> dupWideText(const char16_t *text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length] != u'\0')
        ++length;
    std::unique_ptr<char16_t[]> copy(new char16_t[length + 1]);
    std::copy(text, text + length + 1, copy.get());
    return copy;
}

void fillShort4(void *record, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
{
    if (!record)
        return;
    auto *out = static_cast<std::uint8_t *>(record);
    const std::uint16_t values[4] = { a, b, c, d };
    for (int i = 0; i < 4; ++i) {
        // Writing single bytes makes the result independent of alignment and host byte order:
        // 0x1234 is stored as 34 12.
        out[2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
    }
}

bool fillShort4(edBase &element, int offset, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
{
    // The last offset accepted is kSize - 8.
    if (offset < 0 || offset > edBase::kSize - 8)
        return false;
    fillShort4(element.bytes() + offset, a, b, c, d);
    return true;
}
