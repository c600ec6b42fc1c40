#pragma once

#include <QString>

// Plays a short sound file (WAV) without waiting for it: the call returns at once and the sound plays on.
class SoundPlayer
{
public:
    // Starts the file; false, and nothing plays, when the file does not exist or there is no audio output.
    // GUI thread (the sound lives in the application's event loop until it ends).
    static bool playAsync(const QString &path);
    // Stops every sound that playAsync started and that still plays. GUI thread.
    static void stopAll();
};
