/*
 * Opens the information page for one sub-room and remembers which one, so that a caller can tell
 * whether an open dialog already fits.
 */
#include "dialogs/groupinfoWidget.h"

#include "framework/PageDialog.h"

groupinfoWidget::groupinfoWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId, groupId)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("roomChildrenInfo");
    settings.scriptName = QStringLiteral("child_roominfo");
    settings.captionKey = QStringLiteral("CHILD_ROOM_DATA");
    settings.size = QSize(402, 381);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

groupinfoWidget::~groupinfoWidget() = default;

// Engine notices leave the shown data as it is.
void groupinfoWidget::onServerMsg(uint, DataHead *)
{ }

bool groupinfoWidget::isOpenedFor(uint32_t zoneId, uint64_t groupId) const
{
    // Both ids must match: a dialog for zone 5, group 7 does not serve zone 5, group 8.
    return zoneId == m_zoneId && groupId == m_groupId;
}
