#pragma once

#include "dialogs/groupinfoLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The sub-room information dialog "groupinfoWidget": the page "roomChildrenInfo" with its page object
// "child_roominfo".
class groupinfoWidget : public SelfWnd
{
    Q_OBJECT

public:
    groupinfoWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent = nullptr);
    ~groupinfoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Whether the dialog was opened for the zone and the group (the registry re-uses a visible one).
    bool isOpenedFor(uint32_t zoneId, uint64_t groupId) const;

    groupinfoLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    groupinfoLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
