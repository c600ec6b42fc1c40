#pragma once

#include <cstdint>
#include <string>

// One installed music player as callers get it: its display name, the full path of its program and its id.
struct PlayerPath
{
    std::u16string name;
    std::u16string path;
    uint8_t id = 255;
};
