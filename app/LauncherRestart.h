#pragma once

#include <QStringList>

#include <optional>

// What the client starts at exit: the launcher beside it, with the arguments the client was started with.
class LauncherRestart
{
public:
    // The launcher's arguments for the exit flags, or none when nothing is started: a change of user wins over
    // a refused start.
    static std::optional<QStringList> arguments(bool relogin, bool neverStartApp, const QStringList &saved);
};
