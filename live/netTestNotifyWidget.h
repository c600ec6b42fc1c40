#pragma once

#include "framework/SelfWnd.h"

#include <QString>

class cusWebCtrl;
class netTestNotifyLogic;

// The offer of the speed test after lost video frames: the message box's page with its own page object, whose
// OK opens the speed test window. It shows itself, deletes itself when closed and, whatever closed it, stores
// the never-show choice when the page's box is ticked.
class netTestNotifyWidget : public SelfWnd
{
    Q_OBJECT

public:
    netTestNotifyWidget(const QString &text, const QString &caption, int tipsType, int btnType, int width, int height,
        bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second);
    ~netTestNotifyWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    netTestNotifyLogic *logic() const { return m_logic; }
    cusWebCtrl *webView() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    netTestNotifyLogic *m_logic = nullptr;
    cusWebCtrl *m_view = nullptr;
};
