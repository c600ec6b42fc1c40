/*
 * Builds the room information window around its page and page object, then passes each engine
 * notice to the shared handler for save and unsave answers.
 */
#include "dialogs/zoneinfoWidget.h"

#include "dialogs/ZonePageActions.h"
#include "framework/PageDialog.h"

zoneinfoWidget::zoneinfoWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("roomInfo");
    settings.scriptName = QStringLiteral("roominfo");
    settings.captionKey = QStringLiteral("IDS_ROOM_INFO");
    settings.size = QSize(452, 211);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

zoneinfoWidget::~zoneinfoWidget() = default;

void zoneinfoWidget::onServerMsg(uint code, DataHead *data)
{
    ZonePageActions::onCollectAnswer(code, data, m_logic, this);
}

bool zoneinfoWidget::isOpenedFor(uint32_t zoneId, uint64_t) const
{
    // Only the zone decides: a dialog opened for zone 5 in one group also matches zone 5 in
    // another.
    return zoneId == m_zoneId;
}
