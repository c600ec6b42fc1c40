#pragma once

#include "chat/chatLogic.h"
#include "engine/include/DataHead.h"
#include "live/gameVideoHeadLogic.h"
#include "live/gameplayLogic.h"
#include "live/gameplayProxy.h"
#include "live/videotick_logic.h"
#include "room/IMicQueueCallBack.h"
#include "room/MicQueueManager.h"
#include "room/RoomWidgets.h"
#include "room/freegift_logic.h"
#include "room/micard_logic.h"
#include "room/notice_logic.h"
#include "room/roomLogic.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>

struct ChatMsgInfoEx;
class NoticeReader;
class UIMenu;
class UIVTreeScene;
class ZelAudioClientApp;
class ZelImageList;
struct _ZELTREEITEM;
struct treeNotifyData;

// The room view ("room.view"), a pane of the main window: the room window's widgets and pages, the room's
// page objects, and the one entry of every engine notice about the room. GUI thread only.
class roomWidget : public QWidget, public IMicQueueCallBack
{
    Q_OBJECT

public:
    // Colours of the room's chat lines: information and warning.
    static constexpr const char *kInfoColour = "#6d9495";
    static constexpr const char *kWarnColour = "#de5b21";

    // Tree flags.
    static constexpr uint32_t kTreeNeedsSort = 1u << 0;
    static constexpr uint32_t kTreeManagersStale = 1u << 1;
    static constexpr uint32_t kTreeQueueIncomplete = 1u << 2;
    static constexpr uint32_t kTreeExpanded = 1u << 3;
    // View flags.
    static constexpr uint32_t kViewUserRecordIn = 1u << 0;
    static constexpr uint32_t kViewUserListIn = 1u << 1;
    static constexpr uint32_t kViewUserPanelShown = 1u << 2;

    explicit roomWidget(QWidget *parent = nullptr);
    ~roomWidget() override;

    // The main window, which becomes the Qt parent.
    void setParentWnd(QWidget *parent);
    // Creates the video pane and loads every page; called once by the main window after it placed the view.
    void initWebViews();
    // The set-up after a login: the engine is given the stored talk mode and key.
    void initAfterLogin();

    // Every engine notice, after the hall view had it. The block lives only for the call.
    void onServerMsg(uint code, DataHead *data);
    // One video frame from the main window; it goes on as postimagedata while the bytes are alive.
    void onImageData(int unused1, int unused2, const uchar *bytes, int size, int width, int height);

    // The widget library's image list of the name, created on the first request and kept until the view goes.
    ZelImageList *getImageList(const QString &name);
    // Fills the list "room" with the tree pictures of the application's image folder.
    void initRoomImageList();
    void releaseImageLists();

    bool isInRoom() const { return m_roomLogic.getZoneId() != 0; }
    // 0 and 3: mic-card rooms.
    bool isMicCardRoom();
    // Starts (on) or stops following an anchor's live video.
    void subscribe(uint64_t uid, bool on);
    // A user's name in the current group, or the user id in decimal when the engine cannot read the user.
    QString getUserName(uint64_t uid) const;
    // The name of an identity value for chat lines; empty for a value that names no identity.
    static QString identityName(uint32_t identity);
    // The choices of the identity-change menu for a target, as a user of my identity sees them: (choice id,
    // text). A change-to choice carries the new identity; a change-from choice an id of 50 or above.
    static QList<QPair<uint, QString>> identityChangeChoices(uint targetIdentity, uint myIdentity);
    // The user id in decimal.
    static QString userIdText(uint64_t uid);

    // The main window's room head bar, which this view fills while a room is shown.
    void setHeadBar(QWidget *head) { m_headBar = head; }
    // The head bar's collect or uncollect button, as the zone is saved or not.
    void updateSaveButtons();
    void refreshMemberCount();
    // The zone name on the head bar, cut to the label's width with the whole name as tool tip.
    void refreshZoneTitle();

    roomLogic *getRoomLogic() { return &m_roomLogic; }
    gameplayProxy *getProxy() { return &m_proxy; }
    MicQueueManager *getMicQueue() { return &m_micQueue; }
    chatLogic *roomChat() { return &m_roomChat; }
    notice_logic *roomNotice() { return &m_notice; }
    freegift_logic *freeGift() { return &m_freeGift; }
    micard_logic *micCard() { return &m_micCard; }
    gameplayLogic *videoLogic() { return &m_videoLogic; }
    const RoomWidgets &widgets() const { return m_ui; }
    UIVTreeScene *userTree() const { return m_userTree; }
    uint32_t treeFlags() const { return m_treeFlags; }
    uint32_t viewFlags() const { return m_viewFlags; }

