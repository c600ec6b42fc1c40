/*
 * Builds the speed test notice from the shared message box and shows it at once. The page talks to
 * m_logic, a child of this window, while the window itself handles only the close, when it asks
 * the page for the tick box and passes a ticked answer to the engine.
 */
#include "live/netTestNotifyWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "live/netTestNotifyLogic.h"

#include <QCloseEvent>

netTestNotifyWidget::netTestNotifyWidget(const QString &text, const QString &caption, int tipsType, int btnType,
    int width, int height, bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second)
    : SelfWnd(nullptr)
    , m_logic(new netTestNotifyLogic(this))
{
    m_view = tipsWidget::buildBox(
        this, m_logic, text, caption, tipsType, btnType, width, height, neverShow, btnOkName, btnCancelName, second);
    setAttribute(Qt::WA_DeleteOnClose);
    show();
    activateWnd(this);
}

netTestNotifyWidget::~netTestNotifyWidget() = default;

void netTestNotifyWidget::onServerMsg(uint, DataHead *)
{ }

void netTestNotifyWidget::closeEvent(QCloseEvent *event)
{
    // The OK button, the close button and the window manager all end here: the choice is kept in every case.
    if (m_view) {
        // Asked before the base class handles the close, because an accepted close deletes the
        // window. An invalid answer counts as not ticked, so nothing is stored.
        m_view->EnvalueJs(QStringLiteral("get_nevershow_checked()"), this, [](const QVariant &checked) {
            if (checked.isValid() && checked.toBool()) {
                if (ZelAudioClientApp *client = clientApp())
                    client->setNeverShowFlag(0, true);
            }
        });
    }
    SelfWnd::closeEvent(event);
}
