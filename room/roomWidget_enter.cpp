// Entering a zone and a group, laying the room out for the group's app mode, being moved, losing a group,
// being put out of the zone, and leaving.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/privatechatmgr.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/ExpandBtn.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "live/usePageVideo.h"
#include "live/vedioStageWidget.h"
#include "room/SliderWidget.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIRichEdit.h"
#include "zelui/UIVTreeScene.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QUrl>

#include <cstring>

namespace {

// The welcome line holds at most 127 characters.
constexpr int kWelcomeUnits = 128;
constexpr int kNoticeLineUnits = 256;

// Entries started from a link or a jump show no welcome line.
constexpr int32_t kJumpEntry = 2;

// The stage page, below the client's page folder.
constexpr const char *kStagePage = "/video/index.html";

constexpr const char *kRightPaneStyle = "QWidget#rightmainwidget{background-color:rgb(227,238,238);}";

int32_t &jumpMark()
{
    static int32_t none = -1;
    AudioApplication *app = AudioApplication::instance();
    return app ? app->enterGroupType : none;
}

void showBox(const char *textKey, const QString &caption)
{
    if (wndManager *manager = registry())
        manager->showMainMessageBox(
            GetString(QLatin1String(textKey)), caption, 2, 0, false, 318, 143, QString(), QString());
}

} // namespace

void roomWidget::onmsg_enterzone_msg(DataHead *data)
{
    m_pendingDivertMark = false;
    m_pendingDivertText.clear();
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    const int32_t result = notice.result();
    CLogManager::Log_Main_Append(0, u"roomWidget::onmsg_enterzone_msg, code=%u.", uint32_t(result));
    switch (result) {
    case 0:
        m_enterTick = AppClock::tickCount();
        m_enterStarted = true;
        m_welcome = true;
        // The chat lines of the room before go here, ahead of this room's first lines: the entry text, the
        // welcome line and the first chat lines come before the zone's group list does. The rest of a room
        // entered from inside another goes with that list, which brings this room's tree.
        m_roomChat.on_page_close(0);
        m_videoChat.on_page_close(0);
        // The room's ids are known from here on: the group entry's welcome and notice request need them.
        readCurrentRoom();
        // What is said in the room before its group entry is answered (a broadcast) finds the chat of the group
        // being entered, at a first entry too.
        takeGroupChat();
        showUserInfoList(false);
        if (notice.length() >= EnterZoneNotice::kLength)
            m_freeGift.setFlowerNums(1, 0, 0);
        break;
    // The hall answers these itself (a password to ask for, a session the gate no longer knows); the room is
    // not left for them.
    case GATE_ERROR_ENTER_NEED_PASS_WORD:
    case kEnterResultUnnamed:
    case GATE_RES_ERROR_COOKIE:
        break;
    default:
        on_exit2hall();
        break;
    }
}

void roomWidget::onmsg_entergroup_msg(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull()) {
        switch (notice.result()) {
        case GATE_ERROR_ID_IN_BLACK:
            showBox("IDS_ADDBLACK_ID", GetString(QStringLiteral("IDS_HALL")));
            break;
        case GATE_ERROR_IP_IN_BLACK:
            showBox("IDS_ADDBLACK_IP", GetString(QStringLiteral("IDS_HALL")));
            break;
        case GATE_ERROR_KICKED:
            Chat_AppendText(GetString(QStringLiteral("IDS_KICKOUT_ROOM_ERROR")), 1, QLatin1String(kWarnColour));
            break;
        default:
            break;
        }
        showUserInfoList(false);
        if (wndManager *manager = registry())
            manager->showInputpassWnd(0, 0, 0);

        const uint64_t groupId = notice.length() >= EnterGroupNotice::kMinLength
            ? notice.value<uint64_t>(EnterGroupNotice::kGroupIdOffset)
            : 0;
        if (notice.length() >= EnterGroupNotice::kMinLength && !m_roomLogic.isGroupInZone(groupId)) {
            // A group the zone does not have would become the room's group and every later request's.
            CLogManager::Log_Main_Append(0, u"enter group notice names group %I64u outside zone %u; kept group %I64u.",
                groupId, m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
        } else if (notice.length() >= EnterGroupNotice::kMinLength) {
            const uint32_t zoneId = m_roomLogic.getZoneId();
            m_roomLogic.setGroupId(groupId);
            enterGroupDone();
            if (isMicCardRoom())
                m_micCard.setRoom(true, zoneId, groupId);
            m_treeFlags |= kTreeManagersStale;
            if (m_activeChat)
                m_activeChat->on_reset_font_info();
            privatechatmgr::instance()->set_room(zoneId, groupId);
            const int32_t mark = jumpMark();
            if (mark != kJumpEntry && mark != 0) {
                if (m_welcome) {
                    showRoomEnterText();
                    m_welcome = false;
                }
                showWelcomeLine(groupId);
            }
            clearQueueView();
        }
    }
    jumpMark() = -1;
    if (m_userTree)
        m_userTree->EnsureVisible(findGroupItem(m_roomLogic.getGroupId()));
}

