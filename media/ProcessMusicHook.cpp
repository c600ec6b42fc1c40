#include "media/ProcessMusicHook.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool ProcessMusicHook::attach(const char16_t *playerPath, uint32_t *processId)
{
    m_player.close();
    if (!playerPath)
        return false;
    // A link or a relative path names the same program as the file it leads to.
    const QString program = QFileInfo(QString::fromUtf16(playerPath)).canonicalFilePath();
    if (program.isEmpty())
        return false;
    const int64_t found = findProcess(program);
    if (found == 0)
        return false;
    ProcessHandle handle(found);
    if (!handle.isValid())
        return false;
    m_player = std::move(handle);
    if (processId)
        *processId = uint32_t(found);
    return true;
}

bool ProcessMusicHook::accompany(int a, int b)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    return !m_player.hasEnded(0);
}

void ProcessMusicHook::detach()
{
    m_player.close();
}

int64_t ProcessMusicHook::findProcess(const QString &canonicalPath)
{
    const uid_t me = getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0 || pid == getpid())
            continue;
        const QByteArray folder = "/proc/" + entry.toLatin1();
        struct stat info;
        // Only the user's own players: another user's process is none of this client's business.
        if (::stat(folder.constData(), &info) != 0 || info.st_uid != me)
            continue;
        // The link of a program file deleted since its start no longer names the file.
        if (QFileInfo(QString::fromLatin1(folder + "/exe")).symLinkTarget() == canonicalPath)
            return pid;
    }
    return 0;
}
