// The hall's notice dispatcher: every notice is read through the bounded reader, offsets from the first data
// byte after the head.
#include "shell/hall/hallWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "chat/privatechatmgr.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/OwnUser.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"
#include "shell/popups/pop_Mgr.h"
#include "zelui/TextEscapes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QUrl>

#include <cstring>
#include <map>
#include <string>

namespace {

// The enter kind of an enter that follows notice 5000.
constexpr uint kFollowEnterKind = 6;

AudioApplication *app()
{
    return AudioApplication::instance();
}

// A box over the main window with the hall's size and no button captions.
int showBox(const QString &text, const QString &caption, int tipsType, int btnType)
{
    wndManager *windows = registry();
    // With no window manager the answer is -1. Callers compare the answer with 1, so a question
    // that could not be shown counts as declined.
    if (!windows)
        return -1;
    return windows->showMainMessageBox(text, caption, tipsType, btnType, false, 318, 143, QString(), QString());
}

// A UTF-16 error text that fills the data.
QString errorText(const NoticeReader &notice)
{
    // length() counts bytes and text16() takes UTF-16 units, hence the halving. 7 bytes give 3
    // units and the odd last byte is left out.
    return notice.text16(0, notice.length() / 2);
}

} // namespace

void hallWidget::onServerMsg(uint code, DataHead *data)
{
    // The data pointer is passed on unchecked. The handlers wrap it in a NoticeReader themselves,
    // except the system pop-up handler, which hands it to pop_Mgr as it came.
    switch (code) {
    case C_ENTER_ZOON_MSG:
        onmsg_enter_zone_res(data);
        break;
    case C_CREATE_ZONE_MSG:
        onmsg_create_zone_res(data);
        break;
    // Saving and unsaving a zone share one handler. The flag picks the page function and the
    // failure text, so the two cases must keep opposite values.
    case C_COLLECT_ZONE_MSG:
        onmsg_save_zone_res(data, true);
        break;
    case C_FIND_ZONE_MSG:
        onmsg_find_zone_res(data);
        break;
    case C_UNCOLLECT_ZONE_MSG:
        onmsg_save_zone_res(data, false);
        break;
    case C_DELETE_ZONE_MSG:
        onmsg_delete_zone(data);
        break;
    case C_ALTER_ROOMINFO_MSG:
        onmsg_alterroominfo_res(data);
        break;
    case C_ZONE_USERNUM_MSG:
        onmsg_zone_usernum(data);
        break;
    case C_QUERY_CREATE_ZONE_MSG:
        onmsg_query_create_zone_res(data);
        break;
    case C_USER_IMAGE_MSG:
        onmsg_user_image(data);
        break;
    case C_ROOM_IMAGE_MSG:
        onmsg_room_image(data);
        break;
    case C_WEB_AUTOLOGIN_MSG:
        onmsg_web_autologin(data);
        break;
    case C_USER_IMAGE_READY_MSG:
        onmsg_user_image_ready(data);
        break;
    case C_ROOM_IMAGE_READY_MSG:
        onmsg_room_image_ready(data);
        break;
    case C_VERSION_CHECK_MSG:
        onmsg_version_res(data);
        break;
    case C_ROOM_COVER_READY_MSG:
        onmsg_room_cover_ready(data);
        break;
    case C_ANCHOR_ROOM_LIST_MSG:
        onmsg_anchor_list(data);
        break;
    case C_ANCHOR_USERNUM_MSG:
        onmsg_anchor_usernum(data);
        break;
    case C_ZONE_ENTERED_NOTIFY:
        onmsg_zone_entered(data);
        break;
    case UPDATE_ZONE_INFO_NOTIFY:
        onmsg_update_zone_info(data);
        break;
    case C_ZONE_INFO_NOTIFY:
        onmsg_zone_info(data);
        break;
    case C_FOLLOW_ENTER_NOTIFY:
        onmsg_follow_enter(data);
        break;
    case C_MSGSRV_LOGIN_NOTIFY:
        onmsg_msgsrv_login(data);
        break;
    case C_SYS_POP_NOTIFY:
        onmsg_sys_pop(data);
        break;
    case C_ANCHOR_IDS_NOTIFY:
        onmsg_anchor_ids(data);
        break;
    default:
        break;
    }
}

