/*
 * Declares the window that owns the black-list logic and shows its page.
 */
#pragma once

#include "dialogs/addblackLogic.h"
#include "framework/SelfWnd.h"

#include <QString>

#include <cstdint>

class cusWebCtrl;

// The black-list dialog "addblackWidget": the page "blackAlert" with its page object "addblackwnd".
class addblackWidget : public SelfWnd
{
    Q_OBJECT

public:
    addblackWidget(uint32_t zoneId, quint64 groupId, quint64 operatorId, quint64 targetId, const QString &targetName,
        QWidget *parent = nullptr);
    ~addblackWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    addblackLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    // Held by value: the pointer from logic() is never null, but is valid only while the dialog
    // lives.
    addblackLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
