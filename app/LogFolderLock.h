#pragma once

#include <QString>

// A running client's hold on its log folder: a lock on the folder itself, which goes with the process (its
// descriptor is not handed to the programs it starts) or when the descriptor is closed. No other client writes into
// a folder that one holds, and the clean-up of old folders passes over it.
class LogFolderLock
{
public:
    // Takes the hold on the folder: the descriptor that keeps it, or -1 when it cannot be taken, with *another set
    // when that is because a running client holds it.
    static int take(const QString &folder, bool *another = nullptr);
};
