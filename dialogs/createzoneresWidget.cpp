/*
 * Sets up the room-created dialog, whose page object gets the room's id and name once, at
 * construction.
 */
#include "dialogs/createzoneresWidget.h"

#include "framework/PageDialog.h"

createzoneresWidget::createzoneresWidget(uint32_t zoneId, const QString &zoneName, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId, zoneName)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("createRoomSuccess");
    settings.scriptName = QStringLiteral("createzoneres");
    settings.captionKey = QStringLiteral("IDS_HALL");
    settings.size = QSize(400, 208);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

createzoneresWidget::~createzoneresWidget() = default;

// The page shows only those fixed values, so no notice changes anything here.
void createzoneresWidget::onServerMsg(uint, DataHead *)
{ }
