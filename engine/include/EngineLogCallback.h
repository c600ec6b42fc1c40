#pragma once

#include <cstdint>

// The log function the client hands the engine objects: a level the client ignores, a printf-style
// wide format and its arguments. True when the format was accepted. Called on any engine thread.
using EngineLogCallback = bool (*)(uint32_t level, const char16_t *format, ...);
