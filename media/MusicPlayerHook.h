#pragma once

#include <cstdint>

// The hook on a desktop music player whose music accompanies the user's voice. Made and destroyed only
// through the two exports below.
class MusicPlayerHook
{
public:
    // Hooks the running player started from the program at playerPath (zero-terminated); its process id goes
    // to processId. False when no such player runs.
    virtual bool attach(const char16_t *playerPath, uint32_t *processId) = 0;
    // One music transfer the engine asks for; true while the hooked player still runs.
    virtual bool accompany(int a, int b) = 0;
    // Releases the player.
    virtual void detach() = 0;

protected:
    ~MusicPlayerHook() = default;
};

extern "C" {
MusicPlayerHook *CreateMusicPlayerHook();
// A null hook is ignored.
void DestroyMusicPlayerHook(MusicPlayerHook *hook);
}
