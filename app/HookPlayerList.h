#pragma once

#include "app/HookPlayerEntry.h"
#include "app/PlayerPath.h"

#include <QString>

#include <string>
#include <vector>

// The music players the client can hook for accompaniment, read from "data/HookPlayer.json" of the
// application directory ({"player": [ {...}, ... ]}) and found installed through the registry. The list is
// read and the registry consulted once, on the first request or when a reload is asked; afterwards the
// cached result is handed out. A missing or unreadable file gives empty lists and is not retried without a
// reload. GUI thread only.
class HookPlayerList
{
public:
    // An empty path means the shipped file in the application directory.
    explicit HookPlayerList(const QString &filePath = QString());

    static QString DefaultFilePath();

    // players: the installed players by ascending id. names, when given: every listed player's name by
    // ascending id, installed or not; left as it was when the file could not be loaded. reload rebuilds the
    // lists first.
    void Get(std::vector<PlayerPath> &players, std::vector<std::u16string> *names, bool reload);

private:
    bool load();

    QString m_filePath;
    std::vector<PlayerPath> m_players;
    std::vector<std::u16string> m_names;
    bool m_needsLoading = true;
};

// The process-wide player list, read from the shipped file.
void GetHookPlayers(
    std::vector<PlayerPath> &players, std::vector<std::u16string> *names = nullptr, bool reload = false);
