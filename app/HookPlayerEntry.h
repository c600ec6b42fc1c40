#pragma once

#include "platform/RegistryFile.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

// One music player as the player list names it: where the registry records its installation and how its
// program path is made from that record.
struct HookPlayerEntry
{
    // The registry values read here are text of at most this many UTF-16 units; a longer one is not taken.
    static constexpr int kMaxValueLength = 127;

    std::u16string name;
    // None when the player names no root; such a player is listed but never found installed.
    std::optional<RegistryFile::Root> root;
    std::u16string install; // key path below the root
    std::u16string key; // value name in that key; empty reads the key's default value
    std::u16string ext; // appended to the value's text; empty when the value is the full path
    uint8_t id = 255;

    // Builds the entry from one player object. Member names match without regard to case, members of other
    // names are ignored, a text member holding another kind of value becomes empty, and the last of two
    // members of the same name holds.
    static HookPlayerEntry FromJson(const rapidjson::Value &object);

    // The player's program path, or none when the root, the key or the value is missing or the value is too
    // long.
    std::optional<std::u16string> ResolvePath(const RegistryFile &registry) const;
};
