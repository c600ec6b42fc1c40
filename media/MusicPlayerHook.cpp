// The two exports through which the client makes and destroys its hook.
#include "media/MusicPlayerHook.h"

#include "media/ProcessMusicHook.h"

MusicPlayerHook *CreateMusicPlayerHook()
{
    return new ProcessMusicHook;
}

void DestroyMusicPlayerHook(MusicPlayerHook *hook)
{
    delete static_cast<ProcessMusicHook *>(hook);
}
