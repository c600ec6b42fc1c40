#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace halvi::test {

// Music players for the accompaniment tests: copies of the fake player program installed where the shipped
// player list looks (a folder of their own, written to the user's registry file under the list's key), started
// and ended as a user would. The destructor ends what it started; the registry file stays for the caller's
// user folder.
class FakePlayers
{
public:
    // program: the built fake player.
    explicit FakePlayers(const QString &program);
    ~FakePlayers();
    FakePlayers(const FakePlayers &) = delete;
    FakePlayers &operator=(const FakePlayers &) = delete;

    // Installs a copy as the program file name under a current-user key (for example "Software\\Audacious"),
    // recording the folder as the key's value "InstallDir"; the copy's path, empty when that failed.
    QString install(const QString &keyPath, const QString &fileName);
    // Starts an installed copy; its process id, 0 when it did not start.
    qint64 start(const QString &path);
    // Ends a started player and waits until it has gone.
    void kill(qint64 processId);
    // Removes the user's registry file: no player is installed any more.
    static void uninstallAll();

private:
    QString m_program;
    QTemporaryDir m_folder;
    QList<QProcess *> m_started;
};

} // namespace halvi::test