    // A system-tip chat record (kind 2) from the own user: the record is zero-filled first, the nickname cut to
    // 15 characters and the text to 511, neither cut inside a surrogate pair.
    static void fillMediaChatRecord(
        ChatMsgInfoEx *record, const QString &nick, uint64_t uid, uint32_t tick, const QString &text);

    // The pseudo-random source of the notice-request delay (0 to 32767); an empty function restores rand().
    static void setRandomSource(std::function<int()> source);

    // The room view's part of the zone entry answer.
    void onmsg_enterzone_msg(DataHead *data);

    // Context menus (roomWidget_menus.cpp): each builder fills a fresh menu with the entries the own user may
    // use on the clicked item, reading ranks, rights, the queue and the mic mode as they are now.
    void fillGroupMenu(UIMenu *menu, _ZELTREEITEM *item);
    void fillZoneMenu(UIMenu *menu);
    void fillQueueUserMenu(UIMenu *menu, _ZELTREEITEM *item);
    void fillQueueSpeakerMenu(UIMenu *menu, _ZELTREEITEM *item);
    void fillMicModeMenu(UIMenu *menu);
    void fillManagerUserMenu(UIMenu *menu, _ZELTREEITEM *item);
    void fillUserMenu(UIMenu *menu, _ZELTREEITEM *item, bool fromChat);
    void fillIdentityMenu(UIMenu *menu, uint64_t uid);
    // Openers: build the menu, run it at the cursor and hand the chosen entry to mi_trigger.
    void popupQueueMenu(_ZELTREEITEM *item);
    void popupUserListMenu(_ZELTREEITEM *item);
    void popupZoneMenu();
    // The group's jump link on the clipboard, with a short tip at the group's row; into the chat input box.
    void copyGroupLink(uint64_t groupId);
    void insertGroupLink(uint64_t groupId);
    // A private chat with the user.
    void talkWith(uint64_t uid);
    // Enters a group of the zone; a password-protected one may ask for its password first.
    void enterGroup(uint64_t groupId, bool askPassword);
    // The mic panel for a mic mode: the queue view only in series mode.
    void setMicPanelLayout(int mode);
    // Shows the user's row in the user tree.
    void locateUser(uint64_t uid);
    // The ids that tree item names carry: "g<id>" groups, "u<id>" users; 0 for anything else.
    static uint64_t itemGroupId(const _ZELTREEITEM *item);
    static uint64_t itemUserId(const _ZELTREEITEM *item);

