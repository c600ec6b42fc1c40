#pragma once

#include "framework/tipsWidget.h"

// The offer of the speed test after lost video frames: a message box that shows itself, deletes itself when
// closed, opens the speed test window when its OK button was pressed, and, whatever closed it, stores the
// never-show choice when the page's box is ticked.
class netTestNotifyWidget : public tipsWidget
{
    Q_OBJECT

public:
    netTestNotifyWidget(const QString &text, const QString &caption, int tipsType, int btnType, int width, int height,
        bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second);
    ~netTestNotifyWidget() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};
