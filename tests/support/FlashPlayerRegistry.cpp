/*
 * Writes a player's path and version under one local-machine key; useHostVideo() then makes the
 * client's configuration read them back.
 */
#include "FlashPlayerRegistry.h"

#include "app/CPlatformConfig.h"
#include "platform/RegistryFile.h"

#include <QCoreApplication>

namespace halvi::test {

bool registerFlashPlayer(const QString &playerFile, const QString &version, const QString &registryPath)
{
    RegistryFile registry(registryPath);
    const QString key = QStringLiteral("Software\\Macromedia\\FlashPlayerActiveX");
    return registry.setValue(RegistryFile::Root::LocalMachine, key, QStringLiteral("PlayerPath"), playerFile)
        && registry.setValue(RegistryFile::Root::LocalMachine, key, QStringLiteral("Version"), version);
}

bool useHostVideo()
{
    if (!registerFlashPlayer(QCoreApplication::applicationFilePath(), QStringLiteral("32.0.0.465")))
        return false;
    int32_t major = 0;
    int32_t minor = 0;
    CPlatformConfig &config = CPlatformConfig::instance();
    // Reading comes first so that the check can judge the version just registered; when the read
    // fails, the check is skipped and the answer is false.
    return config.ReadFlashVersion(major, minor) && config.IsFlashVersionOk();
}

} // namespace halvi::test
