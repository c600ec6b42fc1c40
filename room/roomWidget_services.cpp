// The room view's services: the slots that pages and plug-ins call, the info pane and manager list, the video
// area's switch between the page and the live-video host program, the key and event filtering, the set-up
// after login, and the notices of group changes, operators' moves and default messages.
#include "room/roomWidget.h"

#include "app/CLogManager.h"
#include "app/LogFormatter.h"
#include "app/StoredHotkey.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/ExpandBtn.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/WindowKeys.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/usePageVideo.h"
#include "live/vedioStageWidget.h"
#include "live/vediobackground.h"
#include "zelui/UIRichEdit.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebElement>
#include <QWebFrame>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The level polls' period.
constexpr int kLevelPollMs = 200;

// Lines of the mic-right texts, in UTF-16 units with their NUL.
constexpr int kLineUnits = 256;

const char *const kDivertGroup = "divert.group";
// announceDivert reads and removes this property under the same name, written out there as a
// literal. Change both together, or moves lose their line and sound.
const char *const kDivertOperator = "divert.oper";
const char *const kDivertPassword = "divert.password";

} // namespace

void roomWidget::initAfterLogin()
{
    m_videoLogic.setMyUserId(m_roomLogic.getMyUserId());
    m_roomChat.load_font_info();
    m_videoChat.load_font_info();
    m_roomLogic.loadMusicPlayerChoice();
    // A stored hold-key choice works from the login on, not only after something arms it again.
    StoredHotkey stored;
    // When no stored key can be read, the talk key is left as it is.
    if (StoredHotkey::read(clientApp(), &stored))
        setTalkHotkey(uint32_t(stored.mode), stored.code);
}

// Call this once per view. Qt keeps duplicate connections, so a second call would make each signal
// here run its slots twice.
void roomWidget::initConnections()
{
    RoomWidgets &ui = m_ui;
    connect(this, &roomWidget::exit_fullscreen_player, &m_proxy, &gameplayProxy::shownormal);
    // The room chat and the video chat are wired to the same slots, so the view reacts alike
    // whichever of them is active.
    for (chatLogic *chat : { &m_roomChat, &m_videoChat }) {
        connect(chat, &chatLogic::refreash_usrmicstate, this, &roomWidget::refreash_usrmicstate);
        connect(chat, &chatLogic::change_group, this, &roomWidget::change_group);
        connect(chat, &chatLogic::Chat_AppendText, this,
            qOverload<QString, quint32, QString>(&roomWidget::Chat_AppendText));
    }
    connect(ui.chat_inputBox, &UIRichEdit::envalue, this, &roomWidget::envalue_chat_js);
    // addlink is also connected to the game chat's box below, so one emit puts the link into both
    // boxes.
    connect(this, &roomWidget::addlink, ui.chat_inputBox, &UIRichEdit::insert_hyperlink);
    connect(ui.chat_inputBox, &UIRichEdit::insert_content_richedit, this, &roomWidget::insert_content_richedit);
    connect(ui.gameplay_inputBox, &UIRichEdit::envalue, this, &roomWidget::envalue_gamechat_js);
    connect(this, &roomWidget::addlink, ui.gameplay_inputBox, &UIRichEdit::insert_hyperlink);
    connect(ui.gameplay_inputBox, &UIRichEdit::insert_content_richedit, this, &roomWidget::insert_content_richedit);
    connect(ui.stage_vedio, &vedioStageWidget::Chat_AppendText, this,
        qOverload<QString, quint32, QString>(&roomWidget::Chat_AppendText));
    connect(&m_videoLogic, &gameplayLogic::get_appmode, &m_roomLogic, &roomLogic::get_appmode);
    connect(&m_videoLogic, &gameplayLogic::get_groupid, &m_roomLogic, &roomLogic::groupid);
    connect(&m_videoLogic, &gameplayLogic::is_room, this, &roomWidget::is_room);
    connect(&m_videoLogic, &gameplayLogic::showUserInfoList, this, qOverload<bool>(&roomWidget::showUserInfoList));
    connect(&m_videoLogic, &gameplayLogic::on_mic, this, &roomWidget::on_mic);
    connect(&m_videoLogic, &gameplayLogic::hasAnchor, this, &roomWidget::displayTickView);
    connect(&m_videoLogic, &gameplayLogic::updatekeymode, this, &roomWidget::updatekeymode);
    // Each start of a video passes through convertFlashAdWebWidget, which picks the page or the
    // host program for the current group.
    connect(&m_videoLogic, &gameplayLogic::startPlayVideo, this, &roomWidget::convertFlashAdWebWidget);
    connect(ui.notice_inputBox, &UIRichEdit::envalue, this, &roomWidget::envalue_notice_js);
    connect(&m_proxy, &gameplayProxy::get_zoneid, &m_roomLogic, &roomLogic::zoneid);
    connect(&m_proxy, &gameplayProxy::get_groupid, &m_roomLogic, &roomLogic::groupid);
    connect(&m_videoLogic, &gameplayLogic::flashchancall, &m_proxy, &gameplayProxy::appendOpertCode);
}

