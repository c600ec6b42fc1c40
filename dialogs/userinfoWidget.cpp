/*
 * Hosts the account dialog's web page and connects it to m_logic, the object the page calls as
 * "userinfo". The constructor picks the page for the own account or for another user, and the
 * window shows itself once that page is prepared. Engine answers arrive in onServerMsg, which
 * turns them into script calls on the page, failure boxes or calls into m_logic. Video frames take
 * a separate path, through the signal of m_frames. Closing the window runs the logic's cancel
 * unless the logic is already closing the dialog.
 */
#include "dialogs/userinfoWidget.h"

#include "app/CLogManager.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QCloseEvent>

UserinfoFrames::UserinfoFrames(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("room.view"));
}

userinfoWidget::userinfoWidget(int showIndex, uint64_t userId, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(this)
    , m_userId(userId)
{
    // The user must be set before isSelf() is read below, because that answer selects both the
    // page and the caption.
    m_logic.setUser(userId);
    m_logic.setShowIndex(showIndex);
    m_frames = new UserinfoFrames(this);
    const bool self = m_logic.isSelf();
    PageDialogSettings settings;
    settings.page = self ? QStringLiteral("userSet") : QStringLiteral("TaSettings");
    settings.scriptName = QStringLiteral("userinfo");
    settings.captionKey = self ? QStringLiteral("MY_POS") : QStringLiteral("TA_POS");
    settings.size = QSize(564, 383);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    settings.plugins = true;
    // The window is shown from this callback rather than by the constructor, so the user does not
    // see it before its page is prepared.
    settings.webPrepared = [this] { on_webcompleted(); };
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

userinfoWidget::~userinfoWidget() = default;

void userinfoWidget::on_webcompleted()
{
    SelfWnd::show();
}

void userinfoWidget::onImageData(uint, uint, const uchar *data, uint size, uint width, uint height)
{
    // The painter copies size bytes: a frame without bytes or with no size is dropped.
    if (!data || size == 0 || width == 0 || height == 0 || !isVisible())
        return;
    // The signal carries the caller's own buffer, not a copy, and the cast only drops const to fit
    // the signal's parameter type.
    emit m_frames->postimagedata(const_cast<quint8 *>(data), size, width, height);
}

void userinfoWidget::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    QString text;
    switch (code) {
    case C_COLLECT_ZONE_MSG:
    case C_UNCOLLECT_ZONE_MSG: {
        const bool save = code == C_COLLECT_ZONE_MSG;
        if (notice.isNull()) {
            text = GetString(QStringLiteral("UNKNOWN_ERROR"));
            CLogManager::Log_Main_Append(0,
                save ? u"onmsg_save_channel_res pDataHead is null." : u"onmsg_unsave_channel_res pDataHead is null.");
        } else {
            // A zero result leaves text empty, so no box follows. The page is told either way: a
            // successful collect runs on_collect_room_res("0", "").
            if (notice.result() != 0)
                text = GetString(
                    save ? QStringLiteral("ADD_SUBSCRIBELIST_FAILURE") : QStringLiteral("DEL_SUBSCRIBE_FAILURE"));
            // The rooms list shows each room's saved state as the engine now has it, after a refusal too.
            dialogs::evalPage(m_logic,
                QStringLiteral("%1(\"%2\", \"\")")
                    .arg(save ? QStringLiteral("on_collect_room_res") : QStringLiteral("on_uncollect_room_res"))
                    .arg(notice.result()));
        }
        // A failed collect is always told, but a failed uncollect only while this window is the
        // active one.
        if (!text.isEmpty() && (save || isActiveWindow()))
            dialogs::showFailureBox(this, text);
        return;
    }
    case C_SAVE_USER_DATA_MSG: {
        int result = -1;
        if (notice.isNull())
            CLogManager::Log_Main_Append(0, u"onmsg_save_userdata_res phead is null.");
        else if (notice.result() != 0)
            result = notice.result();
        dialogs::evalPage(m_logic, dialogs::scriptCall(QStringLiteral("on_save_userinfo"), QString::number(result)));
        // The profile's wait tells a refusal, over the dialog or, once it is closed, over the main window; a
        // notice without its head counts as one (-1, the system's error).
        m_logic.profileAnswered(notice.isNull() ? -1 : notice.result());
        return;
    }
    // Unlike the collect answers, a refusal here does not reach the page; on_delete_myroom runs
    // only for a zero result.
    case C_DELETE_ZONE_MSG:
        if (notice.isNull()) {
            CLogManager::Log_Main_Append(0, u"onmsg_delete_myzone_res phead is null.");
            dialogs::showFailureBox(this, GetString(QStringLiteral("UNKNOWN_ERROR")));
        } else if (notice.result() != 0) {
            dialogs::showFailureBox(this, GetString(QStringLiteral("EXIT_CURRENT_ROOM_FAILURE")));
        } else {
            // The left room's zone follows the head.
            const uint32_t zoneId = notice.value<uint32_t>(DeleteZoneAnswer::kZoneIdOffset);
            dialogs::evalPage(
                m_logic, dialogs::scriptCall(QStringLiteral("on_delete_myroom"), QString::number(zoneId)));
        }
        return;
    case C_USER_IMAGE_MSG:
        // The user whose picture changed follows the head.
        if (!notice.isNull() && notice.result() == 0 && notice.length() != 0
            && notice.value<uint64_t>(UserImageAnswer::kUserIdOffset) == m_userId)
            m_logic.refreshUserImage();
        return;
    default:
        return;
    }
}

void userinfoWidget::update_audio_dev(QString strin, QString strout)
{
    // Both names go in through one arg() call, so a "%2" inside the first name is not taken for
    // the second placeholder. The page is updated before the save because the save stores the
    // devices the page holds.
    dialogs::evalPage(
        m_logic, QStringLiteral("on_update_audio_dev(\"%1\", \"%2\")").arg(jsString(strin), jsString(strout)));
    m_logic.saveAudioVideoSettings();
}

void userinfoWidget::update_audio_dev(int in, int out)
{
    // With in 1 and out 0 the page runs update_audio_dev("1", "0"), and the save then follows as
    // for the named devices.
    dialogs::evalPage(m_logic, QStringLiteral("update_audio_dev(\"%1\", \"%2\")").arg(in).arg(out));
    m_logic.saveAudioVideoSettings();
}

bool userinfoWidget::close()
{
    // A close from code takes the same way as the page's cancel button, and the caller gets true
    // whatever the logic did.
    m_logic.btn_cancel_click();
    return true;
}

void userinfoWidget::closeEvent(QCloseEvent *event)
{
    // When OK or cancel started the close, closing() is already true, and this check keeps cancel
    // from running a second time.
    if (!m_logic.closing())
        m_logic.btn_cancel_click();
    event->accept();
}

void userinfoWidget::setplayer_qwidget(qulonglong widget)
{
    m_logic.set_video_hwnd(widget);
}
