/*
 * Picks a folder of the user's own and builds file names in it. path tries the runtime folder
 * first and falls back to the temporary one; filePath calls it each time, so the folder is created
 * if need be and checked again on each call.
 */
#include "UserRuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) that belongs to the user.
bool isOwnFolder(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is accepted here because the lstat below looks at what it really is,
    // without following a link.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // A folder left readable by others from an earlier run is closed again.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString UserRuntimeFolder::path()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // An unset variable gives an empty value and a relative path has no leading slash; both lead
    // to the fallback.
    if (runtime.startsWith('/') && isOwnFolder(runtime)) {
        const QString folder = QFile::decodeName(runtime) + QStringLiteral("/halvi");
        if (ensurePrivateFolder(folder))
            return folder;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/halvi-") + QString::number(::getuid());
    return ensurePrivateFolder(folder) ? folder : QString();
}

QString UserRuntimeFolder::filePath(const QString &objectName, const char *suffix)
{
    const QString folder = path();
    if (folder.isEmpty())
        return QString();
    QString name;
    for (const char byte : objectName.toUtf8()) {
        // The underscore is escaped too, or it could be mistaken for an escape: "a b" becomes
        // a_20b, and "a_20b" becomes a_5f20b.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            name += QLatin1Char(char(c));
        else
            name += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return folder + QLatin1Char('/') + name + QLatin1String(suffix);
}
