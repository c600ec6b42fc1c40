/*
 * Creates the player hook at the first attach and passes transfers to it until detaching destroys
 * it.
 */
#include "app/AudioAccompany.h"

#include "media/MusicPlayerHook.h"

int AudioAccompany::accompany(int a, int b)
{
    if (!m_hook)
        return -1;
    return m_hook->accompany(a, b) ? 0 : -1;
}

bool AudioAccompany::attachPlayer(const char16_t *path, uint32_t *processId)
{
    if (!m_hook)
        m_hook = CreateMusicPlayerHook();
    // A failed attach keeps the hook, so hasHook stays true until detachPlayer.
    return m_hook && m_hook->attach(path, processId);
}

void AudioAccompany::detachPlayer()
{
    if (!m_hook)
        return;
    m_hook->detach();
    DestroyMusicPlayerHook(m_hook);
    m_hook = nullptr;
}
