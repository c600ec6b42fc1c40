/*
 * Builds a temporary home and points the process's environment variables at it, then fills the
 * simulated engine's picture folder. Whatever reads these variables must start after the
 * constructor has run, which is why HALVI_TEST_MAIN makes this object before the QApplication.
 */
#include "TestUserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace halvi::test {

namespace {

// The simulated engine's variable for its picture folder.
const char *const kSimPictureVariable = "HALVI_SIM_PICTURE_DIR";

// The folder of the running program; the application object may not exist yet.
QString programFolder()
{
    // Resolving the /proc link gives the program's real path, which QCoreApplication can tell only
    // once it exists.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

TestUserFolders::TestUserFolders()
    : m_dir(QDir::tempPath() + QStringLiteral("/halvi-test-XXXXXX"))
{
    const QString root = m_dir.path();
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {
        { "HOME", "" },
        { "XDG_CONFIG_HOME", "/.config" },
        { "XDG_DATA_HOME", "/.local/share" },
        { "XDG_CACHE_HOME", "/.cache" },
        { "XDG_RUNTIME_DIR", "/run" },
    };
    // With a root of /tmp/halvi-test-abc, XDG_DATA_HOME becomes /tmp/halvi-test-abc/.local/share;
    // each folder exists before its variable names it.
    for (const auto &f : folders) {
        const QString path = root + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    // The runtime folder must be private to the user, as a real one is.
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QDir().mkpath(logAppFolder());

    const QString pictures = root + QStringLiteral("/simpictures");
    const QString shipped = programFolder() + QStringLiteral("/img");
    // copyFolder makes the target itself; without a shipped "img" the folder starts empty but
    // still exists.
    if (QFileInfo(shipped).isDir())
        copyFolder(shipped, pictures);
    else
        QDir().mkpath(pictures);
    qputenv(kSimPictureVariable, QFile::encodeName(pictures));
}

QString TestUserFolders::simPictureFolder()
{
    return qEnvironmentVariable(kSimPictureVariable);
}

bool TestUserFolders::copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    bool copied = true;
    const QDir source(from);
    // The copy stands left of && so that one failure does not stop the others from being tried.
    // QFile::copy never overwrites, so a file already at the target counts as a failure.
    for (const QFileInfo &entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copied = copyFolder(entry.filePath(), target) && copied;
        else
            copied = QFile::copy(entry.filePath(), target) && copied;
    }
    return copied;
}

TestUserFolders::~TestUserFolders() = default;

} // namespace halvi::test
