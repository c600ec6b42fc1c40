/*
 * Declares the kick-out window, which makes its page object from the ids it is given and passes
 * engine notices on to it.
 */
#pragma once

#include "dialogs/kickuserLogic.h"
#include "framework/SelfWnd.h"

#include <QString>

#include <cstdint>

class cusWebCtrl;

// The kick-out dialog "kickuserWidget": the page "kickAlert" with its page object "kickuserwnd".
class kickuserWidget : public SelfWnd
{
    Q_OBJECT

public:
    kickuserWidget(uint32_t zoneId, quint64 groupId, quint64 operatorId, quint64 targetId, const QString &targetName,
        QWidget *parent = nullptr);
    ~kickuserWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    kickuserLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    // Held by value: the pointer logic() gives is good only while the window lives.
    kickuserLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
};
