/*
 * Declares the window that tells the user a room was made and owns the page object offering the
 * way into it.
 */
#pragma once

#include "dialogs/createzoneresLogic.h"
#include "framework/SelfWnd.h"

#include <QString>

#include <cstdint>

class cusWebCtrl;

// The room-created dialog "createzoneresWidget": the page "createRoomSuccess" with its page object
// "createzoneres".
class createzoneresWidget : public SelfWnd
{
    Q_OBJECT

public:
    createzoneresWidget(uint32_t zoneId, const QString &zoneName, QWidget *parent = nullptr);
    ~createzoneresWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    createzoneresLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    // Held by value, so the page object lives as long as the dialog.
    createzoneresLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
