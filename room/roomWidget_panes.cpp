// The room view's trees, mic panel and web panes: their set-up, their connections and the slots the pages
// and the plug-ins call.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/ExpandBtn.h"
#include "framework/GetString.h"
#include "framework/WebPluginFactory.h"
#include "framework/cusWebCtrl.h"
#include "live/vedioStageWidget.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIRichEdit.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelImageList.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWebSettings>

#include <mutex>

namespace {

QString pictureStyle(const char *name)
{
    return QStringLiteral("QPushButton{border-image:url(:/client/%1_normal.png) 0 0 no-repeat;}"
                          "QPushButton:hover{border-image:url(:/client/%1_hover.png) 0 0 no-repeat;}"
                          "QPushButton:pressed{border-image:url(:/client/%1_down.png) 0 0 no-repeat;}")
        .arg(QLatin1String(name));
}

// Rules of equal weight are settled by order, the last match winning. A pressed button is also
// hovered, so the pressed rule has to follow the hover rule, and the disabled rule stays at the
// end to override both.
const char kMicButtonStyle[] = "QPushButton{font-size:12px;font-family:\"Microsoft YaHei\";color:rgb(123, 135, 153);}"
                               "QPushButton:hover{color:#DE5B21;text-decoration:underline;}"
                               "QPushButton:pressed{color:#FA7819;text-decoration:underline;}"
                               "QPushButton:disabled{color:#A0A0A0;text-decoration:underline;}";

// The captions of the eight mic-panel buttons, in layout order.
const char *const kMicCaptions[8] = { "主持", "弃麦", "控麦", "放麦", "禁麦", "开麦", "抢麦", "下麦" };

// The factory is set on the view's current page, not on the view, so a page object put in later
// would need this call again. The same factory instance serves each view passed in.
void enablePlugins(cusWebCtrl *view)
{
    view->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    view->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
    view->page()->setPluginFactory(WebPluginFactory::instance());
}

// The argument must begin with a slash, because applicationDirPath() returns the folder without a
// trailing one: "/webres/card.html" becomes <program folder>/webres/card.html.
QString pagePath(const char *page)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(page);
}

} // namespace

// Holds the set-up the three trees have in common; the caller still has to attach the view with
// SetView and set the row height and colours. Only the top and bottom margins vary. The scene gets
// the shared "room" image list, so pictures added to that list later serve this tree too.
UIVTreeScene *roomWidget::makeTree(QGraphicsView *view, int marginTop, int marginBottom)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setContentsMargins(0, marginTop, 0, marginBottom);
    auto *scene = new UIVTreeScene(view);
    scene->setImageList(getImageList(QStringLiteral("room")));
    return scene;
}

// The once flag is static, so however many rooms are opened the resource is registered a single
// time per process. Q_INIT_RESOURCE must not be used inside a namespace, which is why it sits in
// this member function and not among the helpers above.
void roomWidget::loadPictures()
{
    static std::once_flag resources;
    std::call_once(resources, [] { Q_INIT_RESOURCE(roomview); });
}

