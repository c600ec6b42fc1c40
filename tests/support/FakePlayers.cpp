/*
 * Puts copies of one program into a temporary folder, records each copy's folder in the user's
 * registry file, and runs the copies as child processes kept in one list until they are killed.
 */
#include "FakePlayers.h"

#include "platform/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace halvi::test {

FakePlayers::FakePlayers(const QString &program)
    : m_program(program)
{ }

FakePlayers::~FakePlayers()
{
    // This runs before the temporary folder member is destroyed, so the copies are killed before
    // their files go.
    for (QProcess *process : m_started) {
        process->kill();
        process->waitForFinished(3000);
        delete process;
    }
}

QString FakePlayers::install(const QString &keyPath, const QString &fileName)
{
    // The key "Software\Audacious" gives the flat folder name "Software_Audacious"; a copy already
    // there is kept and only the registry value is written again.
    const QString folder = m_folder.filePath(QString(keyPath).replace(QLatin1Char('\\'), QLatin1Char('_')));
    const QString path = folder + QLatin1Char('/') + fileName;
    if (!QDir().mkpath(folder) || (!QFile::exists(path) && !QFile::copy(m_program, path)))
        return QString();
    if (!RegistryFile().setValue(RegistryFile::Root::CurrentUser, keyPath, QStringLiteral("InstallDir"), folder))
        return QString();
    return path;
}

qint64 FakePlayers::start(const QString &path)
{
    auto *process = new QProcess;
    process->start(path, QStringList());
    if (!process->waitForStarted(5000)) {
        delete process;
        return 0;
    }
    m_started.append(process);
    return process->processId();
}

void FakePlayers::kill(qint64 processId)
{
    for (int i = 0; i < m_started.size(); ++i) {
        QProcess *process = m_started.at(i);
        if (process->processId() != processId)
            continue;
        process->kill();
        process->waitForFinished(3000);
        // Taken off the list, so that the destructor does not delete it again.
        delete m_started.takeAt(i);
        return;
    }
}

void FakePlayers::uninstallAll()
{
    QFile::remove(RegistryFile::defaultPath());
}

} // namespace halvi::test
