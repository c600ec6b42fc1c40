/*
 * Shows the create-room page and turns the engine's creation notice into a room id and a result
 * for the page object, which ends its wait with them.
 */
#include "dialogs/createzoneWidget.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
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

void createzoneWidget::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    // Other notices, and a missing one, must not end the wait for the creation answer.
    if (code != C_CREATE_ZONE_MSG || notice.isNull())
        return;
    // A refusal carries no room; an acceptance names the room made.
    const uint32_t zoneId = notice.result() == 0 && notice.length() >= int(sizeof(uint32_t))
        ? notice.value<uint32_t>(CreateZoneAnswer::kZoneIdOffset)
        : 0;
    // An acceptance too short to hold a room id, say 2 bytes, arrives here as room 0 with result
    // 0.
    m_logic.onCreateAnswer(zoneId, notice.result());
}