// Needs the widgets of m_ui to exist already. Run it once per room: each run builds three new
// trees and adds every connection again, so a second run would make one click call its slot twice.
void roomWidget::initTreeViews()
{
    // Comes first because the style sheets below name their pictures by resource path.
    loadPictures();
    RoomWidgets &ui = m_ui;

    ui.currentZoneClients->setText(GetString(QStringLiteral("CURRENT_ZONE_CLIENTS")));
    ui.mgr_location->setStyleSheet(pictureStyle("mgr_location"));
    ui.mgr_expand_usrlist->setStyleSheet(pictureStyle("mgr_expandall"));
    ui.mgr_expand_mgrlist->setStyleSheet(pictureStyle("mgr_expandmgr"));
    ui.managerPanel->hide();

    // Both states use the same colour and differ only in alpha: 128 of 255 is about half
    // transparent for the hovered row, 255 is opaque for the selected one.
    const QColor hover(212, 243, 244, 128);
    const QColor selected(212, 243, 244, 255);
    // The tree sets its view's scroll bar: rows past the list's height are reached by scrolling.
    m_managerTree = makeTree(ui.mgr_listview, 10, 10);
    m_managerTree->SetScrollPlicy(1);
    m_managerTree->SetView(ui.mgr_listview);
    m_managerTree->setItemHeight(26);
    m_managerTree->setColor(1, hover);
    m_managerTree->setColor(2, selected);

    ui.mcb_mode->setText(QStringLiteral("麦序模式"));
    ui.mcb_time->setText(QString());

    m_queueTree = makeTree(ui.micqueue_listview, 0, 0);
    m_queueTree->SetScrollPlicy(1);
    m_queueTree->SetView(ui.micqueue_listview);
    m_queueTree->setItemHeight(26);
    m_queueTree->setColor(1, hover);
    m_queueTree->setColor(2, selected);

    // The button array must hold at least eight entries in the order of kMicCaptions, since one
    // index picks both the button and its caption. The connections below rely on the same
    // numbering.
    for (int i = 0; i < 8; ++i) {
        ui.micButtons[i]->setText(QString::fromUtf8(kMicCaptions[i]));
        ui.micButtons[i]->setStyleSheet(QString::fromUtf8(kMicButtonStyle));
    }
    ui.mcb_dropdown->setStyleSheet(pictureStyle("mic_change"));

    m_userTree = makeTree(ui.usr_listview, 10, 10);
    m_userTree->SetScrollPlicy(1);
    m_userTree->SetView(ui.usr_listview);
    // Of the three trees, this is the only one with dragging switched on.
    m_userTree->setDragEnabled(1);
    m_userTree->setItemHeight(26);
    m_userTree->setColor(1, hover);
    m_userTree->setColor(2, selected);

    // A page asks for its plug-ins while it loads, so this belongs before initWebViews loads these
    // two views. The video pane gets the same treatment there, once it has been created.
    enablePlugins(ui.InterView);
    enablePlugins(ui.gameChatView);

    connect(ui.mgr_expand_mgrlist, &QPushButton::clicked, this, &roomWidget::on_expand_mgrlist);
    connect(ui.mgr_location, &QPushButton::clicked, this, &roomWidget::on_location_me);
    connect(ui.mgr_expand_usrlist, &QPushButton::clicked, this, &roomWidget::on_expandcollpase_usrlist);
    connect(m_userTree, &UIVTreeScene::TreeNotify, this, &roomWidget::on_usrlist_notify);
    connect(m_queueTree, &UIVTreeScene::TreeNotify, this, &roomWidget::on_queuelist_notify);
    connect(m_managerTree, &UIVTreeScene::TreeNotify, this, &roomWidget::on_mgrlist_notify);
    // "主持" and "弃麦" (the first two) carry captions only.
    connect(ui.micButtons[6], &QPushButton::clicked, this, &roomWidget::on_mic);
    connect(ui.micButtons[7], &QPushButton::clicked, this, &roomWidget::off_mic);
    // The indexes follow kMicCaptions: 2 "控麦" and 3 "放麦" form one pair of opposite slots, 4 "禁麦"
    // and 5 "开麦" the other. Reordering the captions means changing these numbers as well.
    connect(ui.micButtons[2], &QPushButton::clicked, this, &roomWidget::on_chipin);
    connect(ui.micButtons[3], &QPushButton::clicked, this, &roomWidget::on_unchipin);
    connect(ui.micButtons[4], &QPushButton::clicked, this, &roomWidget::on_forbid);
    connect(ui.micButtons[5], &QPushButton::clicked, this, &roomWidget::on_unforbid);
    connect(ui.mcb_dropdown, &QPushButton::clicked, this, &roomWidget::on_click_changemm);
    // Both buttons make the same call, so showUserInfoList is not told which one was clicked.
    // Passing this as context drops the connection when the room is destroyed.
    connect(ui.expand_gameview_btn, &ExpandBtn::clicked, this, [this] { showUserInfoList(); });
    connect(ui.collpase_gameview_btn, &ExpandBtn::clicked, this, [this] { showUserInfoList(); });
}