void roomWidget::showWelcomeLine(uint64_t groupId)
{
    GroupRecord group;
    readGroup(clientApp(), groupId, &group);
    const QString name
        = NoticeReader(&group, int(sizeof group)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
    Chat_AppendText(bundleLineWithin("IDS_WELCOME_ENTER_ROOM", kWelcomeUnits - 1, name), 1, QLatin1String(kInfoColour));
}

void roomWidget::takeGroupChat()
{
    m_activeChat = m_roomLogic.get_appmode() == 2 ? &m_videoChat : &m_roomChat;
    m_activeChat->set_room(m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
}

void roomWidget::readCurrentRoom()
{
    CurRoomInfo room;
    if (!readCurRoom(clientApp(), &room))
        return;
    const NoticeReader record(&room, int(sizeof room));
    m_roomLogic.setZoneId(record.value<uint32_t>(CurRoomInfo::kZoneIdOffset));
    m_roomLogic.setGroupId(record.value<uint64_t>(CurRoomInfo::kGroupIdOffset));
}

void roomWidget::showRoomEnterText()
{
    CurRoomInfo room;
    if (!readCurRoom(clientApp(), &room))
        return;
    const QString text
        = NoticeReader(&room, int(sizeof room)).text16(CurRoomInfo::kEntryTextOffset, CurRoomInfo::kEntryTextUnits);
    if (!text.isEmpty())
        Chat_AppendText(text, 0, QLatin1String(kWarnColour));
}

void roomWidget::restoreNoticePane()
{
    RoomWidgets &ui = m_ui;
    // initWebViews made this connection already: a second one would reset and push the notice twice.
    connect(ui.noticeview, &QWebView::loadFinished, &m_notice, &notice_logic::load_finish, Qt::UniqueConnection);
    m_notice.view = ui.noticeview;
    if (m_videoTitleView)
        disconnect(m_videoTitleView, &QWebView::loadFinished, &m_notice, &notice_logic::load_finish);
    ui.notice_inputBox->setParent(ui.noticeview);
    ui.rightmainwidget->setStyleSheet(QLatin1String(kRightPaneStyle));
}

void roomWidget::moveNoticeToVideoTitle()
{
    RoomWidgets &ui = m_ui;
    disconnect(ui.noticeview, &QWebView::loadFinished, &m_notice, &notice_logic::load_finish);
    connect(m_videoTitleView, &QWebView::loadFinished, &m_notice, &notice_logic::load_finish, Qt::UniqueConnection);
    m_notice.view = m_videoTitleView;
    ui.notice_inputBox->setParent(m_videoTitleView);
    ui.rightmainwidget->setStyleSheet(QStringLiteral("QWidget#rightmainwidget{background-color:transparent;}"));
}

void roomWidget::dockUserPanel()
{
    MaskWidget *panel = m_ui.leftmainwidget;
    panel->floatWnd(false);
    if (m_ui.ClientLayoutH->indexOf(panel) < 0)
        m_ui.ClientLayoutH->insertWidget(0, panel);
    panel->show();
    emit set_inputfocus();
}

void roomWidget::setHeadBarVisible(bool visible)
{
    if (m_headBar)
        m_headBar->setVisible(visible);
}

void roomWidget::clearGroupStage()
{
    RoomWidgets &ui = m_ui;
    // The host program, the page video, the video title with the notice and the anchor card of a live-video
    // group, the stage page of a stage group: whatever the group before showed goes, so that every group is laid
    // out from the same start as at a fresh entry.
    m_proxy.closeProxyWnd();
    m_proxy.m_bNoRestart = true;
    if (m_videoPane)
        m_videoPane->hide();
    if (m_videoContainer)
        m_videoContainer->hide();
    ui.anchorView->hide();
    ui.gamePanel->hide();
    ui.stage_vedio->hide();
    ui.expandStrip->hide();
    ui.collpase_gameview_btn->hide();
    restoreNoticePane();
    ui.vSeparator->show();
    ui.Root->show();
}

void roomWidget::enterGroupDone()
{
    RoomWidgets &ui = m_ui;
    const uint32_t zoneId = m_roomLogic.getZoneId();
    const uint64_t groupId = m_roomLogic.getGroupId();
    const uint mode = m_roomLogic.get_appmode();
    m_videoLogic.view = nullptr;
    clearGroupStage();

    if (mode == 2) {
        m_roomChat.on_show_card(0, false);
        m_freeGift.setView(ui.gameChatView, 1);
        setHeadBarVisible(true);
        showUserInfoList(false);
        // The user panel floats over the video instead of taking a column of its own.
        ui.ClientLayoutH->removeWidget(ui.leftmainwidget);
        ui.leftmainwidget->floatWnd(true);
        for (QWidget *pane : { static_cast<QWidget *>(ui.noticeview), static_cast<QWidget *>(ui.micardview),
                 ui.BlackWidget, static_cast<QWidget *>(ui.InterView), static_cast<QWidget *>(ui.frameVLine) })
            pane->hide();
        ui.gamePanel->show();
        m_videoChat.view = ui.gameChatView;
        takeGroupChat();
        if (usePageVideo(groupId)) {
            // The video shows in the page: the video pane takes the room's right column. The page's video window
            // is bound once the page is the video area's again, so a loaded page keeps its window.
            if (m_videoPane) {
                m_videoPane->show();
                m_videoLogic.view = m_videoPane;
            }
            m_videoLogic.bindVideoWnd();
            m_videoLogic.InitGameSurface(1, false);
            m_videoLogic.refresh_group_name(m_roomLogic.getGroupName(groupId));
            m_videoLogic.refresh_group_num(countGroupUsers(findGroupItem(groupId)));
        } else {
            // The host program shows the video under the title: the first state builds them, and a new host
            // starts in the pane.
            if (m_videoContainer)
                m_videoContainer->show();
            m_videoLogic.bindVideoWnd();
            m_videoLogic.InitGameSurface(1, false);
            if (m_proxyView) {
                m_proxy.creatProxyWnd();
                m_proxy.m_bNoRestart = false;
            }
            // The title shows this group from now on, whether its page loads now or was loaded before.
            if (m_videoTitleView) {
                moveNoticeToVideoTitle();
                m_videoTitle.loadFinished(true);
                ui.vSeparator->hide();
            }
        }
        m_notice.reset();
        m_notice.authchange_notify();
        m_notice.reqnoticeinfo(0, zoneId, groupId);
        // The room view is still hidden at a first entry (the user list shows it later): the strip that opens
        // the user list must be there all the same.
        ui.expandStrip->show();
        ui.collpase_gameview_btn->show();
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_ENTER_GROUP_MSG msg success.");
    } else if (mode == 6) {
        setHeadBarVisible(false);
        ui.Root->hide();
        ui.stage_vedio->show();
        on_mic();
        // Entering another stage group keeps the page that is loaded.
        ui.stage_vedio->loadUrl(QUrl::fromLocalFile(cusWebCtrl::webresFolder() + QLatin1String(kStagePage)), false);
        ui.stage_vedio->enterGroup();
        m_roomChat.on_show_card(0, false);
    } else {
        const bool blank = mode == 3 || mode == 4;
        if (!blank)
            m_freeGift.setView(ui.InterView, 2);
        setHeadBarVisible(true);
        m_roomChat.view = ui.InterView;
        takeGroupChat();
        if (blank) {
            m_roomChat.on_set_dropdown_status(1);
            m_roomChat.on_set_animate(3);
        } else {
            m_roomChat.on_set_animate(0);
            m_roomChat.on_set_dropdown_status(1);
            m_roomChat.on_show_card(0, false);
        }
        ui.InterView->show();
        ui.frameVLine->show();
        dockUserPanel();
        const int paneMode = blank ? 2 : 1;
        if (m_rightPaneMode != paneMode) {
            showInfoPane(paneMode);
            if (!blank)
                m_notice.ainmationaction();
        } else {
            // A live-video group entered before hid the pane the mode keeps.
            showInfoPane(paneMode);
        }
        m_noticeReset = false;
        m_notice.authchange_notify();
        m_notice.reqnoticeinfo(0, zoneId, groupId);
        if (blank)
            m_freeGift.setView(ui.InterView, 2);
    }
    emit show_palybar(!ui.leftmainwidget->isVisible());
    ui.chat_inputBox->set_text(QString());
    ui.gameplay_inputBox->set_text(QString());
}

void roomWidget::onmsg_change_group_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    if (notice.result() == GATE_ERROR_ENTER_NEED_PASS_WORD) {
        const QVariant tried = property("try.groupid");
        enterGroup(tried.isValid() ? tried.toULongLong() : 0, true);
        return;
    }
    if (wndManager *manager = registry())
        manager->showInputpassWnd(0, 0, 0);
    if (notice.value<uint64_t>(ChangeGroupAnswer::kUserIdOffset) == m_roomLogic.getMyUserId())
        jumpMark() = -1;
    if (notice.result() == GATE_ERROR_KICKED) {
        Chat_AppendText(GetString(QStringLiteral("IDS_KICKOUT_ROOM_ERROR")), 2, QLatin1String(kWarnColour));
        return;
    }
    if (wndManager *manager = registry())
        manager->showMainMessageBox(
            gateResultText(uint32_t(notice.result())), QString(), 2, 0, false, 318, 143, QString(), QString());
}

void roomWidget::enterGroup(uint64_t groupId, bool askPassword)
{
    setProperty("try.groupid", QVariant::fromValue<qulonglong>(groupId));
    // Members and guests must give a protected group's password; a group manager only when the engine asked.
    // An engine that asks although the group's record shows no password gets the dialog too, so the answer
    // cannot start the same refused entry over and over.
    const bool locked = isGroupPasswordProtected(groupId) && !m_roomLogic.isManager() && !m_roomLogic.isAboveMember();
    if (askPassword || locked) {
        // Without the zone the dialog enters the group; an open dialog takes askPassword as "wrong password".
        if (wndManager *manager = registry())
            manager->showInputpassWnd(0, groupId, askPassword ? 1 : 0);
        return;
    }
    if (ZelAudioClientApp *engine = clientApp())
        engine->enterGroup(groupId, nullptr, 0);
}

void roomWidget::onmsg_change_group_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < MovedUserNotice::kMinLength)
        return;
    const uint64_t userId = notice.value<uint64_t>(MovedUserNotice::kUserIdOffset);
    const uint64_t newGroup = notice.value<uint64_t>(MovedUserNotice::kToGroupOffset);
    if (userId != 0 && userId == m_roomLogic.getMyUserId() && !m_roomLogic.isGroupInZone(newGroup)) {
        // The own user's group must be one of the zone's; an unknown one leaves the user where he is.
        CLogManager::Log_Main_Append(0,
            u"change group notice moves me to group %I64u outside zone %u; kept group %I64u.", newGroup,
            m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
        return;
    }
    moveUserInTree(userId, newGroup);

    const QVariant hop = property("drag.hop");
    if (hop.isValid() && hop.toULongLong() != 0 && hop.toULongLong() == userId) {
        if (m_dragRestoreTimer != 0) {
            killTimer(m_dragRestoreTimer);
            m_dragRestoreTimer = 0;
        }
        setProperty("drag.hop", QVariant());
    }
    if (userId != 0 && userId == m_roomLogic.getMyUserId()) {
        m_roomLogic.stopAccompaniment();
        if (m_roomLogic.getGroupId() == newGroup && m_userTree)
            m_userTree->EnsureVisible(findGroupItem(newGroup));
        m_roomLogic.setGroupId(newGroup);
        chatLogic *chat = m_roomLogic.get_appmode() == 2 ? &m_videoChat : &m_roomChat;
        chat->set_room(m_roomLogic.getZoneId(), newGroup);
        chat->on_page_close(1);
        chat->on_boardmsg_display();
        chat->on_reset_font_info();
        const int32_t mark = jumpMark();
        if (mark == 0 || mark == 1 || mark == kJumpEntry)
            on_location_me();
        CLogManager::Log_Main_Append(0, u"ClearGamePlayState at C_CHANGE_GROUP_NOTIFY.");
        m_videoLogic.ClearGamePlayState(0);
    }
    refreash_usrmicstate(userId, false);
}

