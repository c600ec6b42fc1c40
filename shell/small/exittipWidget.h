#pragma once

#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The question the main window's close button asks: quit, or minimise to the tray, and whether to remember
// the choice. The window is its own page object, "exitconfirm" on the page "exit". Its caller creates it
// without a parent, runs it modal and then reads cancelled() and option(); it is never registered.
class exittipWidget : public SelfWnd
{
    Q_OBJECT

public:
    // The close-button choices.
    static constexpr uint32_t kQuit = 0;
    static constexpr uint32_t kMinimiseToTray = 1;

    explicit exittipWidget(QWidget *parent = nullptr);
    ~exittipWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // True unless the user applied a choice.
    bool cancelled() const { return m_cancelled; }
    uint32_t option() const { return m_option; }
    bool saveChoice() const { return m_saveChoice; }
    cusWebCtrl *webView() const { return m_webView; }

public slots:
    // The stored close-button choice.
    uint get_option();
    // Whether the stored choice is remembered.
    bool save_choice();
    // Stores the choice and whether to remember it, then closes the window as applied; when the engine did not
    // keep a choice to be remembered, the user is told and the window stays, not applied.
    void btn_apply(uint option, bool saveit);
    // Closes the window; nothing is stored.
    void btn_cancel();

private:
    cusWebCtrl *m_webView = nullptr;
    uint32_t m_option = kQuit;
    bool m_saveChoice = false;
    bool m_cancelled = true;
};