void roomWidget::initRoomImageList()
{
    // Every tree shares the list; the trees address its pictures by index and may be built before it is filled.
    ZelImageList *list = getImageList(QStringLiteral("room"));
    // The count check lets the first room fill the list and later rooms reuse it. A fill that adds
    // nothing leaves the count at 0, so the next call tries again.
    if (list->count() == 0)
        fillRoomImageList(list, QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images"));
}

void roomWidget::initWebViews()
{
    if (m_webViewsReady)
        return;
    // Set before the work starts, so that a call arriving while the set-up is still running also
    // returns at once.
    m_webViewsReady = true;
    RoomWidgets &ui = m_ui;
    initRoomImageList();

    // The objects are added before any loadUrl below, so the pages' scripts can find them from the
    // start. Both chat pages see the names "chat" and "inputbox", but each name leads to that
    // page's own chat object and input box; m_freeGift is shared by the two.
    ui.InterView->addJsObject(QStringLiteral("chat"), &m_roomChat);
    ui.InterView->addJsObject(QStringLiteral("inputbox"), ui.chat_inputBox);
    ui.InterView->addJsObject(QStringLiteral("freegift"), &m_freeGift);
    ui.gameChatView->addJsObject(QStringLiteral("chat"), &m_videoChat);
    ui.gameChatView->addJsObject(QStringLiteral("inputbox"), ui.gameplay_inputBox);
    ui.gameChatView->addJsObject(QStringLiteral("freegift"), &m_freeGift);
    ui.anchorView->addJsObject(QStringLiteral("roletick"), &m_anchorTicker);
    ui.noticeview->addJsObject(QStringLiteral("chat"), &m_roomChat);
    ui.noticeview->addJsObject(QStringLiteral("notice"), &m_notice);
    ui.noticeview->addJsObject(QStringLiteral("inputbox"), ui.notice_inputBox);
    // Events of the notice view and its input box now pass through this widget's eventFilter
    // before they reach their targets.
    ui.noticeview->installEventFilter(this);
    ui.notice_inputBox->installEventFilter(this);
    ui.micardview->addJsObject(QStringLiteral("card"), &m_micCard);

    // The view is stored and loadFinished connected before the page is loaded, so load_finish has
    // its view and cannot miss the signal. The card page below follows the same order.
    m_notice.view = ui.noticeview;
    connect(ui.noticeview, &QWebView::loadFinished, &m_notice, &notice_logic::load_finish);
    connect(&m_notice, &notice_logic::filldatatoinputbox, this, &roomWidget::fill_notice_data);
    connect(&m_notice, &notice_logic::get_notice_inputbox_txt, this, &roomWidget::get_notice_inputbox_txt);
    connect(&m_notice, &notice_logic::saveNotTaken, this, &roomWidget::tellNoticeNotSaved);
    ui.noticeview->loadUrl(QUrl::fromLocalFile(pagePath("/webres/notice.html")));
    ui.noticeview->hide();

    m_micCard.view = ui.micardview;
    connect(ui.micardview, &QWebView::loadFinished, &m_micCard, &micard_logic::load_finish);
    // A mic request from the card page ends in the same slot as the "抢麦" button, so a change to
    // on_mic affects both.
    connect(&m_micCard, &micard_logic::reqmicsignal, this, &roomWidget::on_mic);
    connect(&m_micCard, &micard_logic::Chat_AppendText, this,
        qOverload<QString, quint32, QString>(&roomWidget::Chat_AppendText));
    ui.micardview->loadUrl(QUrl::fromLocalFile(pagePath("/webres/card.html")));
    ui.micardview->hide();

    m_roomChat.registerLogic(QStringLiteral("room.chatlogic"));

    m_anchorTicker.view = ui.anchorView;
    m_freeGift.view = ui.gameChatView;
    connect(&m_freeGift, &freegift_logic::on_send_gift, this, &roomWidget::send_gift);
    connect(&m_anchorTicker, &videotick_logic::on_get_anchor_info, this, &roomWidget::get_anchor_info);

    m_roomChat.view = ui.InterView;
    m_videoChat.view = ui.gameChatView;
    ui.bottomView->addJsObject(QStringLiteral("roombottom"), &m_roomLogic);
    connect(&m_roomChat, &chatLogic::Call_UserMenu, this, &roomWidget::Trigger_UserMenu);
    connect(&m_roomChat, &chatLogic::pull_down_signal, this, &roomWidget::pull_down);
    connect(&m_roomChat, &chatLogic::notice_card_switch_signal, this, &roomWidget::notice_areainfo_switch);
    connect(ui.InterView, &QWebView::loadFinished, &m_roomChat, &chatLogic::load_finish);
    connect(&m_videoChat, &chatLogic::Call_UserMenu, this, &roomWidget::Trigger_UserMenu);

    ui.bottomView->loadUrl(QUrl::fromLocalFile(pagePath("/webres/floatBar.html")));
    ui.InterView->loadUrl(QUrl::fromLocalFile(pagePath("/webres/chat.html")));
    ui.gameChatView->loadUrl(QUrl::fromLocalFile(pagePath("/webres/gameVideoChat.html")));

    // Created without a parent; adding it to the RightView layout below hands it to the widget
    // that layout belongs to.
    m_videoPane = new cusWebCtrl;
    // The style sheet selects the pane by this name, so the two strings must change together.
    m_videoPane->setObjectName(QStringLiteral("play_view"));
    m_videoPane->setStyleSheet(QStringLiteral("QWebView#play_view{background-color:rgb(255,255,255)}"));
    // The video is watched and worked with the mouse: a click on it leaves the keyboard with the chat box, as the
    // room's other panes of buttons do (its full-screen window takes the keys of its own).
    m_videoPane->setFocusPolicy(Qt::NoFocus);
    ui.RightView->addWidget(m_videoPane, 0, Qt::Alignment());
    enablePlugins(m_videoPane);
    m_videoPane->addJsObject(QStringLiteral("videoview"), &m_videoLogic);
    m_videoLogic.view = m_videoPane;
    m_videoPane->loadUrl(QUrl::fromLocalFile(pagePath("/webres/gameVideoContent.html")));
    connect(m_videoPane, &QWebView::loadFinished, this, &roomWidget::webvideoLoaded);
    // Only a live-video group shows the video pane; until one is entered it takes no room from the chat.
    m_videoPane->hide();

    ui.anchorView->loadUrl(QUrl::fromLocalFile(pagePath("/webres/gameVideoAnchor.html")));
    m_roomChat.load_font_info();
    m_videoChat.load_font_info();

    // The room logic is the chat view's page object owner, but its scripts run in the bottom bar page.
    m_roomLogic.view = ui.InterView;
    m_roomLogic.setBottomView(ui.bottomView);
}

// The anchor information the live-video pages ask for; filled by the live stage.
