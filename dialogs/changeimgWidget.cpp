/*
 * Opens the picture page for a room or for the own user and filters the engine's upload notices,
 * so that only an answer meant for this dialog reaches its logic.
 */
#include "dialogs/changeimgWidget.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "framework/AppAccess.h"
#include "framework/OwnUser.h"
#include "framework/PageDialog.h"

changeimgWidget::changeimgWidget(int type, uint32_t zoneId, quint64 userId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(type, zoneId, userId)
{
    PageDialogSettings settings;
    // Only type 1 means a room; any other type gets the head picture page.
    settings.page = type == 1 ? QStringLiteral("changeRoomHead") : QStringLiteral("changeMyHead");
    settings.scriptName = QStringLiteral("changeimage");
    settings.captionKey = QStringLiteral("CHANGE_HEADER_IMG");
    settings.size = QSize(562, 383);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

changeimgWidget::~changeimgWidget() = default;

bool changeimgWidget::isOpenedFor(int type, uint32_t zoneId, quint64 userId) const
{
    // All three values must match: a dialog for room 7 is not reused for room 9.
    return m_logic.type() == type && m_logic.zoneId() == zoneId && m_logic.userId() == userId;
}

void changeimgWidget::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    // Another window's upload is not this dialog's answer: the own picture's for the own user only, a room's
    // for this dialog's room only.
    if (code == C_USER_IMAGE_MSG) {
        if (m_logic.type() == 1 || notice.value<uint64_t>(UserImageAnswer::kUserIdOffset) != OwnUser::id(clientApp()))
            return;
    } else if (code == C_ROOM_IMAGE_MSG) {
        // A dialog for room 7 drops the answer for room 9, and a head picture dialog drops every
        // room answer.
        if (m_logic.type() != 1 || notice.value<uint32_t>(RoomImageAnswer::kZoneIdOffset) != m_logic.zoneId())
            return;
    } else {
        return;
    }
    // Zero lets the logic close the dialog; any other result keeps it open with a failure box.
    m_logic.onUploadAnswer(notice.result());
}
