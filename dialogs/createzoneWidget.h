#pragma once

#include "dialogs/createzoneLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The create-room dialog "createzoneWidget": the page "createRoom" with its page object "createzone".
class createzoneWidget : public SelfWnd
{
    Q_OBJECT

public:
    createzoneWidget(int count, uint32_t offeredZoneId, QWidget *parent = nullptr);
    ~createzoneWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    createzoneLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    createzoneLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