// Not a plain getter: asking for the zone id also emits exit_fullscreen_player, which
// initConnections ties to the proxy's shownormal.
uint roomWidget::in_zoneid()
{
    emit exit_fullscreen_player();
    return m_roomLogic.getZoneId();
}

// This and the envalue methods below differ only in the view that runs the script: the chat view,
// the video pane, the game chat view or the notice view. A view that does not exist gives an
// invalid QVariant and no error.
QVariant roomWidget::call_js(QString jscode)
{
    return m_ui.InterView ? m_ui.InterView->EnvalueJs(jscode) : QVariant();
}

QVariant roomWidget::envalue_chat_js(QString script)
{
    return call_js(script);
}

QVariant roomWidget::envalue_js(QString funcode)
{
    return m_videoPane ? m_videoPane->EnvalueJs(funcode) : QVariant();
}

QVariant roomWidget::envalue_gamechat_js(QString script)
{
    return m_ui.gameChatView ? m_ui.gameChatView->EnvalueJs(script) : QVariant();
}

QVariant roomWidget::envalue_notice_js(QString script)
{
    return m_ui.noticeview ? m_ui.noticeview->EnvalueJs(script) : QVariant();
}

// Without an engine the answer is 0, which a caller cannot tell from a volume turned down to 0.
int roomWidget::get_volume()
{
    ZelAudioClientApp *engine = clientApp();
    return engine ? engine->getVolume(0) : 0;
}

void roomWidget::set_volume(int value)
{
    if (ZelAudioClientApp *engine = clientApp())
        engine->setVolume(0, value);
}

void roomWidget::fill_notice_data(QString data)
{
    m_ui.notice_inputBox->get_editctrl()->clear();
    m_ui.notice_inputBox->set_text(data);
}

QString roomWidget::get_notice_inputbox_txt()
{
    return m_ui.notice_inputBox->text();
}

// Lays the edit box over its element in the page. eventFilter calls this when the box is shown
// and, through a zero timer, when the view is resized. The view is taken from the box's parent on
// each call, so the box may move between views.
void roomWidget::placeNoticeBox()
{
    UIRichEdit *box = m_ui.notice_inputBox;
    auto *view = qobject_cast<QWebView *>(box->parentWidget());
    if (!view)
        return;
    // The page marks the element the box stands in for while the notice is edited.
    const QWebFrame *frame = view->page()->mainFrame();
    const QWebElement area = frame->findFirstElement(QStringLiteral("[data-inputbox]"));
    if (area.isNull())
        return;
    // The element's place is given in page coordinates, so the scroll position is taken off and
    // the rest is cut to the view. An element at y 500, 100 high, in a page scrolled by 450 and a
    // view 120 high gives a box at y 50, 70 high.
    const QRect shown = area.geometry().translated(-frame->scrollPosition()).intersected(view->rect());
    // An element scrolled wholly out of view leaves an empty rectangle, and the box then keeps its
    // last place.
    if (!shown.isEmpty())
        box->setGeometry(shown);
}

