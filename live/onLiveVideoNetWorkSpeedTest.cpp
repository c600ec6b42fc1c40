/*
 * Sets up the speed test window by filling in the page settings and handing them, with the page
 * object, to PageDialog.
 */
#include "live/onLiveVideoNetWorkSpeedTest.h"

#include "framework/PageDialog.h"

onLiveVideoNetWorkSpeedTest::onLiveVideoNetWorkSpeedTest(QWidget *parent)
    : SelfWnd(parent)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("testNetwork");
    settings.scriptName = QStringLiteral("TestSpeedLogic");
    settings.captionKey = QStringLiteral("LIVE_VIDEO_NETSPEED_TEST");
    settings.size = QSize(550, 376);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    settings.plugins = true;
    m_logic.setObjectName(QStringLiteral("TestSpeedLogic"));
    // m_logic is a member passed by address: it ends with the window and must never be deleted
    // separately.
    m_view = PageDialog::setup(this, &m_logic, settings);
    setAttribute(Qt::WA_DeleteOnClose);
}

onLiveVideoNetWorkSpeedTest::~onLiveVideoNetWorkSpeedTest() = default;

void onLiveVideoNetWorkSpeedTest::onServerMsg(uint, DataHead *)
{ }
