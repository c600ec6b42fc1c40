/*
 * Looks the application object up afresh on each call and stores no pointer, so an answer follows
 * the application's current state. The two main window getters go through registry and pass its
 * null on.
 */
#include "framework/AppAccess.h"

#include "app/AudioApplication.h"
#include "framework/wndManager.h"

ZelAudioClientApp *clientApp()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getClientApp() : nullptr;
}

ZelAudioApp *audioApp()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getAppLogic()->getAudioApp() : nullptr;
}

wndManager *registry()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getWndManager() : nullptr;
}

QWidget *mainWidget()
{
    wndManager *windows = registry();
    return windows ? windows->mainWidget() : nullptr;
}

IMainWnd *mainWndInterface()
{
    wndManager *windows = registry();
    return windows ? windows->mainWndInterface() : nullptr;
}