void roomWidget::insert_content_richedit(QString htmlContent)
{
    if (m_activeChat)
        m_activeChat->insert_content_richedit(htmlContent);
}

// Folding hides all three panes but leaves m_rightPaneMode alone, so unfolding brings back the
// pane that was shown before.
void roomWidget::pull_down(bool down)
{
    if (!down) {
        m_ui.micardview->hide();
        m_ui.noticeview->hide();
        m_ui.BlackWidget->hide();
        return;
    }
    showInfoPane(m_rightPaneMode);
}

// Index 0 is the mic card, 1 the notice and 2 the black list pane; exactly one is shown. No range
// check is made here: another value would hide all three and be remembered by pull_down.
void roomWidget::showInfoPane(int index)
{
    m_rightPaneMode = index;
    m_ui.micardview->setVisible(index == 0);
    m_ui.noticeview->setVisible(index == 1);
    m_ui.BlackWidget->setVisible(index == 2);
}

void roomWidget::notice_areainfo_switch(int notice)
{
    // Asking for the current pane does nothing, so its animation is not played again. Values
    // outside 0 to 2 stop here, before showInfoPane stores them.
    if (notice == m_rightPaneMode || notice < 0 || notice > 2)
        return;
    if (notice == 0)
        m_notice.reset();
    // The pane is made visible before its animation is started below.
    showInfoPane(notice);
    if (notice == 0)
        m_micCard.ainmationaction();
    else if (notice == 1)
        m_notice.ainmationaction();
}

void roomWidget::on_expand_mgrlist()
{
    QWidget *panel = m_ui.managerPanel;
    // isHidden tells the panel's own state, while isVisible would also be false when only a parent
    // is hidden. With isVisible, a toggle in a hidden room could not tell an open panel from a
    // closed one.
    panel->setVisible(panel->isHidden());
    // Read after the toggle, so the picture fits the new state: "down" while the list is open,
    // "normal" while it is closed.
    const char *picture = panel->isHidden() ? "normal" : "down";
    m_ui.mgr_expand_mgrlist->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/client/mgr_expandmgr_%1.png) 0 0 no-repeat;}"
                       "QPushButton:hover{border-image:url(:/client/mgr_expandmgr_hover.png) 0 0 no-repeat;}"
                       "QPushButton:pressed{border-image:url(:/client/mgr_expandmgr_down.png) 0 0 no-repeat;}")
            .arg(QLatin1String(picture)));
    m_ui.mgr_expand_mgrlist->update();
}

// Fills the freshly loaded page with the current group's name and user count. After a failed load
// there is no page to fill.
void roomWidget::webvideoLoaded(bool ok)
{
    if (!ok)
        return;
    const uint64_t groupId = m_roomLogic.getGroupId();
    m_videoLogic.refresh_group_name(m_roomLogic.getGroupName(groupId));
    m_videoLogic.refresh_group_num(countGroupUsers(findGroupItem(groupId)));
}

// Anchor id 0 means no anchor: the ticker is still given the 0, and its view is hidden.
void roomWidget::displayTickView(uint64_t anchorId)
{
    m_anchorTicker.setRoleHeader(anchorId);
    m_ui.anchorView->setVisible(anchorId != 0);
}

// The arguments play no part; the choice is made from the current group's id each time a video
// starts.
void roomWidget::convertFlashAdWebWidget(quint32 sentry, quint32 anchorFlag)
{
    Q_UNUSED(sentry)
    Q_UNUSED(anchorFlag)
    if (usePageVideo(m_roomLogic.getGroupId()))
        showPageVideo();
    else
        showHostVideo();
}

