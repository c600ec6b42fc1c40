#pragma once

#include "dialogs/changeimgLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The picture dialog "changeimgWidget": the page "changeRoomHead" (a room's picture, type 1) or
// "changeMyHead" (the own head picture) with the page object "changeimage". The upload's answer closes it or
// shows the failure box.
class changeimgWidget : public SelfWnd
{
    Q_OBJECT

public:
    changeimgWidget(int type, uint32_t zoneId, quint64 userId, QWidget *parent = nullptr);
    ~changeimgWidget() override;

    // 1022 for the own picture and 1023 for this dialog's room: the answer to the upload.
    void onServerMsg(uint code, DataHead *data) override;

    // Whether this dialog is the one for the values (re-activation).
    bool isOpenedFor(int type, uint32_t zoneId, quint64 userId) const;

    changeimgLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    changeimgLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
