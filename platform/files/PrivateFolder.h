#pragma once

#include <QString>

// The folders the program makes for the user's own files (settings, remembered accounts, logs): each one it has to
// make is the owner's alone (0700), whatever the umask, since what they hold names the user's accounts and rooms
// and a folder others can write lets them plant links at the names of those files. Folders that exist already are
// left as they are.
class PrivateFolder
{
public:
    // Makes the folder and every missing folder above it; true when the folder exists afterwards.
    static bool make(const QString &path);
    // A file of such a folder that others must not read, such as a log that is appended to: made owner-only
    // (0600) when missing, and made so when it exists; a link at its name is not followed. Whether it is now a
    // file of the owner's alone.
    static bool makeFile(const QString &path);
};
