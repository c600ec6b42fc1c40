#include "app/LauncherRestart.h"

std::optional<QStringList> LauncherRestart::arguments(bool relogin, bool neverStartApp, const QStringList &saved)
{
    QStringList arguments = saved;
    if (relogin)
        arguments << QStringLiteral("-cause=0") << QStringLiteral("-restartswitchuser");
    else if (!neverStartApp)
        arguments << QStringLiteral("-cause=1");
    else
        return std::nullopt;
    return arguments;
}
