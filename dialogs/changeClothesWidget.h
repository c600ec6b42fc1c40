#pragma once

#include "dialogs/changeClothesLogic.h"
#include "framework/SelfWnd.h"

#include <memory>

class cusWebCtrl;

// The skin dialog: the page "skin" with its page object "changeClothesLogic". The main window makes it once
// and keeps it; it is not registered by name.
class changeClothesWidget : public SelfWnd
{
    Q_OBJECT

public:
    explicit changeClothesWidget(QWidget *parent = nullptr);
    ~changeClothesWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    changeClothesLogic *logic() { return m_logic.get(); }
    cusWebCtrl *webView() const { return m_webView; }

public slots:
    // Shows the dialog in front.
    void show();

private:
    std::unique_ptr<changeClothesLogic> m_logic;
    cusWebCtrl *m_webView = nullptr;
};