void roomWidget::showPageVideo()
{
    RoomWidgets &ui = m_ui;
    // The host program's container is hidden even when there is no video pane to show in its
    // place.
    if (m_videoContainer)
        m_videoContainer->hide();
    // With the pane already on screen the rest is skipped, so a repeated start neither moves the
    // notice nor closes the proxy window again.
    if (!m_videoPane || m_videoPane->isVisible())
        return;
    // The notice returns to its own pane and the host window is closed before the page's pane
    // appears, so the two kinds of video are not on screen together.
    restoreNoticePane();
    m_proxy.closeProxyWnd();
    ui.vSeparator->show();
    m_videoPane->show();
}

void roomWidget::showHostVideo()
{
    // The host program's widgets are made once and live as long as the view.
    if (m_proxyView)
        return;
    RoomWidgets &ui = m_ui;
    if (m_videoPane)
        m_videoPane->hide();

    m_proxyView = new QWidget;
    m_proxyView->setObjectName(QStringLiteral("m_pProxyView"));
    // The selector names this one object, so the black stays on the pane and does not spread to
    // the widgets inside it. It works only while it matches the object name set above.
    m_proxyView->setStyleSheet(QStringLiteral("QWidget#m_pProxyView{background-color:rgb(0,0,0);}"));
    auto *proxyLayout = new QVBoxLayout(m_proxyView);
    proxyLayout->setSpacing(0);
    proxyLayout->setContentsMargins(0, 0, 0, 0);
    auto *background = new vediobackground(m_proxyView);
    // The background fills the pane: it centres its picture and caption itself.
    proxyLayout->addWidget(background);
    // Connected before the proxy receives its view, so a failed start that follows can already
    // change the caption.
    connect(&m_proxy, &gameplayProxy::process_vimolive_start_fail, background, &vediobackground::updatetip);
    m_proxy.setProxyView(m_proxyView);

    m_videoTitleView = new cusWebCtrl;
    m_videoTitleView->setObjectName(QStringLiteral("gameplay_head"));
    m_videoTitleView->setStyleSheet(QStringLiteral("QWebView#gameplay_head{background-color:transparent;}"));
    m_videoTitleView->setFixedHeight(68);
    // The script objects are added before loadUrl below, so the page's scripts can find them as
    // soon as they run.
    m_videoTitleView->addJsObject(QStringLiteral("chat"), &m_roomChat);
    m_videoTitleView->addJsObject(QStringLiteral("inputbox"), ui.notice_inputBox);
    m_videoTitleView->addJsObject(QStringLiteral("videotitle"), &m_videoTitle);
    m_videoTitleView->addJsObject(QStringLiteral("notice"), &m_notice);
    m_videoTitle.setViews(m_videoTitleView, static_cast<IVideoTitleHost *>(this));

    // Lets eventFilter see the notice editor lose the focus, which is when the text is saved. Qt
    // keeps a filter object once per target, so installing it again does no harm.
    ui.notice_inputBox->get_editctrl()->installEventFilter(this);
    m_videoTitleView->installEventFilter(this);
    moveNoticeToVideoTitle();
    // Must come before loadUrl, or a quick load could finish unheard.
    connect(m_videoTitleView, &QWebView::loadFinished, &m_videoTitle, &gameVideoHeadLogic::loadFinished);
    m_videoTitleView->loadUrl(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/gameVideoTitle.html")));

    m_videoContainer = new QWidget;
    m_videoContainer->setObjectName(QStringLiteral("gameWidget"));
    m_videoContainer->setStyleSheet(QStringLiteral("QWidget#gameWidget{background-color:transparent;}"));
    auto *containerLayout = new QVBoxLayout(m_videoContainer);
    containerLayout->setSpacing(0);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the title and the proxy view to this layout makes the container their parent, so they
    // live and are hidden with it. Their order puts the title, 68 pixels high, above the video.
    containerLayout->addWidget(m_videoTitleView);
    containerLayout->addWidget(m_proxyView);
    ui.RightView->addWidget(m_videoContainer);
}

// Only keys that takeDialogKeys does not claim reach QWidget.
void roomWidget::keyPressEvent(QKeyEvent *event)
{
    if (!WindowKeys::takeDialogKeys(event))
        QWidget::keyPressEvent(event);
}

bool roomWidget::eventFilter(QObject *object, QEvent *event)
{
    RoomWidgets &ui = m_ui;
    const QEvent::Type type = event->type();
    // Any watched editor with this object name sends through the active chat. Without an active
    // chat the key falls through and is handled as usual.
    if (type == QEvent::KeyPress && object->objectName() == QLatin1String("plugin.richedit") && m_activeChat) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            m_activeChat->call_click_sendmsg();
            // Return sends: it never puts a line break into the box, also when the line was held back and stays.
            return true;
        }
    } else if (type == QEvent::FocusOut && ui.notice_inputBox && object == ui.notice_inputBox->get_editctrl()
        && m_roomLogic.get_appmode() == 2) {
        // Leaving the editor saves the notice, but only in app mode 2.
        m_notice.save_notice_info();
    } else if (type == QEvent::Show && ui.notice_inputBox && object == ui.notice_inputBox) {
        // The page shows the box to edit the notice: it covers the notice's text and takes the typing.
        placeNoticeBox();
        ui.notice_inputBox->get_editctrl()->setFocus(Qt::OtherFocusReason);
    } else if (type == QEvent::Resize && ui.notice_inputBox && object == ui.notice_inputBox->parentWidget()
        && ui.notice_inputBox->isVisible()) {
        // The page lays itself out anew once the view has taken its size.
        QTimer::singleShot(0, this, &roomWidget::placeNoticeBox);
    } else if (type == QEvent::Resize && ui.expandStrip && object == ui.expandStrip && ui.expand_gameview_btn) {
        // Keeps the 10 by 100 button in the middle of the strip's height: a strip 600 high puts it
        // at y 250.
        const int h = ui.expandStrip->height();
        ui.expand_gameview_btn->setGeometry(0, h / 2 - 50, 10, 100);
    } else if (type == QEvent::Resize && ui.collpase_gameview_btn
        && object == ui.collpase_gameview_btn->parentWidget()) {
        const QWidget *container = ui.collpase_gameview_btn->parentWidget();
        // In a container 300 by 600 the button stands at x 291 and y 250. It is 10 wide, so its
        // last column falls just past the right edge and is cut off.
        ui.collpase_gameview_btn->setGeometry(container->width() - 9, container->height() / 2 - 50, 10, 100);
    }
    return QWidget::eventFilter(object, event);
}