    // IMicQueueCallBack.
    void onMicStateChanged() override;
    void onSpare() override;
    void onQueueChanged() override;
    void onMicTimeLeft(int seconds) override;

signals:
    void addlink(QString name, QString type, QVariant data);
    // The user list of the entered group is complete: the main window shows the room.
    void switch2room();
    void set_inputfocus();
    bool is_urlcontent();
    void show_palybar(bool show);
    // A video frame for the video area; the bytes live only while the signal is delivered.
    void postimagedata(quint8 *bytes, uint size, uint width, uint height);
    void exit_fullscreen_player();

public slots:
    uint in_zoneid();
    // The name of an identity for the pages; the text of "IDS_UNKNOW_IDENTITY" for a value outside the table.
    QString get_bandname(uint id);
    qulonglong in_groupid() { return m_roomLogic.getGroupId(); }
    // The anchor of the current room; 0 while none is known.
    qulonglong roleId() { return m_videoLogic.anchorId(); }
    void changeRoleHeadPic(quint64 anchorId);
    // Leaves the current room and returns the main window to the hall.
    void on_exit2hall();
    // The room clean-up: the user list and the mic queue are emptied.
    void before_exit_release();
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);
    // Shows the left user panel, or, in a live-video room only, hides it; the play bar shows while it is hidden.
    void showUserInfoList(bool show);
    // The same with the opposite of the panel's visibility.
    void showUserInfoList();

    // Script calls of the plug-ins and pages: an invalid value while the view does not exist.
    QVariant call_js(QString jscode);
    QVariant envalue_js(QString funcode);
    QVariant envalue_chat_js(QString script);
    QVariant envalue_gamechat_js(QString script);
    QVariant envalue_notice_js(QString script);
    int get_volume();
    void set_volume(int value);

    // A local line in the room chat: the text (at most 511 characters, word-filtered), its icon and colour.
    void Chat_AppendText(QString wstrText, quint32 iconindex, QString rgb);
    void Chat_AppendText(QString wstrText, quint32 iconindex);
    // A chat message (type 0) or tip line (type 1) for the chat page of the group's kind.
    void show_room_msg(uint type, QString content);
    uint send_gift(qulonglong gift_id, qulonglong gift_num);

    void fill_notice_data(QString data);
    QString get_notice_inputbox_txt();
    void insert_content_richedit(QString htmlContent);
    void pull_down(bool down);
    void notice_areainfo_switch(int notice);
    void on_expand_mgrlist();
    void webvideoLoaded(bool ok);
    void displayTickView(uint64_t anchorId);
    void convertFlashAdWebWidget(quint32 sentry, quint32 anchorFlag);

    // Slots of the trees, the mic panel and the pages whose work belongs to the room's tree and menus.
    void on_location_me();
    void on_expandcollpase_usrlist();
    void on_usrlist_notify(treeNotifyData *data);
    void on_queuelist_notify(treeNotifyData *data);
    void on_mgrlist_notify(treeNotifyData *data);
    void on_mic();
    void off_mic();
    void on_chipin();
    void on_unchipin();
    void on_forbid();
    void on_unforbid();
    void on_click_changemm();
    void get_anchor_info(QMap<QString, QVariant> &info);
    void Trigger_UserMenu(quint64 uid);
    void refreash_usrmicstate(uint64_t uid, bool on);
    void change_group(uint64_t groupid);
    void change_group1(qlonglong groupid);
    // A chosen menu entry: its command and the command's two values.
    void mi_trigger(uint menuitem, qulonglong lp, qulonglong rp);
    // Whether the room view is shown.
    bool is_room() { return isVisible(); }
    // The room's bottom-bar web view.
    QWidget *get_webview();
    // Parts of the pages' contract that do nothing.
    void get_micqueue_mgr();
    void test_enterroom();
    void test_creategame();
    void test_joingame();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The client engine, or null before it is loaded.
    static ZelAudioClientApp *clientApp();

    // Construction (roomWidget_layout.cpp, roomWidget_panes.cpp).
    void setupUi();
    void initTreeViews();
    void initConnections();
    UIVTreeScene *makeTree(QGraphicsView *view, int marginTop, int marginBottom);

    // The dispatcher's handlers (roomWidget_notices.cpp).
    void onmsg_entergroup_msg(DataHead *data);
    void onmsg_group_list_notify();
    // Handlers that the room's tree, entry, chat, identity and live-video code fill (roomWidget_handlers.cpp).
    void onmsg_change_group_res(DataHead *data);
    void onmsg_require_speak_res(DataHead *data);
    void onmsg_chipin_res(DataHead *data);
    void onmsg_unchipin_res(DataHead *data);
    void onmsg_create_child_room_res(DataHead *data);
    void onmsg_del_group_res(DataHead *data);
    void onmsg_create_group_notify(DataHead *data);
    void onmsg_del_group_notify(DataHead *data);
    void onmsg_alter_identity_res(DataHead *data);
    void onmsg_identity_changed_notify(DataHead *data);
    void onmsg_set_default_group_res(DataHead *data);
    void onmsg_group_modify_notify(DataHead *data);
    void onmsg_chat_notify(DataHead *data);
    void onmsg_user_info_list_res(DataHead *data);
    void onmsg_user_info_res(DataHead *data);
    void onmsg_user_enter_notify(DataHead *data);
    void onmsg_user_leave_notify(DataHead *data);
    void onmsg_micmode_notify(DataHead *data);
    void onmsg_change_group_notify(DataHead *data);
    void onmsg_voice_on_notify(DataHead *data);
    void onmsg_voice_off_notify(DataHead *data);
    void onmsg_user_right_notify(DataHead *data);
    void onmsg_divert_res(DataHead *data);
    void onmsg_divert_notify(DataHead *data);
    void onmsg_default_msg(DataHead *data);
    void onmsg_boardcast_notify(DataHead *data);
    void onmsg_kickout_notify(DataHead *data);
    // After a mic-mode change: the line of a pending move, or of the operator who moved me (with a sound).
    void announceDivert();
    // Barred from speaking: the talk mode becomes push-to-talk with the stored key.
    void switchToPushToTalk();
    // Hands the plain text of a chat body to the live video.
    void putLiveText(uint64_t sender, const QString &body);
    // The picture index of an identity badge for a gender.
    int MapIdFromIdenty(uint32_t identity, uint32_t gender) const;
    void onEnterGroupNotice(DataHead *data);
    void onUncollectAnswer(const NoticeReader &notice);
    void onSaveUserData();
    void onNoticeInfo(const NoticeReader &notice);
    void onSaveNoticeAnswer(const NoticeReader &notice);
    void onMicardPictureAnswer(uint code, const NoticeReader &notice);
    void onStartSpeakNotice(const NoticeReader &notice);
    void onStopSpeakNotice(const NoticeReader &notice);
    void onZoneEntered();
    void onGroupUsersComplete();
    void onSendGiftAnswer(const NoticeReader &notice);
    void onReceiveGift(const NoticeReader &notice);
    void onGiftUpdate(const NoticeReader &notice);
    void onSysInfo(const NoticeReader &notice);
    void onNoticeChanged(const NoticeReader &notice);
    void onMicQueueOperation(const NoticeReader &notice);
    void onMediaControl(const NoticeReader &notice);
    void onBroadcastAnswer(const NoticeReader &notice);
    // Starts the timer into the id, killing the one the id held so no timer runs unknown.
    void restartTimer(int &timerId, int interval, Qt::TimerType type);

    // Trees (roomWidget_tree.cpp).
    void loadGroupTree();
    // Fills the user tree from the engine's list of the current group; a failed read leaves it as it was.
    void loadUserTree();
    void refreshTreeItems();
    void refreshTreeView();
    void rebuildMicQueueView();
    _ZELTREEITEM *findGroupItem(uint64_t groupId);

    // Menus and their actions (roomWidget_menus.cpp, roomWidget_actions.cpp).
    void popupManagerMenu(_ZELTREEITEM *item);
    void addIdentityMenu(UIMenu *menu, uint64_t uid);
    void addPunishPair(UIMenu *menu, uint64_t uid, uint64_t groupId);
    void addIgnorePair(UIMenu *menu, uint64_t uid);
    // The group of the user's item in the user tree; 0 without an item.
    uint64_t userTreeGroup(uint64_t uid) const;
    // The user's name as the engine has it in the current group; empty when the user cannot be read.
    QString roomUserName(uint64_t uid) const;
    // The group's jump link for the chat: zone, group and the group's name.
    QString groupLink(uint64_t groupId) const;
    void expandCollapseAll();
    void deleteGroup(uint64_t groupId);
    void showGroupInfo(uint64_t groupId);
    void setIdentity(uint64_t uid, uint code);
    // Tree slots (roomWidget_treeslots.cpp): the answer to "dragable" and a dropped user.
    void answerDragable(treeNotifyData *data);
    void dropUser(_ZELTREEITEM *target, _ZELTREEITEM *dragged);
    // The tool tips of the tree buttons.
    void setToolTips();

    // Head bar and leaving (roomWidget_head.cpp).
    // Takes the current zone and group from the engine's current-room record.
    void readCurrentRoom();
    void showHallOfParent();
    // Leaving a room empties the head bar: no name, the collect button, no tips.
    void clearHeadBar();
    // Removes the push-to-talk hook when one is installed.
    static void removeTalkHook();

    roomLogic m_roomLogic;
    RoomWidgets m_ui;
    uint32_t m_treeFlags = 0;
    int m_userCountTimer = 0;
    int m_treeRefreshTimer = 0;
    int m_micStateTimer = 0;
    int m_divertTimer = 0;
    int m_dragRestoreTimer = 0;
    int m_leaveBatchTimer = 0;
    int m_noticeRequestTimer = 0;
    QMap<QString, ZelImageList *> m_imageLists;
    QSet<quint64> m_managerIds;
    MicQueueManager m_micQueue;
    QSet<quint64> m_pendingMicStates;
    QSet<quint64> m_pendingLeavers;
    chatLogic m_roomChat;
    gameplayLogic m_videoLogic;
    chatLogic m_videoChat;
    chatLogic *m_activeChat = nullptr;
    videotick_logic m_anchorTicker;
    freegift_logic m_freeGift;
    QWidget *m_proxyView = nullptr;
    QWidget *m_videoContainer = nullptr;
    cusWebCtrl *m_videoPane = nullptr;
    cusWebCtrl *m_videoTitleView = nullptr;
    gameVideoHeadLogic m_videoTitle;
    gameplayProxy m_proxy;
    micard_logic m_micCard;
    notice_logic m_notice;
    int m_rightPaneMode = 0;
    bool m_noticeReset = false;
    uint32_t m_viewFlags = 0;
    int m_speakerLevelTimer = 0;
    int m_micLevelTimer = 0;
    uint32_t m_enterTick = 0;
    int m_savedQueueScroll = 0;
    QPointer<QWidget> m_headBar;
    QPointer<QWidget> m_speedTest;
    bool m_welcome = false;
    bool m_pendingDivertMark = false;
    QString m_pendingDivertText;

    // Not of the room's own state: the trees' scenes, the stored talk key and whether an entry was seen.
    UIVTreeScene *m_userTree = nullptr;
    UIVTreeScene *m_queueTree = nullptr;
    UIVTreeScene *m_managerTree = nullptr;
    bool m_enterStarted = false;
    bool m_webViewsReady = false;
    uint32_t m_keyType = 0;
    uint32_t m_keyCode = 0;
    QString m_keyName;
};
