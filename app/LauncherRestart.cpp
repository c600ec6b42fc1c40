/*
 * Decides what to start when the client exits, and starts it. run first asks arguments for the
 * launcher's command line, and no value there ends the call. It then tries the launcher, and turns
 * to the client itself only when nothing is found at the launcher path and a change of user was
 * asked for. A launcher that is present but fails to start is logged and does not lead to the
 * client.
 */
#include "app/LauncherRestart.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "platform/DesktopShell.h"

#include <QFileInfo>

namespace {

const QString kReloginCause = QStringLiteral("-cause=0");
const QString kRestartSwitch = QStringLiteral("-restartswitchuser");

// An argument that only an earlier restart after a change of user added.
bool isRestartArgument(const QString &argument)
{
    // One leading dash is dropped, so "-cause=1" and "cause=1" both match. The "cause=" prefix
    // must match in case, while the two switches match in any case.
    const QString name = argument.startsWith(QLatin1Char('-')) ? argument.mid(1) : argument;
    return name.startsWith(QLatin1String("cause=")) || name.compare(kRestartSwitch.mid(1), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(CPlatformConfig::kRestartSwitch), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QStringList> LauncherRestart::arguments(bool relogin, bool neverStartApp, const QStringList &saved)
{
    QStringList arguments = saved;
    if (relogin)
        arguments << kReloginCause << kRestartSwitch;
    else if (!neverStartApp)
        arguments << QStringLiteral("-cause=1");
    else
        return std::nullopt;
    return arguments;
}

QStringList LauncherRestart::clientArguments(const QStringList &saved)
{
    QStringList arguments;
    // For example, saved arguments "-x -cause=1" leave "-x" after the loop, and the result is "-x
    // -cause=0 -restartswitchuser".
    for (const QString &argument : saved) {
        if (!isRestartArgument(argument))
            arguments << argument;
    }
    return arguments << kReloginCause << kRestartSwitch;
}

void LauncherRestart::run(
    bool relogin, bool neverStartApp, const QStringList &saved, const QString &launcherPath, const QString &clientPath)
{
    const auto launcher = arguments(relogin, neverStartApp, saved);
    if (!launcher)
        return;
    // A link whose target is gone is an installed launcher that cannot start, not a missing one.
    const QFileInfo installed(launcherPath);
    if (installed.exists() || installed.isSymLink()) {
        if (!installed.isExecutable() || !DesktopShell::startDetached(launcherPath, *launcher)) {
            CLogManager::Log_Main_Append(0, u"start Tarvo failed: %s", launcherPath);
            return;
        }
        CLogManager::Log_Main_Append(0, u"start Tarvo.exe, cmdline:%s", launcher->join(QLatin1Char(' ')));
        return;
    }

    CLogManager::Log_Main_Append(0, u"no launcher installed at %s.", launcherPath);
    // An exit without a change of user ends here, with the log line above as its only result.
    if (!relogin)
        return;
    const QStringList client = clientArguments(saved);
    qint64 processId = 0;
    if (!DesktopShell::startDetached(clientPath, client, QString(), &processId)) {
        CLogManager::Log_Main_Append(0, u"restart client failed: %s", clientPath);
        return;
    }
    CLogManager::Log_Main_Append(
        0, u"restart client for a change of user, pid=%I64d, cmdline:%s", processId, client.join(QLatin1Char(' ')));
}
