// The registry's create-and-show operations for the shell's small windows: they need the window classes, which
// live above the registry's own library.
#include "framework/wndManager.h"

#include "shell/small/aboutWidget.h"
#include "shell/small/singinWidget.h"
#include "shell/small/sysinfoWidget.h"

singinWidget *wndManager::createSinginWnd()
{
    return replaceWnd<singinWidget>(QStringLiteral("singinWidget"), Showing::AsConstructed);
}

aboutWidget *wndManager::showAboutWnd()
{
    return replaceWnd<aboutWidget>(QStringLiteral("aboutWidget"), Showing::Shown);
}

sysinfoWidget *wndManager::showSysinfoWnd(const QString &text)
{
    return replaceWnd<sysinfoWidget>(QStringLiteral("sysinfoWidget"), Showing::Shown, text);
}
