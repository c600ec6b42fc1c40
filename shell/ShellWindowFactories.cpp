#include "shell/ShellWindowFactories.h"

#include "framework/KeyModeDialogHook.h"
#include "framework/wndManager.h"
#include "live/onLiveVideoNetWorkSpeedTest.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/ManagerKeyMode.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/small/aboutWidget.h"
#include "shell/small/singinWidget.h"
#include "shell/small/sysinfoWidget.h"

void registerShellWindowFactories(wndManager &registry)
{
    using Showing = wndManager::Showing;
    registry.setReplacingFactory(registry.createLoginWnd, Showing::Hidden);
    registry.setReplacingFactory(registry.createSinginWnd, Showing::AsConstructed);
    registry.setReplacingFactory(registry.showAboutWnd, Showing::Shown);
    registry.setReplacingFactory(registry.showSysinfoWnd, Showing::Shown);

    // At most one main window for the whole run: asked again, the registered one is shown.
    registry.createMainWnd.setFactory([&registry]() -> mainframe * {
        const QString &name = registry.createMainWnd.name();
        if (auto *registered = qobject_cast<SelfWnd *>(registry.getWnd(name))) {
            registered->show();
            return qobject_cast<mainframe *>(registered);
        }
        return registry.replaceWnd<mainframe>(name, Showing::Hidden);
    });

    // At most one speed test window: asked again, the open one comes to the front.
    registry.showLiveSpeedTestWnd.setFactory([&registry]() -> onLiveVideoNetWorkSpeedTest * {
        const QString &name = registry.showLiveSpeedTestWnd.name();
        auto *window = qobject_cast<onLiveVideoNetWorkSpeedTest *>(registry.getWnd(name));
        if (window)
            window->show();
        else
            window = registry.replaceWnd<onLiveVideoNetWorkSpeedTest>(name, Showing::Shown);
        activateWnd(window);
        return window;
    });

    // The room's talk-mode dialog: one per room logic, shown again with the stored choice.
    KeyModeDialogHook::setFactory(
        [](QWidget *existing, uint32_t mode, uint32_t code, const QString &name, QWidget *parent) -> QWidget * {
            if (auto *dialog = qobject_cast<ManagerKeyMode *>(existing)) {
                dialog->setKeyMode(mode, code, name);
                return dialog;
            }
            return new ManagerKeyMode(mode, code, name, parent);
        });
}