// Success is handled whatever request it answers, while a refusal counts only for the current
// request. A refusal leaves m_tryEnterZone and m_tryEnterGroup set, because the password case and
// a later search answer still read them.
void hallWidget::onmsg_enter_zone_res(DataHead *data)
{
    CLogManager::Log_Main_Append(0, u"receive msg:C_ENTER_ZOON_MSG");
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    // Answers are matched to requests by their order, so each readable answer is counted here
    // before any decision is made. Returning earlier for some result would shift the matching of
    // the answers after it.
    const AnswerTrack::Kind kind = m_enterAnswers.answered();
    const int32_t result = notice.result();

    if (result == 0) {
        // The engine entered the room, late or not: the room view takes over from here.
        killTimerId(m_enterTimer);
        closeBox(m_enterTimeoutBox);
        // 0 means that no room is being entered. An id left here would make a later search that
        // finds the same zone pick up the old group.
        m_tryEnterZone = 0;
        m_tryEnterGroup = 0;
        if (wndManager *windows = registry())
            windows->showInputpassWnd(0, 0, 0);
        // The page's loading state is not ended on this path. stop_mumplay() does that once the
        // room view has its user list.
        return;
    }
    // A refusal of a request that timed out or was followed by another: the user has moved on.
    if (kind != AnswerTrack::Current)
        return;
    // Only the refusal of the current request gets this far, so the timer and the loading state
    // are its own. Stopping them for an older refusal would leave the newer request without a
    // time-out.
    killTimerId(m_enterTimer);
    evalLoading(false);

    switch (result) {
    // This refusal is not shown as a failure. The same zone and group go back to the hall logic
    // with the password flag set, which is why both members must survive until here.
    case GATE_ERROR_ENTER_NEED_PASS_WORD:
        // Without a zone waiting to be entered there is nothing to ask a password for.
        if (m_tryEnterZone != 0)
            m_logic.enter_zone(m_tryEnterZone, m_tryEnterGroup, true);
        break;
    // These two results end without a box. The timer and the loading state have already been dealt
    // with above the switch.
    case kEnterResultUnnamed:
    case GATE_RES_ERROR_COOKIE:
        break;
    case IDS_SERVERID_ERR:
        if (m_tryEnterZone != 0) {
            if (ZelAudioClientApp *client = clientApp())
                client->dropZone(m_tryEnterZone);
        }
        showBox(gateResultText(result), GetString(QStringLiteral("IDS_HALL")), 2, 0);
        break;
    // This box is a question (button type 1), and only the answer 1 starts the update check. Any
    // other answer leaves the user in the hall.
    case IDS_ENTERROOM_VERSION_ERR:
        if (showBox(gateResultText(result), GetString(QStringLiteral("IDS_TIPS")), 0, 1) == 1) {
            if (IMainWnd *main = mainWndInterface())
                main->checkUpdate(1);
        }
        break;
    case GATE_ERROR_ID_IN_BLACK:
        showBox(GetString(QStringLiteral("IDS_ADDBLACK_ID")), GetString(QStringLiteral("IDS_HALL")), 2, 0);
        break;
    case GATE_ERROR_IP_IN_BLACK:
        showBox(GetString(QStringLiteral("IDS_ADDBLACK_IP")), GetString(QStringLiteral("IDS_HALL")), 2, 0);
        break;
    case GATE_ERROR_KICKED:
        showBox(GetString(QStringLiteral("IDS_KICKOUT_ROOM")), GetString(QStringLiteral("IDS_HALL")), 2, 0);
        break;
    default:
        showBox(gateResultText(result), GetString(QStringLiteral("IDS_HALL")), 2, 0);
        break;
    }
}

