/*
 * Hosts the room settings page and routes the engine's notices to whoever waits for them. Save and
 * web sign-in answers are offered to their handlers first; what they leave is matched here as a
 * settings answer or a picture notice. A settings answer goes to the page object, whose wait then
 * ends the save begun from the page, while a new picture is pushed to the page by script.
 */
#include "dialogs/zoneinfosetWidget.h"

#include "app/CLogManager.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/ZonePageActions.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

#include <QCloseEvent>
#include <QCoreApplication>

zoneinfosetWidget::zoneinfosetWidget(uint32_t zoneId, uint64_t groupId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(zoneId)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("roomSet");
    settings.scriptName = QStringLiteral("roominfomanager");
    settings.captionKey = QStringLiteral("IDS_ROOM_MANAGER");
    settings.size = QSize(552, 383);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    settings.webPrepared = [this] { on_webcompleted(); };
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

zoneinfosetWidget::~zoneinfosetWidget() = default;

bool zoneinfosetWidget::isOpenedFor(uint32_t zoneId, uint64_t) const
{
    return zoneId == m_zoneId;
}

void zoneinfosetWidget::on_webcompleted()
{ }

void zoneinfosetWidget::closeEvent(QCloseEvent *event)
{
    // Closing only hides the dialog, so its destructor cannot be relied on to end a sign-in still
    // under way.
    m_logic.webLogin().stop();
    SelfWnd::closeEvent(event);
}

void zoneinfosetWidget::onServerMsg(uint code, DataHead *data)
{
    // The sign-in sees a notice only when the collect handler has not taken it.
    if (ZonePageActions::onCollectAnswer(code, data, m_logic, this) || m_logic.webLogin().onServerMsg(code, data))
        return;
    if (code == C_ALTER_ROOMINFO_MSG)
        onmsg_alterroominfo_res(data);
    else if (code == C_ROOM_IMAGE_MSG)
        onmsg_room_image(data);
}

void zoneinfosetWidget::onmsg_alterroominfo_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull()) {
        CLogManager::Log_Main_Append(0, u"onmsg_alterroominfo_res phead is null.");
        if (isVisible())
            dialogs::showFailureBox(this, GetString(QStringLiteral("UNKNOWN_ERROR")));
    } else if (notice.result() != 0) {
        // A refusal names no room: it answers the change sent first, whose wait tells it.
        m_logic.onAlterAnswer(notice.result(), 0);
    } else if (notice.length() >= int(sizeof(uint32_t))) {
        // Another room's change is not the answer this dialog waits for.
        m_logic.onAlterAnswer(0, notice.value<uint32_t>(AlterRoomInfoNotice::kZoneIdOffset));
    }
}

void zoneinfosetWidget::onmsg_room_image(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() <= 0)
        return;
    // Zone id at data byte 0; another room's new picture is not this dialog's to show.
    const uint32_t zoneId = notice.value<uint32_t>(0);
    if (zoneId != m_zoneId)
        return;
    // The notice supplies just the zone id, so the picture's details are fetched afresh from the
    // engine.
    CZoneRecord zone;
    zone.fetch(clientApp(), zoneId);
    // Without a recognised picture extension the page keeps the picture it already shows.
    if (!CZoneRecord::isPictureExtension(zone.pictureExtension()))
        return;
    dialogs::evalPage(m_logic,
        dialogs::scriptCall(QStringLiteral("on_update_roomimg_res"), ZonePageActions::shownPicture(zone, m_logic)));
}
