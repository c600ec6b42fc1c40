#pragma once

#include "zelui/edBase.h"

#include <cstdint>
#include <memory>

// A new copy of the NUL-terminated text; null for null.
std::unique_ptr<char16_t[]> dupWideText(const char16_t *text);

// Stores four 16-bit values in order, little-endian, from the record position on (8 bytes).
void fillShort4(void *record, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);
// The same at a byte offset of an element; false, and nothing written, when the 8 bytes would leave it.
bool fillShort4(edBase &element, int offset, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);
