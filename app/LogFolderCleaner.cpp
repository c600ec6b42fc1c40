#include "LogFolderCleaner.h"

#include "LogFolderLock.h"

#include "platform/DesktopShell.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool isDecimal(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The name's time as 14 digits, or nothing when the name is not a run's folder name. A run that started while
// another one held the folder of its second writes into "<14 digits>-<number>".
QString runTime(const QString &name)
{
    if (!name.startsWith(QLatin1String("20")))
        return QString();
    const int dash = name.indexOf(QLatin1Char('-'));
    if (dash == 14) {
        const QString number = name.mid(dash + 1);
        return !number.isEmpty() && isDecimal(number) ? runTime(name.left(dash)) : QString();
    }
    const QString extended = name.size() == 12 ? name + QLatin1String("00") : name;
    return extended.size() == 14 && isDecimal(extended) ? extended : QString();
}

QString comparable(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool isKept(const QString &path, const QString &keptPath)
{
    if (keptPath.isEmpty())
        return false;
    if (comparable(path).compare(comparable(keptPath), Qt::CaseInsensitive) == 0)
        return true;
    // The kept path may reach the same folder another way (a linked parent, "..").
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString keptCanonical = QFileInfo(keptPath).canonicalFilePath();
    return !canonical.isEmpty() && canonical.compare(keptCanonical, Qt::CaseInsensitive) == 0;
}

} // namespace

LogFolderCleaner::LogFolderCleaner(const QStringList &logRoots, const QString &keptPath, const QDateTime &now)
    : m_roots(logRoots)
    , m_keptPath(keptPath)
    , m_now(now)
{ }

LogFolderCleaner::~LogFolderCleaner()
{
    m_stop = true;
    wait();
}

void LogFolderCleaner::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] {
        for (const QString &root : qAsConst(m_roots)) {
            if (m_stop)
                break;
            clean(root, m_keptPath, m_now, &m_stop);
        }
        m_finished = true;
    });
}

void LogFolderCleaner::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

QStringList LogFolderCleaner::clean(
    const QString &logRoot, const QString &keptPath, const QDateTime &now, const std::atomic<bool> *stop)
{
    QStringList deleted;
    // The root itself is not followed either: a link in its place is not this program's log folder.
    const QFileInfo rootInfo(logRoot);
    if (logRoot.isEmpty() || rootInfo.isSymLink() || !rootInfo.isDir())
        return deleted;

    const QString cutOff = now.toLocalTime().addSecs(-86400).toString(QStringLiteral("yyyyMMddHHmmss"));
    const QDir root(logRoot);
    const QFileInfoList entries
        = root.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (stop && *stop)
            break;
        const QString time = runTime(entry.fileName());
        if (time.isEmpty() || time.compare(cutOff, Qt::CaseInsensitive) >= 0)
            continue;
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const QString path = root.filePath(entry.fileName());
        if (isKept(path, keptPath))
            continue;
        // A client that has run for more than a day still writes into its folder (and a "-2" one beside another):
        // a folder a running client holds is passed over. The hold taken here keeps any client from taking the
        // folder while it goes.
        bool held = false;
        const int hold = LogFolderLock::take(path, &held);
        if (held)
            continue;
        // Errors are not reported: what cannot be deleted now is tried again at the next start.
        if (DesktopShell::removeTree(path))
            deleted.append(path);
        if (hold >= 0)
            ::close(hold);
    }
    return deleted;
}
