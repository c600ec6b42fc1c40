#include "dialogs/createzoneWidget.h"

#include "framework/PageDialog.h"

createzoneWidget::createzoneWidget(int count, uint32_t offeredZoneId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(count, offeredZoneId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("createRoom");
    settings.scriptName = QStringLiteral("createzone");
    settings.captionKey = QStringLiteral("CREATE_ROOM");
    settings.size = QSize(400, 208);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

createzoneWidget::~createzoneWidget() = default;

void createzoneWidget::onServerMsg(uint, DataHead *)
{ }
