/*
 * Keeps one process-wide set of three paths, filled from build-time macros on first use and handed
 * out as copies. useBesideProgram overwrites all three in place, so a caller that read a path
 * earlier keeps the old one. No path is checked for existence here.
 */
#include "E2ePlaces.h"

#include <QCoreApplication>
#include <QDir>

namespace halvi::test {

namespace {

struct Places
{
    QString appDir = QStringLiteral(HALVI_BIN_DIR);
    QString xtool = QStringLiteral(HALVI_E2E_XTOOL);
    QString screenshotDir = QStringLiteral(HALVI_SCREENSHOT_DIR);
};

Places &places()
{
    static Places current;
    return current;
}

// The folder an environment variable names, made absolute; the fallback when it is unset or empty.
QString folderFromEnvironment(const char *name, const QString &fallback)
{
    const QString named = qEnvironmentVariable(name);
    // A relative value is resolved against the working directory at the time of the call.
    return named.isEmpty() ? fallback : QDir(named).absolutePath();
}

} // namespace

QString E2ePlaces::appDir()
{
    return places().appDir;
}

QString E2ePlaces::xtool()
{
    return places().xtool;
}

QString E2ePlaces::screenshotDir()
{
    return places().screenshotDir;
}

void E2ePlaces::useBesideProgram()
{
    // Qt needs the application object to exist before it can tell this folder.
    const QString own = QCoreApplication::applicationDirPath();
    Places &current = places();
    current.appDir = folderFromEnvironment("HALVI_BENCH_APP_DIR", own);
    current.xtool = own + QStringLiteral("/e2e_xtool");
    current.screenshotDir = folderFromEnvironment("HALVI_BENCH_SHOT_DIR", own + QStringLiteral("/screenshots"));
}

} // namespace halvi::test