// Sorts the answer by the search it belongs to before touching the timer or the page. A replaced
// search changes nothing, a late one counts only when it found something, and the current one
// counts either way.
void hallWidget::onmsg_find_zone_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    const AnswerTrack::Kind kind = m_searchAnswers.answered();
    // A newer search waits: its own answer decides.
    if (kind == AnswerTrack::Replaced)
        return;
    const int32_t result = notice.result();
    // The user was already told that this search timed out, so a late refusal adds nothing. A late
    // success goes on: it closes the time-out box and enters the room.
    if (result != 0 && kind == AnswerTrack::Late)
        return;

    killTimerId(m_searchTimer);
    closeBox(m_searchTimeoutBox);
    evalLoading(false);
    if (result != 0) {
        showNoticeBox(errorText(notice));
        return;
    }
    const uint32_t found = notice.value<uint32_t>(ZoneIdAnswer::kZoneIdOffset);
    // Zone id 0 stands for no room, so the search ends here with the loading state cleared and no
    // box.
    if (found == 0)
        return;
    // The search answer brings only a zone id. The group is reused only when the found zone is the
    // one being entered: with zone 500 and group 7 pending, finding 500 enters group 7, while
    // finding 501 enters group 0.
    const uint64_t group = found == m_tryEnterZone ? m_tryEnterGroup : 0;
    m_logic.enterFoundZone(found, group);
}

void hallWidget::onmsg_create_zone_res(DataHead *data)
{
    // The create question is cleared before the notice is looked at, so even an unreadable answer
    // does not leave it pending.
    m_logic.clearCreateQuestion();
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    if (notice.result() == 0 && notice.length() != 0) {
        const uint32_t zoneId = notice.value<uint32_t>(0);
        CZoneRecord zone;
        ZelAudioClientApp *client = clientApp();
        // The notice carries only the new zone's id, and its record comes from the engine client.
        // If that fails, the room list is not updated, but the result window still opens with the
        // id and an empty name.
        const bool fetched = client && client->getMyZoneById(zoneId, zone.record());
        if (fetched)
            m_logic.on_update_myroom_list(zone.constRecord());
        if (wndManager *windows = registry())
            windows->showCreatezoneresWnd(zoneId, fetched ? zone.name() : QString());
        return;
    }
    // A success without a zone id lands here and ends silently. Without this return it would be
    // reported as a refusal below.
    if (notice.result() == 0)
        return;
    // Every refusal is told, once, here: what was refused, and why in the engine's words, or by its code when it
    // gave none. The create-room dialog goes without a word of its own.
    const QString given = errorText(notice).trimmed();
    const QString text = GetString(QStringLiteral("IDS_CREATE_ZONE_FAILED"))
                             .arg(given.isEmpty() ? gateResultText(notice.result()) : given);
    if (wndManager *windows = registry())
        windows->showMessageBox(this, text, QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void hallWidget::onmsg_save_zone_res(DataHead *data, bool save)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    if (notice.result() == 0) {
        uint32_t zoneId = 0;
        // read() tells whether the id was there, so an answer too short for it calls no page
        // function. With zone 1234 the page gets on_zone_saved(1234) or on_zone_unsaved(1234).
        if (notice.read(ZoneIdAnswer::kZoneIdOffset, zoneId)) {
            m_logic.call_js(QStringLiteral("%1(%2)")
                                .arg(save ? QStringLiteral("on_zone_saved") : QStringLiteral("on_zone_unsaved"))
                                .arg(zoneId));
        }
        return;
    }
    // A failure is told only to a user who is looking at the hall.
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf() does not count the widget itself, so hasFocus() covers the case where the
    // hall widget holds the focus rather than one of its children.
    if (hasFocus() || (focus && isAncestorOf(focus)))
        showNoticeBox(
            GetString(save ? QStringLiteral("ADD_SUBSCRIBELIST_FAILURE") : QStringLiteral("DEL_SUBSCRIBE_FAILURE")));
}

// Only an accepted deletion with a full 4-byte zone id removes the room from the page's list. A
// refusal is not reported here.
void hallWidget::onmsg_delete_zone(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() == 0 && notice.length() >= 4)
        m_logic.on_delete_myroom(notice.value<uint32_t>(0));
}

