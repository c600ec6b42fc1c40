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
    // The same file opened to append to it: the descriptor (close-on-exec), or -1 when the name is a link or
    // anything but a regular file of the user's own.
    static int openFile(const QString &path);
    // Whether the folder is fit for such files: a real folder, not a link, of the user's own, that others can
    // neither write into nor take away, since the folder holding it is closed to them or lets each remove only his
    // own entries. Only then can no one else put a link at the name of a file in it between two calls.
    static bool isOwnersAlone(const QString &path);
};
