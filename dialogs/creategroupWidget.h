/*
 * Declares the window that owns the page object for creating a sub-room and relays engine notices
 * to it.
 */
#pragma once

#include "dialogs/creategroupLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The create-sub-room dialog "creategroupWidget": the page "createSubRoom" with its page object "creategroup".
class creategroupWidget : public SelfWnd
{
    Q_OBJECT

public:
    creategroupWidget(uint64_t firstGroupId, uint64_t secondGroupId, uint32_t zoneId, QWidget *parent = nullptr);
    ~creategroupWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    creategroupLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    // Built before the constructor body runs, which passes its address to the page setup.
    creategroupLogic m_logic;
    // Null until that setup returns the view.
    cusWebCtrl *m_webView = nullptr;
};
