#pragma once

#include "engine/include/UserRecord.h"

#include <cstdint>

class ZelAudioClientApp;

// The signed-in user's own record as the engine keeps it, read the one way every part of the client reads it.
class OwnUser
{
public:
    // The engine's record of the own user, zeroed before the engine fills it; `filled` says whether the engine
    // gave it (false without an engine).
    static UserRecord read(ZelAudioClientApp *engine, bool *filled = nullptr);
    // The own user's id from that record; 0 when the engine gave none.
    static uint64_t id(ZelAudioClientApp *engine);

private:
    OwnUser() = delete;
};
