#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the client starts at exit: the launcher beside it, with the arguments the client was started with. Where no
// launcher is installed, only a change of user starts something: the client itself, so that the user who asked for
// it gets the login window for the new account.
class LauncherRestart
{
public:
    // The launcher's arguments for the exit flags, or none when nothing is started: a change of user wins over
    // a refused start.
    static std::optional<QStringList> arguments(bool relogin, bool neverStartApp, const QStringList &saved);

    // The client's own arguments after a change of user: the saved ones without an earlier restart's, so that
    // they do not pile up, then the restart-switch-user ones.
    static QStringList clientArguments(const QStringList &saved);

    // Starts, detached and without a shell, what the exit flags ask for and logs what happened: the launcher
    // at launcherPath when it exists; otherwise, after a change of user only, the client at clientPath. A missing
    // launcher is said once, as a fact of this installation, not as a failure.
    static void run(bool relogin, bool neverStartApp, const QStringList &saved, const QString &launcherPath,
        const QString &clientPath);
};
