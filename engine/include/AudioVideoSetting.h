#pragma once

#include <cstdint>
#include <string>

// The audio and video settings exchanged with the engine. The three device names are library strings, so
// the record's size is this platform's; the integer fields keep their order and meaning.
struct AudioVideoSetting
{
    int32_t micoVolume = 0;
    int32_t speakVolume = 0;
    int32_t reserved[4] = { 0, 0, 0, 0 };
    int32_t flagA = 1;
    int32_t flagB = 1;
    std::string micName; // UTF-8
    std::string speakerName; // UTF-8
    std::string videoName; // UTF-8
};