// show and hide come through this virtual method, so both level polls run while the room is shown
// and stop when it is hidden.
void roomWidget::setVisible(bool visible)
{
    // The old timer goes first even when the room is shown again. Otherwise a second
    // setVisible(true) would overwrite its id, and that timer could no longer be stopped.
    if (m_micLevelTimer != 0)
        killTimer(m_micLevelTimer);
    m_micLevelTimer = 0;
    if (visible) {
        m_micLevelTimer = startTimer(AppClock::interval(kLevelPollMs), Qt::CoarseTimer);
        restartTimer(m_speakerLevelTimer, kLevelPollMs, Qt::CoarseTimer);
        setMicPanelLayout(currentMicMode());
    } else if (m_speakerLevelTimer != 0) {
        killTimer(m_speakerLevelTimer);
        m_speakerLevelTimer = 0;
    }
    QWidget::setVisible(visible);
}

uint8_t roomWidget::currentMicMode() const
{
    return m_roomLogic.getMicMode();
}

// Mode 1 hides the mic queue and mode 3 shows it. Any other mode, 2 included, leaves the list and
// the splitter as the last mode set them.
void roomWidget::setMicPanelLayout(int mode)
{
    RoomWidgets &ui = m_ui;
    if (mode == 1) {
        ui.micqueue_listview->hide();
        ui.leftmainlayout->setSizes({ 120, 4096 });
    } else if (mode == 3) {
        ui.micqueue_listview->show();
        ui.leftmainlayout->setSizes({ 40, 4096 });
    }
}