// Any readable answer ends in on_save_roominfo(), so the page learns the outcome of its save even
// when the zone id is missing. The room's record is refreshed before that call.
void hallWidget::onmsg_alterroominfo_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    QString error;
    if (notice.result() == 0) {
        if (notice.length() >= 4) {
            CZoneRecord zone;
            zone.fetch(clientApp(), notice.value<uint32_t>(0));
            m_logic.on_update_myroom_info(zone.constRecord());
        }
    } else {
        error = GetString(QStringLiteral("CHG_ROOM_DATA_FAILURE"));
    }
    // The result is sent as an unsigned number, so -1 reaches the page as "4294967295". jsString()
    // prepares the error text for its place inside the quoted script argument; on success that
    // text is empty.
    m_logic.call_js(QStringLiteral("on_save_roominfo(\"%1\", \"%2\")")
                        .arg(QString::number(uint32_t(notice.result())), jsString(error)));
}

void hallWidget::onmsg_zone_usernum(DataHead *data)
{
    const NoticeReader notice(data);
    // Numbers that come while the page loads wait in its view for the page.
    if (notice.isNull() || notice.result() != 0)
        return;
    // Pairs of zone id and user number; a later pair for the same zone replaces the earlier.
    std::map<uint64_t, uint32_t> numbers;
    // The division rounds down, so an incomplete pair at the end of the data is not read.
    const int pairs = notice.length() / ZoneUserNumNotice::kPairSize;
    for (int i = 0; i < pairs; ++i) {
        const int pair = i * ZoneUserNumNotice::kPairSize;
        // The id is 32 bits wide in the notice and widened to 64 bits as the map's key, the form
        // the hall logic takes.
        numbers[notice.value<uint32_t>(pair + ZoneUserNumNotice::kZoneIdOffset)]
            = notice.value<uint32_t>(pair + ZoneUserNumNotice::kUserNumOffset);
    }
    m_logic.on_time_refeash_zonenum(numbers);
}

void hallWidget::onmsg_query_create_zone_res(DataHead *data)
{
    // The timer and the loading state end before the notice is checked. An unreadable answer would
    // otherwise leave the page loading until the time-out reported a question that had been
    // answered.
    killTimerId(m_createChannelTimer);
    evalLoading(false);
    m_logic.clearCreateQuestion();
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    if (notice.result() != 0) {
        showNoticeBox(errorText(notice));
        return;
    }
    if (notice.length() == 0) {
        showNoticeBox(QString());
        return;
    }
    const uint32_t offeredZone = notice.value<uint32_t>(QueryCreateZoneAnswer::kZoneIdOffset);
    const uint32_t allowed = notice.value<uint32_t>(QueryCreateZoneAnswer::kAllowedOffset);
    if (allowed > 0) {
        // The window takes a signed count, so the allowed number is capped first: 3000000000
        // becomes 2147483647 instead of turning negative.
        if (wndManager *windows = registry())
            windows->showCreatezoneWnd(int(qMin<uint32_t>(allowed, INT32_MAX)), offeredZone);
        return;
    }
    // Reached when the question was answered without an error but the allowed number is 0. No
    // create window opens and the user is told why.
    showBox(GetString(QStringLiteral("PRESENT_CANNOT_CREATE_ROOM")), QString(), 0, 0);
}

// Only the user's own picture matters here; a notice about somebody else is dropped.
// onmsg_user_image_ready() is the one that also serves other users.
void hallWidget::onmsg_user_image(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() != 0 || notice.length() < 8)
        return;
    const uint64_t userId = notice.value<uint64_t>(0);
    if (userId == 0 || userId != m_logic.getMyUserId())
        return;
    m_logic.on_myhead_changed(userId);
    // roleId() is a signal used as a question: its value comes from the connected slot, and with
    // none connected it is 0. As userId is not 0 here, that case never matches.
    if (emit roleId() == userId)
        emit changeRoleHeadPic(userId);
}

void hallWidget::onmsg_room_image(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() == 0 && notice.length() >= 4)
        m_logic.on_roomimage_complete(notice.value<uint32_t>(0));
}