void roomWidget::onmsg_del_group_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < DelGroupNotice::kMinLength)
        return;
    removeGroupItem(notice.value<uint64_t>(DelGroupNotice::kGroupIdOffset));
    UserRoomInfo oper;
    if (!readRoomUser(clientApp(), notice.value<uint64_t>(DelGroupNotice::kOperatorIdOffset), &oper))
        return;
    const QString operatorName
        = NoticeReader(&oper, int(sizeof oper)).text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    // The group's name is the notice's own field, never read past it.
    const QString groupName = notice.text16(DelGroupNotice::kNameOffset, DelGroupNotice::kNameUnits);
    const QString line = bundleLineWithin("IDS_DEL_GROUP_NOTICE", kNoticeLineUnits - 1, operatorName, groupName);
    if (!line.isEmpty())
        Chat_AppendText(line, 1, QLatin1String(kInfoColour));
}

void roomWidget::onmsg_kickout_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.length() < KickoutNotice::kMinLength)
        return;
    on_exit2hall();
    const uint64_t kind = notice.value<uint64_t>(KickoutNotice::kKindOffset);
    CLogManager::Log_Main_Append(0, u"recv kickoutuser notify id=%u.", uint32_t(kind));
    if (kind == 2) {
        if (ZelAudioClientApp *engine = clientApp())
            engine->dropZone(notice.value<uint32_t>(KickoutNotice::kZoneIdOffset));
    }
    showBox("IDS_ZONE_REENTER", QString());
}