// Modes 1 and 3 also rearrange the panel, while mode 2 changes only the label. An unknown mode
// clears the label.
void roomWidget::updateMicModeLabel()
{
    QString text;
    switch (currentMicMode()) {
    case 1:
        text = GetString(QStringLiteral("IDS_FREE_MODE"));
        setMicPanelLayout(1);
        break;
    case 2:
        text = GetString(QStringLiteral("IDS_CHAIN_MODE"));
        break;
    case 3:
        text = GetString(QStringLiteral("IDS_SERIES_MODE"));
        setMicPanelLayout(3);
        break;
    default:
        break;
    }
    m_ui.mcb_mode->setText(text);
}

// Prints up to two lines: one on the right to the mic and one on the text limit. If the engine,
// the room record or the mic record is missing, neither is printed.
void roomWidget::showMicRightTexts(uint32_t permission)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    CurRoomInfo room;
    std::memset(&room, 0, sizeof room);
    if (!engine->getCurRoomInfo(&room))
        return;
    GroupMicInfo mic;
    std::memset(&mic, 0, sizeof mic);
    if (!engine->getGroupMicInfo(&mic))
        return;
    const NoticeReader micRecord(&mic, int(sizeof mic));
    const int modeInfo = GroupMicInfo::kModeInfoOffset;
    GroupRecord group;
    // The group is the one named in the mic record, so the text limit below belongs to the same
    // group as the mic mode.
    readGroup(engine, micRecord.value<uint64_t>(modeInfo + MicModeInfo::kGroupIdOffset), &group);

    QString line;
    // Permission 3 and 2 have fixed lines of their own. For any other value the group's mic mode
    // picks the line, and mode 3 adds the mic time from the same record.
    if (permission == 3) {
        line = GetString(QStringLiteral("IDS_UNALLOW_MIC"));
    } else if (permission == 2) {
        line = GetString(QStringLiteral("IDS_ALLOW_MIC"));
    } else {
        switch (micRecord.value<uint8_t>(modeInfo + MicModeInfo::kModeOffset)) {
        case 1:
            line = GetString(QStringLiteral("IDS_FREE_MIC"));
            break;
        case 2:
            line = GetString(QStringLiteral("IDS_CHAIRMAN_MIC"));
            break;
        case 3:
            line = bundleLineWithin(
                "IDS_SERIES_MIC", kLineUnits - 1, micRecord.value<uint32_t>(modeInfo + MicModeInfo::kMicTimeOffset));
            break;
        default:
            break;
        }
    }
    if (!line.isEmpty())
        Chat_AppendText(line, 1, QLatin1String(kInfoColour));

    const NoticeReader groupRecord(&group, int(sizeof group));
    const uint32_t limited = groupRecord.value<uint32_t>(GroupRecord::kLimitTextSendOffset);
    const uint32_t interval = groupRecord.value<uint32_t>(GroupRecord::kLimitTextSendTimeOffset);
    // Both fields must be set: a limit switched on with an interval of 0 prints nothing, nor does
    // an interval whose limit is off.
    if (limited != 0 && interval != 0)
        Chat_AppendText(
            bundleLineWithin("IDS_CHATLIMIT_INFO", kLineUnits - 1, interval), 1, QLatin1String(kInfoColour));
}

