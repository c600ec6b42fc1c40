#pragma once

#include "engine/include/DataHead.h"
#include "live/gameplayProxy.h"
#include "live/videotick_logic.h"
#include "room/MicQueueManager.h"
#include "room/roomLogic.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class NoticeReader;
class QListWidget;
class ZelAudioClientApp;
class ZelImageList;

// The room view ("room.view"), a pane of the main window: it follows the engine's notices about the room the
// user is in, shows the users of the current group and leaves the room back to the hall. It holds the room
// logic and the microphone queue. GUI thread only.
class roomWidget : public QWidget
{
    Q_OBJECT

public:
    explicit roomWidget(QWidget *parent = nullptr);
    ~roomWidget() override;

    // The main window, which becomes the Qt parent; leaving the room asks it for the hall state.
    void setParentWnd(QWidget *parent);
    // Builds the view's widgets; called once by the main window's layout set-up.
    void initWebViews();
    // The set-up after a login: the engine is given the stored talk mode and key.
    void initAfterLogin();

    // Every engine notice, after the hall view had it. The block lives only for the call.
    void onServerMsg(uint code, DataHead *data);
    // One video frame from the main window; it goes on as postimagedata while the bytes are alive.
    void onImageData(int unused1, int unused2, const uchar *bytes, int size, int width, int height);

    // The widget library's image list of the name, created on the first request and kept until the view goes.
    ZelImageList *getImageList(const QString &name);
    bool isInRoom() const { return m_roomLogic.getZoneId() != 0; }
    // Starts (on) or stops following an anchor's live video.
    void subscribe(uint64_t uid, bool on);
    // A user's name in the current group, or the user id in decimal when the engine cannot read the user.
    QString getUserName(uint64_t uid) const;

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

    // The room view's part of the zone entry answer.
    void onmsg_enterzone_msg(DataHead *data);

signals:
    // The user list of the entered group is complete: the main window shows the room.
    void switch2room();
    void exit_fullscreen_player();
    // A video frame for the video area; the bytes live only while the signal is delivered.
    void postimagedata(quint8 *bytes, uint size, uint width, uint height);

public slots:
    uint in_zoneid();
    qulonglong in_groupid() { return m_roomLogic.getGroupId(); }
    // The anchor of the current room; 0 while none is known.
    qulonglong roleId() { return 0; }
    void changeRoleHeadPic(quint64 anchorId);
    // Leaves the current room and returns the main window to the hall.
    void on_exit2hall();
    // The room clean-up: the user list and the mic queue are emptied.
    void before_exit_release();
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);
    // Shows or hides the user list as the view's stored choice says.
    void showUserInfoList();

private:
    // The client engine, or null before it is loaded.
    static ZelAudioClientApp *clientApp();
    void onStartSpeakNotice(const NoticeReader &notice);
    void onStopSpeakNotice(const NoticeReader &notice);
    void onEnterGroupNotice(const NoticeReader &notice);
    void onGroupUsersComplete();
    // Fills the user list from the engine's list of the current group; a failed read leaves it as it was.
    void loadUserTree();
    // Takes the current zone and group from the engine's current-room record.
    void readCurrentRoom();
    void showHallOfParent();

    // Leaving a room empties the head bar: no name, the collect button, no tips.
    void clearHeadBar();

    roomLogic m_roomLogic;
    MicQueueManager m_micQueue;
    gameplayProxy m_proxy;
    videotick_logic m_videoTick;
    QPointer<QWidget> m_headBar;
    QListWidget *m_userList = nullptr;
    QMap<QString, ZelImageList *> m_imageLists;
    bool m_userListShown = true;
    bool m_enterStarted = false;
    uint32_t m_enterTick = 0;
    uint32_t m_keyType = 0;
    uint32_t m_keyCode = 0;
    QString m_keyName;
};
