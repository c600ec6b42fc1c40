#pragma once

#include "dialogs/zoneinfosetLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The room settings dialog "zoneinfosetWidget": the page "roomSet" with its page object "roominfomanager".
// Closed, it stays registered and hidden and still takes the engine's answers (1008, 1012, 1019, 1023, 1030).
class zoneinfosetWidget : public SelfWnd
{
    Q_OBJECT

public:
    zoneinfosetWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent = nullptr);
    ~zoneinfosetWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Whether the dialog was opened for the zone (the registry re-uses a visible one).
    bool isOpenedFor(uint32_t zoneId, uint64_t groupId) const;

    zoneinfosetLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }

public slots:
    void on_webcompleted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onmsg_alterroominfo_res(DataHead *data);
    void onmsg_room_image(DataHead *data);

    zoneinfosetLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
