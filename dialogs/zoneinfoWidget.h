#pragma once

#include "dialogs/zoneinfoLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The room information dialog "zoneinfoWidget": the page "roomInfo" with its page object "roominfo". Closed,
// it stays registered and hidden and still takes the save and unsave answers.
class zoneinfoWidget : public SelfWnd
{
    Q_OBJECT

public:
    zoneinfoWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent = nullptr);
    ~zoneinfoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Whether the dialog was opened for the zone (the registry re-uses a visible one).
    bool isOpenedFor(uint32_t zoneId, uint64_t groupId) const;

    zoneinfoLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

private:
    zoneinfoLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
