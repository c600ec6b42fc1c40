/*
 * Sets up the black-list dialog's page around its logic object and passes each engine notice on to
 * that object.
 */
#include "dialogs/addblackWidget.h"

#include "framework/PageDialog.h"

addblackWidget::addblackWidget(
    uint32_t zoneId, quint64 groupId, quint64 operatorId, quint64 targetId, const QString &targetName, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(PunishTarget(zoneId, groupId, operatorId, targetId, targetName))
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("blackAlert");
    settings.scriptName = QStringLiteral("addblackwnd");
    settings.captionKey = QStringLiteral("IDS_ADD_BLACKLIST");
    settings.size = QSize(324, 213);
    // The logic is a member built before this body runs, so the page gets a finished object.
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

addblackWidget::~addblackWidget() = default;

void addblackWidget::onServerMsg(uint code, DataHead *data)
{
    m_logic.onServerMsg(code, data);
}
