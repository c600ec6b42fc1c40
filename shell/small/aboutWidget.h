#pragma once

#include "framework/SelfWnd.h"
#include "shell/small/aboutLogic.h"

class cusWebCtrl;

// The about window, registered as "aboutWidget": the page "about" with its page object "aboutwnd".
class aboutWidget : public SelfWnd
{
    Q_OBJECT

public:
    explicit aboutWidget(QWidget *parent = nullptr);
    ~aboutWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    cusWebCtrl *webView() const { return m_webView; }
    aboutLogic *logic() { return &m_logic; }

private:
    aboutLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