// One notice can carry several changed properties, handled one by one in the order they arrive.
// The chat's font state and the tree are refreshed once after the loop, not for each property.
void roomWidget::onmsg_group_modify_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < GroupModifyNotice::kMinLength)
        return;
    const uint32_t count = notice.value<uint32_t>(GroupModifyNotice::kCountOffset);
    if (count == 0)
        return;
    const uint64_t groupId = notice.value<uint64_t>(GroupModifyNotice::kGroupIdOffset);
    // Group id 0 is never the current group, even while the view itself has no group and holds 0.
    const bool current = groupId != 0 && groupId == m_roomLogic.getGroupId();
    // The count comes with the notice, so it is checked against the notice's length and the loop
    // reads only the items that itemsWithin allows.
    const uint32_t items = GroupModifyNotice::itemsWithin(count, notice.length());
    for (uint32_t i = 0; i < items; ++i) {
        const int item = GroupModifyNotice::itemOffset(i);
        switch (notice.value<uint32_t>(item + GroupModifyNotice::kPropertyOffset)) {
        case GroupModifyNotice::kPropertyName:
            relabelGroup(groupId, current);
            break;
        case GroupModifyNotice::kPropertyReEnter:
            // Only the group the user is in can be entered again; for other groups this property
            // has no effect.
            if (current)
                askReEnter(m_roomLogic.getZoneId(), groupId);
            break;
        case GroupModifyNotice::kPropertyMicTime:
            applyMicTime(notice.value<uint32_t>(item + GroupModifyNotice::kValueOffset));
            break;
        default:
            break;
        }
    }
    if (current && m_activeChat)
        m_activeChat->on_reset_font_info();
    refreshTreeItems();
}

void roomWidget::relabelGroup(uint64_t groupId, bool current)
{
    GroupRecord record;
    // A group that cannot be read keeps its label: an empty name is no name to show.
    if (!readGroup(clientApp(), groupId, &record))
        return;
    ModifyGroupItem(&record);
    const QString name
        = NoticeReader(&record, int(sizeof record)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
    // The tree item above is relabelled for any group, but the two video headings show only the
    // current group and are used in app mode 2.
    if (current && m_roomLogic.get_appmode() == 2) {
        m_videoLogic.refresh_group_name(name);
        m_videoTitle.refresh_group_name(name);
    }
}

void roomWidget::askReEnter(uint32_t zoneId, uint64_t groupId)
{
    // The question waits for the user: it is asked after the notice's handling, never inside it, so no
    // further notice is handled halfway through this one.
    QPointer<roomWidget> self(this);
    // Qt drops the call if the view is destroyed before it runs. The QPointer covers the time
    // after that, since the view can also go away while the box is open, and is therefore tested
    // again once the box returns.
    QTimer::singleShot(0, this, [self, zoneId, groupId] {
        wndManager *windows = registry();
        if (!self || !windows)
            return;
        const int answer = windows->showMainMessageBox(GetString(QStringLiteral("IDS_QUERY_RE_ENTER_ZONE")),
            GetString(QStringLiteral("IDS_HALL")), 0, 1, false, 318, 143, QString(), QString());
        // While the box was open the user may have left or moved: only the same room is entered again.
        if (!self || answer != 1 || self->m_roomLogic.getZoneId() != zoneId
            || self->m_roomLogic.getGroupId() != groupId)
            return;
        // The room is left before it is entered again. The captured ids are used for that, because
        // leaving may change what m_roomLogic holds.
        self->on_exit2hall();
        if (IMainWnd *main = windows->mainWndInterface())
            main->entergroup(zoneId, groupId);
    });
}

// Does not move the user at once: the target is kept in dynamic properties and onDivertTimer
// enters the group after a random wait of 0 to 999 ms. This spreads the entries when many users
// are moved together.
void roomWidget::onmsg_divert_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < DivertNotice::kMinLength)
        return;
    setProperty(kDivertGroup, qulonglong(notice.value<uint64_t>(DivertNotice::kGroupIdOffset)));
    // Not used for entering. It stays set after the timer has run, so that announceDivert can name
    // the operator.
    setProperty(kDivertOperator, qulonglong(notice.value<uint64_t>(DivertNotice::kOperatorIdOffset)));
    const QByteArray password = notice.text8(DivertNotice::kPasswordOffset, DivertNotice::kPasswordBytes);
    if (!password.isEmpty())
        setProperty(kDivertPassword, password);
    // Every moved user enters at its own moment; a second move replaces the first one's wait.
    restartTimer(m_divertTimer, randomValue() % 1000, Qt::CoarseTimer);
}

