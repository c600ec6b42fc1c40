#pragma once

#include "engine/include/IAccompany.h"

#include <cstdint>

class MusicPlayerHook;

// The accompaniment source the engine is given while music from a player plays: it forwards each transfer to
// the player hook. It takes no lock: the hook is replaced only while the engine does not hold this object
// (the engine is given null first, and returns from that only after a transfer in progress). GUI thread,
// except accompany, which the engine calls on its own threads.
class AudioAccompany : public IAccompany
{
public:
    AudioAccompany() = default;
    // Leaves the hook alone: it is detached when the music stops.
    ~AudioAccompany() override = default;
    AudioAccompany(const AudioAccompany &) = delete;
    AudioAccompany &operator=(const AudioAccompany &) = delete;

    // -1 without a hook; otherwise 0 when the hook's transfer succeeded, -1 when it did not.
    int accompany(int a, int b) override;

    // Makes the hook when there is none, then attaches it to the player started from the program at path.
    bool attachPlayer(const char16_t *path, uint32_t *processId);
    // Detaches and destroys the hook when there is one.
    void detachPlayer();
    bool hasHook() const { return m_hook != nullptr; }

private:
    MusicPlayerHook *m_hook = nullptr;
};
