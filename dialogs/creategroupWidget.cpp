/*
 * Builds the create-sub-room dialog around its page object and hands the engine's notices on to
 * it.
 */
#include "dialogs/creategroupWidget.h"

#include "framework/PageDialog.h"

// The zone id comes last here but first in the page object's constructor.
creategroupWidget::creategroupWidget(uint64_t firstGroupId, uint64_t secondGroupId, uint32_t zoneId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId, firstGroupId, secondGroupId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("createSubRoom");
    settings.scriptName = QStringLiteral("creategroup");
    settings.captionKey = QStringLiteral("CREATE_CHILD_ROOM");
    settings.size = QSize(492, 381);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

creategroupWidget::~creategroupWidget() = default;

void creategroupWidget::onServerMsg(uint code, DataHead *data)
{
    m_logic.onServerMsg(code, data);
}
