#pragma once

#include "framework/SelfWnd.h"
#include "live/networkSpeedTestLogic.h"

class cusWebCtrl;

// The live-video speed test window, registered as "onLiveVideoNetWorkSpeedTest": the page "testNetwork" with its
// page object "TestSpeedLogic". It deletes itself when closed; the next request builds a new one.
class onLiveVideoNetWorkSpeedTest : public SelfWnd
{
    Q_OBJECT

public:
    explicit onLiveVideoNetWorkSpeedTest(QWidget *parent = nullptr);
    ~onLiveVideoNetWorkSpeedTest() override;

    void onServerMsg(uint code, DataHead *data) override;

    networkSpeedTestLogic *logic() { return &m_logic; }
    cusWebCtrl *view() const { return m_view; }

private:
    networkSpeedTestLogic m_logic;
    cusWebCtrl *m_view = nullptr;
};