// The signed-in feedback page the title bar's feedback button asked for opens in the desktop's browser; the
// room dialogs take the answers of their own kinds.
void hallWidget::onmsg_web_autologin(DataHead *data)
{
    constexpr uint32_t kFeedbackPage = 0;
    const NoticeReader notice(data);
    // The data starts with a 4-byte page kind followed by the address, so 4 bytes or fewer hold no
    // address. Other kinds are left to the room dialogs.
    if (notice.result() != 0 || notice.length() <= 4 || notice.value<uint32_t>(0) != kFeedbackPage)
        return;
    // The address fills the rest as UTF-16: 24 bytes of data leave 20 after the kind, which is 10
    // units.
    const QUrl page(notice.text16(4, (notice.length() - 4) / 2));
    // The address is about to be handed to the desktop, which picks a program by its scheme.
    // Whatever isWebUrl() does not accept is dropped without a box.
    if (!DesktopShell::isWebUrl(page))
        return;
    // This is a signed-in page, so the log takes the form loggableUrl() returns rather than the
    // address itself.
    CLogManager::Log_Main_Append(0, u"feedback page: %s", DesktopShell::loggableUrl(page));
    if (!DesktopShell::openUrl(page)) {
        if (wndManager *windows = registry())
            windows->showMessageBox(this, GetString(QStringLiteral("IDS_NO_WEB_BROWSER")), QString(), 2, 0, false, 318,
                143, QString(), QString(), 0);
    }
}

void hallWidget::onmsg_user_image_ready(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() != 0 || notice.length() < UserImageReadyNotice::kLength)
        return;
    const uint64_t userId = notice.value<uint64_t>(UserImageReadyNotice::kUserIdOffset);
    if (userId != 0 && userId == m_logic.getMyUserId()) {
        // The user's own record is read afresh from the engine client, so the page gets it
        // together with the picture.
        const UserRecord me = OwnUser::read(clientApp());
        m_logic.on_myheadimage_complete(0, userId, me);
    }
    // Unlike the page call above, this applies to any user: the role picture changes whenever the
    // notice is about the user roleId() names.
    if (userId != 0 && emit roleId() == userId)
        emit changeRoleHeadPic(userId);
    // An open private chat with the user takes the new picture as its icon.
    if (userId != 0)
        privatechatmgr::instance()->refresh_user_image(userId);
}

void hallWidget::onmsg_room_image_ready(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() == 0 && notice.length() >= 4)
        m_logic.on_roomimage_complete(notice.value<uint32_t>(0));
}

void hallWidget::onmsg_room_cover_ready(DataHead *data)
{
    const NoticeReader notice(data);
    // The zone id does not have to be the first field, so the length must reach the end of its 4
    // bytes, not just 4.
    if (notice.result() != 0 || notice.length() < RoomCoverReadyNotice::kZoneIdOffset + 4)
        return;
    m_logic.on_room_cover_ready(notice.value<uint32_t>(RoomCoverReadyNotice::kZoneIdOffset));
}

void hallWidget::onmsg_version_res(DataHead *data)
{
    // The updating state is cleared before the first return. A failed check, a declined question
    // or an already current version would otherwise leave the main window marked as updating.
    if (IMainWnd *main = mainWndInterface())
        main->setUpdating(false);
    const NoticeReader notice(data);
    // For this notice a result that is not 0 means the check was answered.
    if (notice.isNull() || notice.result() == 0 || notice.length() == 0) {
        showNoticeBox(GetString(QStringLiteral("IDS_UPDATE_ERROR")));
        return;
    }
    const QString version
        = QString::fromLatin1(notice.text8(VersionCheckAnswer::kVersionOffset, VersionCheckAnswer::kVersionChars));
    // The version text "0" means that there is nothing newer; the user is told and no installer is
    // run.
    if (version == QLatin1String("0")) {
        showBox(GetString(QStringLiteral("IDS_NEWEST_VERSION")), QString(), 0, 0);
        return;
    }
    const bool forced = notice.value<uint32_t>(VersionCheckAnswer::kForcedOffset) != 0;
    // A forced update skips the question because the left side is already false. Otherwise only
    // the answer 1 goes on, and a box that could not be shown counts as a no.
    if (!forced
        && showBox(GetString(QStringLiteral("IDS_QUERY_UPDATE")), GetString(QStringLiteral("IDS_TIPS")), 0, 1) != 1)
        return;
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    const std::u16string installer = (version + QStringLiteral(".000")).toStdU16String();
    const std::u16string commandLine = CPlatformConfig::instance().GetCmdLine().toStdU16String();
    // The program quits only when the installer was started. If runUpdate() fails, it keeps
    // running and the launcher flag is left as it was.
    if (client->runUpdate(installer.c_str(), commandLine.c_str())) {
        // The installer restarts the program: the launcher is not started again at exit.
        app()->bNeverStartApp = true;
        QCoreApplication::quit();
    }
}

