#include "DesktopShell.h"

#include "files/PrivateFolder.h"
#include "platform/SoundPluginScan.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes everything inside the open folder. Every step works relative to a folder descriptor and opens
// sub-folders with O_NOFOLLOW, so a link swapped in while we walk is removed as a link, never entered.
bool removeContents(int folderFd)
{
    const int listFd = dup(folderFd);
    if (listFd < 0)
        return false;
    DIR *folder = fdopendir(listFd);
    if (!folder) {
        close(listFd);
        return false;
    }
    bool ok = true;
    while (dirent *entry = readdir(folder)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat info;
        if (fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int childFd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                ok = false;
                continue;
            }
            ok = removeContents(childFd) && ok;
            close(childFd);
            if (unlinkat(folderFd, name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(folderFd, name, 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    closedir(folder);
    return ok;
}

// True when the path is the home folder or one of the folders above it.
bool holdsHome(const QString &canonicalPath)
{
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (home.isEmpty())
        return canonicalPath == QLatin1String("/");
    return home == canonicalPath || canonicalPath == QLatin1String("/")
        || home.startsWith(canonicalPath + QLatin1Char('/'));
}

} // namespace

bool DesktopShell::isWebUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString DesktopShell::loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

namespace {

// While the desktop is asked to open an address, the warnings it writes quote that address; the address may carry
// a sign-in ticket in its query, so they are passed on with the address cut to its loggable part. GUI thread.
QtMessageHandler g_passOn = nullptr;
QStringList g_hidden;
QString g_shown;

void hideAddress(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QString text = message;
    for (const QString &hidden : qAsConst(g_hidden))
        text.replace(hidden, g_shown);
    if (g_passOn)
        g_passOn(type, context, text);
    else
        fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

bool DesktopShell::openUrl(const QUrl &url)
{
    if (!isWebUrl(url))
        return false;
    g_hidden = QStringList { url.toString(), QString::fromLatin1(url.toEncoded()), url.toDisplayString() };
    g_shown = loggableUrl(url);
    g_passOn = qInstallMessageHandler(hideAddress);
    const bool opened = QDesktopServices::openUrl(url);
    qInstallMessageHandler(g_passOn);
    g_passOn = nullptr;
    g_hidden.clear();
    return opened;
}

bool DesktopShell::startDetached(
    const QString &program, const QStringList &arguments, const QString &workingDirectory, qint64 *processId)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(SoundPluginScan::userEnvironment());
    return process.startDetached(processId);
}

QString DesktopShell::userDataFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvo/");
    PrivateFolder::make(folder);
    return folder;
}

bool DesktopShell::removeTree(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(cleaned);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isDir())
        return false;
    // Compare resolved paths, so "/home/user/../user" or a path through a linked parent is still refused.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || holdsHome(canonical))
        return false;

    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray leaf = QFile::encodeName(info.fileName());
    const int parentFd = open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    bool ok = false;
    const int folderFd = openat(parentFd, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd >= 0) {
        ok = removeContents(folderFd);
        close(folderFd);
        ok = unlinkat(parentFd, leaf.constData(), AT_REMOVEDIR) == 0 && ok;
    }
    close(parentFd);
    return ok;
}
