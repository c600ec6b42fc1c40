#pragma once

#include "media/MusicPlayerHook.h"
#include "platform/ProcessHandle.h"

#include <QString>

// The hook as this system offers it: it finds the player's running process of this user by its program file
// under /proc and follows that process until it ends. Taking the player's sound would mean running code
// inside another program, which this system does not do, so no music is carried: a transfer only reports
// whether the player still runs.
class ProcessMusicHook final : public MusicPlayerHook
{
public:
    ProcessMusicHook() = default;
    ~ProcessMusicHook() = default;

    bool attach(const char16_t *playerPath, uint32_t *processId) override;
    bool accompany(int a, int b) override;
    void detach() override;

    // A running process of this user whose program is the file at canonicalPath; 0 when there is none.
    static int64_t findProcess(const QString &canonicalPath);

private:
    ProcessHandle m_player;
};
