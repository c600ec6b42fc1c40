#include "live/gameplayLogic.h"

#include "app/AudioApplication.h"
#include "framework/ObjectHandleMap.h"
#include "framework/wndManager.h"

gameplayLogic::gameplayLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameplayLogic::refresh_group_name(const QString &name)
{
    Q_UNUSED(name)
}

void gameplayLogic::refresh_group_num(int count)
{
    Q_UNUSED(count)
}

qulonglong gameplayLogic::get_main_wnd()
{
    AudioApplication *app = AudioApplication::instance();
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    wndManager *windows = app ? app->getWndManager() : nullptr;
    if (!windows || !handles)
        return 0;
    return handles->handleOf(windows->mainWidget());
}
