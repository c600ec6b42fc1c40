#pragma once

#include <QString>

#include <cstdint>

class ZelAudioClientApp;

// The push-to-talk choice the engine keeps for the user: the talk mode (0 automatic, 1 hold a key), the key
// code (low 16 bits the key's virtual-key code, high 16 bits a modifier's or 0) and the key's name to show.
struct StoredHotkey
{
    // A stored name longer than this is no key name.
    static constexpr int32_t kMaxNameBytes = 1024;

    int32_t mode = 0;
    uint32_t code = 0;
    // UTF-8 in the engine, as the talk-mode choice writes it.
    QString name;

    // The name to show: "F2" when none is stored.
    QString shownName() const;

    // Reads the choice from the engine; false without an engine, when the engine refuses, or when the name
    // it reports is longer than kMaxNameBytes (the choice is then left as it was).
    static bool read(ZelAudioClientApp *engine, StoredHotkey *stored);
};
