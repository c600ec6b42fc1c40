#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the client asks of the desktop: open a web address in the user's browser, start another program, find
// the per-user data folder and delete a folder tree.
class DesktopShell
{
public:
    // True for a valid http or https address with a host; every other scheme (file, javascript, custom
    // protocols, relative references) is refused, since the text may come from a page or another user.
    static bool isWebUrl(const QUrl &url);
    // Opens a web address in the desktop's browser; false, without doing anything, when isWebUrl refuses it, and
    // false when the desktop has no browser to open it. What the desktop logs meanwhile names the address only as
    // loggableUrl gives it.
    static bool openUrl(const QUrl &url);
    // The address as it may be written to a log: without user name, password, query and fragment, which may carry
    // a sign-in ticket.
    static QString loggableUrl(const QUrl &url);

    // Starts the program with exactly these arguments, detached from this process and never through a shell,
    // so blanks, quotes and shell characters in an argument reach the program unchanged. False when the
    // program cannot be started. An empty working directory keeps this process's one. The program gets the user's
    // environment (SoundPluginScan::userEnvironment).
    static bool startDetached(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString(), qint64 *processId = nullptr);

    // The per-user data folder, "<data folder>/Tarvo/", created when missing; ends with "/" so a file name can
    // be appended.
    static QString userDataFolder();

    // Deletes the folder and everything below it. Symbolic links inside are removed, never followed. Refused
    // (false, nothing deleted) for an empty path, for a path that is not a folder (a symbolic link to a folder
    // included), for "/" and for the home folder or any folder that holds it. A path that does not exist counts
    // as deleted. False when anything could not be removed; what could be is removed.
    static bool removeTree(const QString &path);
};
