#include "live/netTestNotifyWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/wndManager.h"

#include <QCloseEvent>

netTestNotifyWidget::netTestNotifyWidget(const QString &text, const QString &caption, int tipsType, int btnType,
    int width, int height, bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second)
    : tipsWidget(text, caption, tipsType, btnType, width, height, nullptr, neverShow, btnOkName, btnCancelName, second)
{
    setAttribute(Qt::WA_DeleteOnClose);
    show();
    activateWnd(this);
}

netTestNotifyWidget::~netTestNotifyWidget() = default;

void netTestNotifyWidget::closeEvent(QCloseEvent *event)
{
    if (isNeverShowChecked()) {
        if (ZelAudioClientApp *client = clientApp())
            client->setNeverShowFlag(0, true);
    }
    // The answer carries the never-show mark in bit 31; OK is 1 below it.
    if ((quint32(result()) & 0x7fffffffu) == 1) {
        hide();
        if (wndManager *windows = registry())
            windows->showLiveSpeedTestWnd();
    }
    tipsWidget::closeEvent(event);
}
