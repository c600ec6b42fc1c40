/*
 * Hosts the sub-room settings page and shares the engine's notices between the web sign-in and the
 * saving of settings. Closing the window also stops the sign-in.
 */
#include "dialogs/groupinfosetWidget.h"

#include "framework/PageDialog.h"

#include <QCloseEvent>

// The page object gets this window as the owner of its failure boxes.
groupinfosetWidget::groupinfosetWidget(uint32_t zoneId, uint64_t groupId, uint64_t ownUserId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId, groupId, ownUserId, this)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("subRoomSettings");
    settings.scriptName = QStringLiteral("child_roominfoset");
    settings.captionKey = QStringLiteral("CHILD_ROOM_MANAGE");
    settings.size = QSize(552, 383);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

groupinfosetWidget::~groupinfosetWidget() = default;

void groupinfosetWidget::onServerMsg(uint code, DataHead *data)
{
    // The sign-in looks first; only a notice it does not take can answer a save.
    if (!m_logic.webLogin().onServerMsg(code, data))
        m_logic.onServerMsg(code, data);
}

// The user id is left out of the comparison: zone and group alone decide.
bool groupinfosetWidget::isOpenedFor(uint32_t zoneId, uint64_t groupId, uint64_t) const
{
    return zoneId == m_zoneId && groupId == m_groupId;
}

void groupinfosetWidget::closeEvent(QCloseEvent *event)
{
    m_logic.webLogin().stop();
    SelfWnd::closeEvent(event);
}