void roomWidget::onDivertTimer()
{
    // A timer from startTimer repeats until it is killed, so without this the move would be tried
    // again and again.
    killTimer(m_divertTimer);
    m_divertTimer = 0;
    bool valid = false;
    const uint64_t groupId = property(kDivertGroup).toULongLong(&valid);
    const QByteArray password = property(kDivertPassword).toByteArray();
    // The group and password are taken out and removed before any return below, so an entry that
    // cannot be made now leaves nothing behind for a later move.
    setProperty(kDivertGroup, QVariant());
    setProperty(kDivertPassword, QVariant());
    if (!valid || groupId == 0)
        return;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    // The password goes in with its length, without the NUL. A group without a password gets a
    // null pointer and 0.
    if (!password.isEmpty())
        engine->enterGroup(groupId, password.constData(), int32_t(password.size()));
    else
        engine->enterGroup(groupId, nullptr, 0);
}

// The notice's value is only logged, and its result code is not looked at.
void roomWidget::onmsg_update_zone_info(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.length() < UpdateZoneInfoNotice::kMinLength)
        return;
    CLogManager::Log_Main_Append(
        0, u"UPDATE_ZONE_INFO_NOTIFY %u", notice.value<uint32_t>(UpdateZoneInfoNotice::kValueOffset));
}

void roomWidget::onmsg_default_msg(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < DefaultMsgNotice::kMinLength)
        return;
    // The length is the sender's word: the text never runs past the data.
    const uint32_t claimed = notice.value<uint32_t>(DefaultMsgNotice::kLengthOffset);
    const int available = notice.length() - DefaultMsgNotice::kTextOffset;
    // The smaller of the two lengths wins: 500 claimed with 80 bytes present reads 80. Comparing
    // in 64 bits keeps a claim above the int range from turning negative before it is cut.
    const int length = int(std::min<uint64_t>(claimed, uint64_t(available)));
    m_videoChat.send_default_msg(QString::fromUtf8(notice.bytes(DefaultMsgNotice::kTextOffset, length)));
}

void roomWidget::applyMicTime(uint32_t seconds)
{
    m_micQueue.setMicTime(seconds);
}

// showHostVideo hands this view to m_videoTitle as its IVideoTitleHost. The title answers here are
// worked out on each call and never stored, so they follow a change of group at once.
uint32_t roomWidget::titleZoneId()
{
    return m_roomLogic.getZoneId();
}

uint64_t roomWidget::titleGroupId()
{
    return m_roomLogic.getGroupId();
}

QString roomWidget::titleGroupName()
{
    return m_roomLogic.getGroupName(m_roomLogic.getGroupId());
}

uint roomWidget::titleAppMode()
{
    return m_roomLogic.get_appmode();
}

uint64_t roomWidget::titleMyUserId()
{
    return m_roomLogic.getMyUserId();
}

// Counted from the group's item in the tree, the same way webvideoLoaded counts, so both headings
// start from the same number.
uint roomWidget::titleOnlineCount()
{
    return countGroupUsers(findGroupItem(m_roomLogic.getGroupId()));
}

bool roomWidget::titleRoomShown()
{
    // isVisible is also false while a parent window is hidden, so this tells whether the room can
    // really be seen.
    return isVisible();
}

bool roomWidget::titleMayRename()
{
    const uint64_t groupId = m_roomLogic.getGroupId();
    // A group id equal to the zone id stands for the room itself, which cannot be renamed from the
    // title. For zone 100, group 100 gives false, and group 101 gives true only to a manager of
    // that group.
    return groupId != 0 && groupId != m_roomLogic.getZoneId() && m_roomLogic.isGroupManager(groupId);
}
