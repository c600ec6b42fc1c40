#pragma once

#include "dialogs/groupinfosetLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The sub-room settings dialog "groupinfosetWidget": the page "subRoomSettings" with its page object
// "child_roominfoset". Of the engine's answers it takes the web sign-in (1030) and the answers to the settings
// it sent, and it closes on OK only once the engine accepted them.
class groupinfosetWidget : public SelfWnd
{
    Q_OBJECT

public:
    groupinfosetWidget(uint32_t zoneId, uint64_t groupId, uint64_t ownUserId, QWidget *parent = nullptr);
    ~groupinfosetWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Whether the dialog was opened for the zone and the group (the registry re-uses a visible one).
    bool isOpenedFor(uint32_t zoneId, uint64_t groupId, uint64_t ownUserId) const;

    groupinfosetLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    groupinfosetLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
