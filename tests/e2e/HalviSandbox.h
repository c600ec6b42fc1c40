#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace halvi::test {

// A place where the real client runs as its own process: an application directory of its own (a copy of the
// built program, links to its shipped files and engine libraries, a copy of its pictures, and a stand-in
// launcher "Tarvo" that writes its arguments to a file), fresh user folders, and log folders handed over with
// "/logdir=". Nothing is written into the build's application directory.
class HalviSandbox
{
public:
    // binDir is the build's application directory; without a launcher the client finds none to start.
    explicit HalviSandbox(const QString &binDir, bool withLauncher = true);

    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path(); }
    QString appDir() const { return m_dir.path() + QStringLiteral("/app"); }
    // The client's picture folder, where the simulated engine keeps the pictures it is given or fetches.
    QString pictureFolder() const { return appDir() + QStringLiteral("/img"); }
    // The environment of a client of this sandbox's user: its own HOME, XDG folders and runtime folder.
    QProcessEnvironment environment() const { return m_environment; }
    // Adds or replaces a variable of that environment, for the clients started from now on.
    void setEnvironmentVariable(const QString &name, const QString &value) { m_environment.insert(name, value); }

    // The "/logdir=" argument for a log folder of the given name, and the main log written there.
    QString logDirArgument(const QString &name) const;
    QString mainLogPath(const QString &name) const;
    // The messages of a main log in order, without time stamps and thread ids.
    static QStringList logMessages(const QString &mainLogPath);

    // Starts the client with the given arguments; the process is killed when the object goes.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const;

    // What the stand-in launcher was started with, one argument an entry; empty while it has not run.
    bool launcherRan() const;
    QStringList launcherArguments() const;
    // "ExitResultEx" of section "LOG" of "Tarvo.ini" in the application directory.
    QString exitResult() const;

    // The "/configpath=" argument of a sign-on file for the demo account, written into the sandbox; empty when it
    // could not be written.
    QString signOnArgument() const;

    // The sandbox's "webres" becomes a copy of its own in which each named page (a file name such as "login.html")
    // also shows the picture at the address: the page's load lasts as long as the address gives no answer. For
    // the clients started from now on; once a sandbox; false when it failed or a page is not there.
    bool holdPages(const QStringList &pages, const QUrl &picture) const;

    // The shipped world file the sandbox's data folder links to; empty once the folder is its own.
    QString shippedWorldPath() const;
    // The data folder becomes a folder of its own (the shipped files linked) with this world file, for the
    // clients started from now on; false when it failed.
    bool setWorld(const QByteArray &json) const;

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    bool m_valid = false;
};

} // namespace halvi::test
