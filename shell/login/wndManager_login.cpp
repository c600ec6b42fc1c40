// The registry's create-and-show operations for the two windows of the start: they need the window classes,
// which live above the registry's own library.
#include "framework/wndManager.h"

#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"

void wndManager::createLoginWnd()
{
    replaceWnd<loginWidget>(QStringLiteral("loginWidget"), Showing::Hidden);
}

void wndManager::createMainWnd()
{
    if (auto *main = qobject_cast<SelfWnd *>(getWnd(QStringLiteral("MainWidget")))) {
        main->show();
        return;
    }
    replaceWnd<mainframe>(QStringLiteral("MainWidget"), Showing::Hidden);
}
