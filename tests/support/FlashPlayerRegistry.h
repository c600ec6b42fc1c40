#pragma once

#include <QString>

namespace halvi::test {

// Registers an installed Flash player of the version in the registry file (the current user's when the path
// is empty), the way the client's start-up check looks for it: the player's file, which must exist, and its
// version. False when the file could not be written.
bool registerFlashPlayer(const QString &playerFile, const QString &version, const QString &registryPath = QString());

// Registers a Flash player new enough for the live-video host program (the running test program stands for the
// player's file) and has the client's configuration read it again, so live-video groups use the host program.
bool useHostVideo();

} // namespace halvi::test
