#include "live/netTestNotifyLogic.h"

#include "framework/AppAccess.h"
#include "framework/wndManager.h"

netTestNotifyLogic::netTestNotifyLogic(QObject *parent)
    : tipsLogic(parent)
{ }

void netTestNotifyLogic::btn_ok_click()
{
    QWidget *notice = ownerWindow();
    if (notice)
        notice->hide();
    if (wndManager *windows = registry())
        windows->showLiveSpeedTestWnd();
    // The box's own OK: the answer noted, the notice closed.
    tipsLogic::btn_ok_click();
}
