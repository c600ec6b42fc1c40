#pragma once

#include "framework/SelfWnd.h"
#include "framework/tipsLogic.h"

#include <QString>

class cusWebCtrl;

// The message box: the page "roomAlert" in a tool window of (width + 2) x (height + 31) pixels. It is never
// registered; wndManager::showMessageBox builds, opens and reads it.
class tipsWidget : public SelfWnd
{
    Q_OBJECT

public:
    // An empty caption shows the program's name ("IDS_HALL").
    tipsWidget(const QString &text, const QString &caption, int tipsType, int btnType, int width, int height,
        QWidget *parent, bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second);
    ~tipsWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Whether the page's never-show box is ticked; false without a page or when the page cannot tell.
    bool isNeverShowChecked();
    // The button the user pressed (-1 none, 1 OK of a question, 2 close or cancel), with bit 31 set when the
    // never-show box is ticked.
    int result();

    cusWebCtrl *webView() const { return m_view; }

    // Builds a message box's page in the window with the page object: the texts, buttons and size a box is
    // made with (an empty caption shows "IDS_HALL"). For windows that show the box's page with an object of
    // their own.
    static cusWebCtrl *buildBox(QWnd *window, tipsLogic *logic, const QString &text, const QString &caption,
        int tipsType, int btnType, int width, int height, bool neverShow, const QString &btnOkName,
        const QString &btnCancelName, int second);

private:
    tipsLogic m_logic;
    cusWebCtrl *m_view = nullptr;
};
