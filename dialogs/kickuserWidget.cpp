/*
 * Sets up the kick-out page for one target and relays the engine's notices to the page object.
 */
#include "dialogs/kickuserWidget.h"

#include "framework/PageDialog.h"

kickuserWidget::kickuserWidget(
    uint32_t zoneId, quint64 groupId, quint64 operatorId, quint64 targetId, const QString &targetName, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(PunishTarget(zoneId, groupId, operatorId, targetId, targetName))
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("kickAlert");
    settings.scriptName = QStringLiteral("kickuserwnd");
    settings.captionKey = QStringLiteral("IDS_FKCK_ROOM");
    settings.size = QSize(324, 215);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

kickuserWidget::~kickuserWidget() = default;

void kickuserWidget::onServerMsg(uint code, DataHead *data)
{
    // Notices that do not answer this dialog's kick end there: isAnswer has to match before the
    // wait gets a result.
    m_logic.onServerMsg(code, data);
}
