#pragma once

#include "chat/chatLogic.h"
#include "engine/include/DataHead.h"
#include "live/IVideoTitleHost.h"
#include "live/gameVideoHeadLogic.h"
#include "live/gameplayLogic.h"
#include "live/gameplayProxy.h"
#include "live/videotick_logic.h"
#include "platform/KeyWatcher.h"
#include "room/IMicQueueCallBack.h"
#include "room/MicQueueManager.h"
#include "room/RoomTree.h"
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
class edBaseList;
struct GroupRecord;
struct UserRoomInfo;
struct _ZELTREEITEM;
struct treeNotifyData;

// The room view ("room.view"), a pane of the main window: the room window's widgets and pages, the room's
// page objects, and the one entry of every engine notice about the room. GUI thread only.
class roomWidget : public QWidget, public IMicQueueCallBack, private IVideoTitleHost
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
    // The set-up after a login: the stored talk mode and key are armed.
    void initAfterLogin();

    // Push-to-talk (roomWidget_hotkey.cpp).
    // Arms hold-key talking for mode 1 (the keyboard watcher installed once) or disarms it for any other mode,
    // tells the engine the mode and key, and keeps both in the application object. A talk going on ends first.
    void setTalkHotkey(uint32_t talkMode, uint32_t keyCode);
    // Installs (on) or removes (off) the keyboard watcher and nothing more; removing it ends a talk going on,
    // since the watcher could no longer see the key's release.
    void enableTalkKeyHook(bool on);
    // The watcher's procedure: the armed key going down (with its modifier held, when it has one) tells the
    // engine a talk goes on; the key or its modifier going up, whichever is first, ends it once.
    static void talkKeyHookProc(int nCode, uint32_t message, const KeyWatcher::KeyEvent &event);

    // Every engine notice, after the hall view had it. The block lives only for the call.
    void onServerMsg(uint code, DataHead *data);
    // One video frame from the main window; it goes on as postimagedata while the bytes are alive.
    void onImageData(int unused1, int unused2, const uchar *bytes, int size, int width, int height);

    // The widget library's image list of the name, created on the first request and kept until the view goes.
    ZelImageList *getImageList(const QString &name);
    // Fills the list "room" with the tree pictures of the application's image folder.
    void initRoomImageList();
    // Adds the 95 tree pictures, in their fixed order, from the images folder (and one resource picture).
    static void fillRoomImageList(ZelImageList *list, const QString &folder);
    // The role badge's picture index of an identity: the man's picture, or the next one for gender 0.
    static int bandIndex(uint32_t identity, bool gender);
    // The level a user's experience (his record's level word) stands for: floor(sqrt(experience / 60)), at least 1.
    static uint32_t levelFromExperience(uint32_t experience);
    // The engine records' orders: higher identity first, then the lower gender word; and identity only.
    static bool userRecordBefore(const UserRoomInfo &a, const UserRoomInfo &b);
    static bool identityBefore(const UserRoomInfo &a, const UserRoomInfo &b);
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
    // 0 to 32767 from that source.
    static int randomValue();

    // The room view's part of the zone entry answer.
    void onmsg_enterzone_msg(DataHead *data);
    // Lays the room out for the current group's app mode.
    void enterGroupDone();
    // The clean-up when the own user is moved to another group.
    void leaveGroupCleanup();
    // Enters the group of the zone (remembered as "try.groupid"); a locked group, or askPassword, asks for the
    // password first.
    void enterGroup(uint64_t groupId, bool askPassword);
    void clearManagerList();
    void forgetManager(uint64_t userId, bool known);

    // The user tree (roomWidget_tree.cpp). Keys: "root" (the zone's own group), "g<id>", "u<id>".
    UIVTreeScene *queueTree() const { return m_queueTree; }
    UIVTreeScene *managerTree() const { return m_managerTree; }
    // The group's item; the top item for 0 and the zone id.
    _ZELTREEITEM *findGroupItem(uint64_t groupId);
    _ZELTREEITEM *findUserItem(uint64_t userId, UIVTreeScene *tree = nullptr);
    bool isGroupItem(const _ZELTREEITEM *item) const;
    uint64_t groupIdOfItem(const _ZELTREEITEM *item) const;
    uint64_t groupIdForItem(const _ZELTREEITEM *item) const;
    uint64_t userIdOfItem(const _ZELTREEITEM *item) const;
    // The group's first user item; TVI_FIRST when every child is a group, TVI_LAST without children.
    _ZELTREEITEM *firstUserItem(_ZELTREEITEM *groupItem) const;
    // The group's users and those of its sub-groups (one level down).
    uint32_t countGroupUsers(_ZELTREEITEM *groupItem) const;
    // "a comes before b" among user items: higher role first, then more experience.
    bool compareUserItems(const _ZELTREEITEM *a, const _ZELTREEITEM *b) const;
    bool groupHasFlag8(uint64_t groupId);
    bool isGroupPasswordProtected(uint64_t groupId);
    _ZELTREEITEM *addGroupItem(uint64_t groupId, uint64_t insertAfterGroupId);
    void removeGroupItem(uint64_t groupId);
    void deleteGroupItem(uint64_t groupId);
    // Adds the user of the record under his group's item; null when he has one already or his group has none.
    _ZELTREEITEM *addgroupusr(const UserRoomInfo &record, bool placeSorted);
    bool addUserById(uint64_t userId);
    void deletegroupuser(uint64_t userId);
    // Removes the group's own user items (its sub-groups stay).
    void removeUserItems(_ZELTREEITEM *groupItem);
    void noteManager(uint64_t userId);
    // Orders the current group's users and recounts the groups when a change asked for it.
    void resortUserTree();
    void refreshGroupItems();
    // Every group item, and every user item below it with the rank its user's record gives now.
    void refreshTreeItems();
    void refreshGroupCounts();
    void updateGroupUserCount(_ZELTREEITEM *groupItem);
    void updateGroupItemImages(_ZELTREEITEM *item);
    void ModifyGroupItem(const GroupRecord *record);
    void updateUserBand(uint64_t userId);
    void updateUserLevel(uint64_t userId, uint64_t experience);
    void locateUser(uint64_t userId);
    // Why the user's voice mark is barred, one reason a line; empty when none holds.
    QString userStatusText(uint64_t userId);
    void moveUserInTree(uint64_t userId, uint64_t newGroupId);
    void rebuildManagerList();
    void rebuildMicQueueView();
    void clearQueueView();
    void restoreDraggedUser();
    void runLeaveBatch();
    void retryMicStates();
    void makeTopGroupElements(edBaseList *list);
    void makeSubGroupElements(edBaseList *list);
    void makeUserElements(edBaseList *list);
    void makeSubUserElements(edBaseList *list);
    void makeManagerElements(edBaseList *list);
    void makeWaitingElements(edBaseList *list);
    void makeSpeakerElements(edBaseList *list);
    // The zone's entry text as a chat line.
    void showRoomEnterText();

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
    // The ids that tree item names carry: "g<id>" groups, "u<id>" users; 0 for anything else.
    static uint64_t itemGroupId(const _ZELTREEITEM *item);
    static uint64_t itemUserId(const _ZELTREEITEM *item);
    // The group a user item stands in: its parent's; under the root, the zone's own group (the zone's id).
    uint64_t userItemGroup(const _ZELTREEITEM *item) const;

    // IMicQueueCallBack.
    void onMicStateChanged() override;
    void onSpare() override;
    void onQueueChanged() override;
    void onMicTimeLeft(int seconds) override;
    // "mcb_time" shows the seconds, or nothing for 0.
    void showMicTime(uint seconds);
    void clearMicTime();
    // The mic band for the group's mode and the user's rights: the mode menu, the series buttons and time.
    void updateMicPanelForMode();

    // Room services (roomWidget_services.cpp).
    // The level polls run while the view is visible; showing it re-applies the mic mode's layout.
    void setVisible(bool visible) override;
    // The mic mode's name on the mic band; free and series mode lay the left panel out for themselves.
    void updateMicModeLabel();
    // The chat lines of the user's mic right and the group's chat interval after a mode change.
    void showMicRightTexts(uint32_t permission);
    // Mode 1 hides the mic queue view, mode 3 shows it; other modes leave the left panel as it is.
    void setMicPanelLayout(int mode);
    // The current group's mic mode (1 free, 2 chain, 3 series); 0 when the engine cannot say.
    uint8_t currentMicMode() const;
    // The level timers' ids, 0 when not running.
    int micLevelTimer() const { return m_micLevelTimer; }
    int speakerLevelTimer() const { return m_speakerLevelTimer; }
    int divertTimer() const { return m_divertTimer; }
    int rightPaneMode() const { return m_rightPaneMode; }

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
    // The room is left: the main window closes the room broadcast compose window.
    void close_room_broadcast();
    // The engine answered a room broadcast (accepted or refused): the compose window learns it.
    void room_broadcast_answered(bool accepted);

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
    // The bottom bar's exit: leaves the way the head bar's button does, through the main window's question when
    // there is one.
    void leaveFromBottomBar();
    // True while on_exit2hall runs.
    bool isLeaving() const { return m_leaving; }
    // The room clean-up: the user list and the mic queue are emptied.
    void before_exit_release();
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);
    // Shows the left user panel, or, in a live-video room only, hides it; the play bar shows while it is hidden.
    void showUserInfoList(bool show);
    // The same with the opposite of the panel's visibility.
    void showUserInfoList();

    // Registers the room's pictures (":/client/..."), which the room library compiles in; the talk-mode
    // dialog's style sheet uses one of them too.
    static void loadPictures();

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
    // The screen rectangle of the floating user panel ("leftmainwidget"); an empty rectangle for any other name.
    QRect floatUserlistView(QString name);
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
    // Hands the anchor's information to the ticker and asks for the anchor's head image.
    void pushAnchorInfo(uint64_t anchorId);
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
    // The picture file of an identity's badge for the pages ("1_03.png"); empty for ranks without one.
    QString MapIdFromIdenty(uint nIndentity, uint nGender);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // The client engine, or null before it is loaded.
    static ZelAudioClientApp *clientApp();
    // The room clean-up without the chat's lines, for a room whose lines are already the next room's.
    void releaseRoomState();

    // What the live-video title asks of the room (roomWidget_services.cpp).
    uint32_t titleZoneId() override;
    uint64_t titleGroupId() override;
    QString titleGroupName() override;
    uint titleAppMode() override;
    uint64_t titleMyUserId() override;
    uint titleOnlineCount() override;
    bool titleRoomShown() override;
    bool titleMayRename() override;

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
    // The microphone (roomWidget_mic.cpp).
    void onmsg_micqueue_notify(DataHead *data);
    // In a mic-card group: the queue's head goes on the card, which comes to the front for the first speaker
    // the view shows and, after that, for the own user.
    void followSpeakerOnCard();
    // The mic card becomes the right pane, the room chat's header following it.
    void selectMicCard();
    // Shows the right pane of the index (0 mic card, 1 notice, 2 blank) and hides the other two.
    void showInfoPane(int index);
    void onmsg_change_group_notify(DataHead *data);
    void onmsg_voice_on_notify(DataHead *data);
    void onmsg_voice_off_notify(DataHead *data);
    void onmsg_user_right_notify(DataHead *data);
    void onmsg_divert_res(DataHead *data);
    void onmsg_divert_notify(DataHead *data);
    void onmsg_default_msg(DataHead *data);
    void onmsg_update_zone_info(DataHead *data);
    // The divert timer fired: the user moves to the group the divert notice named.
    void onDivertTimer();
    // Asks, outside the notice's handling, whether to enter the zone and group again.
    void askReEnter(uint32_t zoneId, uint64_t groupId);
    // A group's new name for its tree item and, in a live-video room's own group, the video pages.
    void relabelGroup(uint64_t groupId, bool current);
    // The video area in the room's page, or the host program's widgets, made on the first switch.
    void showPageVideo();
    void showHostVideo();
    // An operator changed the group's mic time.
    void applyMicTime(uint32_t seconds);
    void onmsg_boardcast_notify(DataHead *data);
    void onmsg_kickout_notify(DataHead *data);
    // After a mic-mode change: the line of a pending move, or of the operator who moved me (with a sound).
    void announceDivert();
    // Barred from speaking: the talk mode becomes push-to-talk with the stored key.
    void switchToPushToTalk();
    // Hands the plain text of a chat body to the live video.
    void putLiveText(uint64_t sender, const QString &body);
    void onEnterGroupNotice(DataHead *data);
    void onUncollectAnswer(const NoticeReader &notice);
    void onSaveUserData();
    void onNoticeInfo(const NoticeReader &notice);
    void onSaveNoticeAnswer(const NoticeReader &notice);
    // The edited notice was refused or not taken: the editor keeps the text and the user is told.
    void tellNoticeNotSaved();
    void onMicardPictureAnswer(uint code, const NoticeReader &notice);
    void onStartSpeakNotice(const NoticeReader &notice);
    void onStopSpeakNotice(const NoticeReader &notice);
    // The live-video and anchor notices (roomWidget_live.cpp).
    void onLiveStopSpeak(uint64_t speaker);
    void onLiveGroupUsers();
    void onLiveMicQueue();
    void onZoneInfoNotice(const NoticeReader &notice);
    void onLiveStart();
    void onOpenLiveMic(const NoticeReader &notice);
    void onCloseLiveMic(const NoticeReader &notice);
    void onVideoData(bool started);
    void onmsg_flashctrl(DataHead *data);
    void onmsg_netspeed_result(DataHead *data);
    void onFrameLost();
    void onCookieNotice();
    void onOrderNotice(uint code, const NoticeReader &notice);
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
    // The group's list is due: the pages for it are brought into memory while it comes.
    void prefetchUserList();
    void refreshTreeView();
    _ZELTREEITEM *insertGroupItem(const GroupRecord &record, _ZELTREEITEM *parent, _ZELTREEITEM *after);
    void setGroupLabelStyle(_ZELTREEITEM *item, uint8_t flags);
    void setItemButtonImages(_ZELTREEITEM *item, uint16_t normal, uint16_t other);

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

    // Entering and leaving (roomWidget_enter.cpp).
    // Takes the current zone and group from the engine's current-room record.
    void readCurrentRoom();
    // The chat page of the room's group takes what is said in the room, with the room's ids.
    void takeGroupChat();
    void showWelcomeLine(uint64_t groupId);
    // The notice page object and its input box go back to the notice pane, or over to the video title.
    void restoreNoticePane();
    void moveNoticeToVideoTitle();
    // Lays the notice's input box over the element its page marks with "data-inputbox".
    void placeNoticeBox();
    // Takes away what the group before laid out for its app mode (video, title, anchor card, stage page).
    void clearGroupStage();
    void dockUserPanel();
    void setHeadBarVisible(bool visible);

    // Head bar and leaving (roomWidget_head.cpp).
    void showHallOfParent();
    // Leaving a room empties the head bar: no name, the collect button, no tips.
    void clearHeadBar();
    // Removes the push-to-talk watcher when one is installed; a talk going on ends (roomWidget_hotkey.cpp).
    static void removeTalkHook();

    roomLogic m_roomLogic;
    // The trees' bookkeeping: order, counts, manager list and the batches that wait.
    RoomTree m_tree { m_roomLogic };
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
    MicQueueManager m_micQueue;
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
    // A mic-card group's first queue notice brought the card to the front.
    bool m_micCardSelectedOnce = false;
    bool m_pendingDivertMark = false;
    QString m_pendingDivertText;

    // Not of the room's own state: the trees' scenes and whether an entry was seen.
    UIVTreeScene *m_userTree = nullptr;
    UIVTreeScene *m_queueTree = nullptr;
    UIVTreeScene *m_managerTree = nullptr;
    bool m_enterStarted = false;
    bool m_webViewsReady = false;
    bool m_leaving = false;
};
