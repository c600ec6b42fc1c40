#pragma once

#include <QString>

// The folder where this user's processes meet: lock files, wake-up pipes and shared blocks live here.
// It is "halvi" below $XDG_RUNTIME_DIR, or "halvi-<uid>" below the temporary folder when there is no usable
// runtime folder. It is kept at mode 0700 and must belong to the user, so no other user can reach what is
// inside.
class UserRuntimeFolder
{
public:
    // The folder, created when missing; empty when no private folder can be had.
    static QString path();

    // The full path of a file in the folder for an object name that may hold any characters; empty when
    // there is no folder. Letters, digits and "-" stay, every other byte of the UTF-8 name becomes "_" and
    // two hexadecimal digits, so two names never share a file.
    static QString filePath(const QString &objectName, const char *suffix);
};