void roomWidget::on_exit2hall()
{
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    CLogManager::Log_Main_Append(0, u"roomWidget::on_exit2hall, zone=%u.", m_roomLogic.getZoneId());
    m_roomLogic.evalBottomJs(QStringLiteral("change_popup_music_status()"));
    privatechatmgr::instance()->clear_room();
    if (isMicCardRoom()) {
        m_roomChat.on_set_animate(0);
        m_roomChat.on_set_dropdown_status(1);
        m_micCard.setRoom(false, 0, 0);
    }
    before_exit_release();
    m_roomLogic.exit_room();
    showHallOfParent();
}

void roomWidget::before_exit_release()
{
    m_roomChat.on_page_close(0);
    m_videoChat.on_page_close(0);
    releaseRoomState();
}

void roomWidget::releaseRoomState()
{
    m_micCard.quitCard();
    // A talk going on ends with the room.
    if (AudioApplication *app = AudioApplication::instance())
        app->releaseTalkKey();
    emit exit_fullscreen_player();
    emit close_room_broadcast();
    m_videoLogic.m_livePermission = 0;
    CLogManager::Log_Main_Append(0, u"ClearGamePlayState at before_exit_release.");
    m_videoLogic.ClearGamePlayState(0);
    clearHeadBar();
    if (m_userTree) {
        m_userTree->deleteAllItems();
        m_userTree->relayout();
    }
    if (m_userCountTimer != 0) {
        killTimer(m_userCountTimer);
        m_userCountTimer = 0;
    }
    m_ui.mcb_dropdown->hide();
    m_ui.managerPanel->hide();
    clearQueueView();
    clearManagerList();
    m_micQueue.reset();
    m_treeFlags |= kTreeExpanded;
    m_ui.mcb_time->setText(QString());
    m_ui.mcb_time->repaint();
    m_ui.stage_vedio->logoutStage();
    m_viewFlags |= kViewUserPanelShown;
    m_ui.leftmainwidget->floatWnd(false);
    if (SliderWidget *volumes = m_roomLogic.slider())
        volumes->hide();
    if (m_videoContainer)
        m_videoContainer->hide();
    m_proxy.closeProxyWnd();
    m_proxy.m_bNoRestart = true;
    m_tree.clearPendingLeavers();
    m_ui.expandStrip->hide();
    m_ui.collpase_gameview_btn->hide();
}

void roomWidget::leaveGroupCleanup()
{
    m_viewFlags |= kViewUserPanelShown;
    m_treeFlags |= kTreeExpanded;
    m_ui.mcb_time->setText(QString());
    m_ui.mcb_time->repaint();
    m_ui.stage_vedio->logoutStage();
    CLogManager::Log_Main_Append(0, u"ClearGamePlayState at before_exit_group.");
    m_videoLogic.ClearGamePlayState(0);
    m_micQueue.reset();
    m_proxy.closeProxyWnd();
    m_proxy.m_bNoRestart = true;
    m_tree.clearPendingLeavers();
    m_ui.expandStrip->hide();
    m_ui.collpase_gameview_btn->hide();
}

void roomWidget::clearManagerList()
{
    m_tree.clearManagers();
    if (!m_managerTree)
        return;
    m_managerTree->deleteAllItems();
    m_managerTree->update();
}

void roomWidget::forgetManager(uint64_t userId, bool known)
{
    if (m_tree.forgetManager(userId) || known)
        m_treeFlags |= kTreeManagersStale;
}
