#include "TestUserFolders.h"

#include <QDir>
#include <QFile>

namespace halvi::test {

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
    for (const auto &f : folders) {
        const QString path = root + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    // The runtime folder must be private to the user, as a real one is.
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestUserFolders::~TestUserFolders() = default;

} // namespace halvi::test
