#pragma once

#include "framework/tipsLogic.h"

// The page object "tipswnd" of the notice that offers the live-video speed test after lost video frames. It is
// the message box's object, except that its OK opens the speed test window before the notice closes.
class netTestNotifyLogic : public tipsLogic
{
    Q_OBJECT

public:
    explicit netTestNotifyLogic(QObject *parent = nullptr);

    // Hides the notice, opens the speed test window (the open one comes to the front) and closes the notice.
    void btn_ok_click() override;
};