// The hall logic gets the reader itself and takes the list apart. The reader is a local of this
// handler, so the logic must finish with it during the call; the other two anchor handlers work
// the same way.
void hallWidget::onmsg_anchor_list(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0)
        m_logic.onAnchorRoomInfo(notice);
}

void hallWidget::onmsg_anchor_usernum(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0)
        m_logic.onAnchorUserNum(notice);
}

void hallWidget::onmsg_anchor_ids(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0)
        m_logic.onAnchorList(notice);
}

void hallWidget::onmsg_zone_entered(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0)
        m_logic.call_js(QStringLiteral("on_insert_recently_list()"));
}

void hallWidget::onmsg_update_zone_info(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() != 0 || notice.length() < 4)
        return;
    CZoneRecord zone;
    // The notice names only the zone, so its record is fetched through the engine client and then
    // takes the same path to the page as an accepted room edit.
    zone.fetch(clientApp(), notice.value<uint32_t>(0));
    m_logic.on_update_myroom_info(zone.constRecord());
}

void hallWidget::onmsg_zone_info(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.result() != 0 || notice.length() < ZoneInfoNotice::kMinLength)
        return;
    const uint64_t userId = notice.value<uint64_t>(ZoneInfoNotice::kUserIdOffset);
    const uint64_t experience = notice.value<uint64_t>(ZoneInfoNotice::kExperienceOffset);
    CLogManager::Log_Main_Append(
        0, u"[hall]recv C_ZONE_INFO_NOTIFY msg: user=%I64d, experience=%I64d.", userId, experience);
    // The log line above is written for every user, but the score changes only for the user's own
    // id and only with the score flag set. The low 32 bits of the experience are passed on:
    // 4294967301 arrives as 5.
    if (userId == m_logic.getMyUserId()
        && (notice.value<uint32_t>(ZoneInfoNotice::kFlagsOffset) & ZoneInfoNotice::kFlagScoreChanged))
        m_logic.update_score_grade(uint32_t(experience & 0xFFFFFFFFu));
}

void hallWidget::onmsg_follow_enter(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < FollowEnterNotice::kMinLength)
        return;
    // A visible main window is just activated. A hidden one must first be opened through
    // open_mainwnd(), and only if that succeeds is it forced to the front.
    if (QWidget *main = mainWidget()) {
        if (main->isVisible()) {
            activateWnd(main);
        } else if (IMainWnd *frame = mainWndInterface(); frame && frame->open_mainwnd()) {
            forceForegroundWnd(main);
        }
    }
    // The room is entered even when the window could not be brought up. The password byte is a
    // flag, with any value but 0 meaning that a password is needed.
    m_logic.enter_zone_complex(notice.value<uint32_t>(FollowEnterNotice::kZoneIdOffset),
        notice.value<uint64_t>(FollowEnterNotice::kGroupIdOffset),
        notice.value<uint8_t>(FollowEnterNotice::kPasswordOffset) != 0, kFollowEnterKind);
}

void hallWidget::onmsg_msgsrv_login(DataHead *data)
{
    const NoticeReader notice(data);
    // app() is tested here because the next statement goes through it to reach the second engine
    // application.
    if (notice.isNull() || notice.result() != 0 || !app())
        return;
    ZelAudioApp *second = app()->getAppLogic()->getAudioApp();
    if (!second)
        return;
    // A result other than 0 is only logged; the login is not tried again here and the user sees no
    // box.
    const uint32_t result = second->msgsrvLogin();
    if (result != 0)
        CLogManager::Log_Main_Append(0, u"gate2 gate_login_msgsrv call rtn=%u.", result);
}

void hallWidget::onmsg_sys_pop(DataHead *data)
{
    // The manager reads the notice through the bounded reader and drops one shorter than its layout.
    pop_Mgr::instance()->AddSysPopNotice(data);
}
