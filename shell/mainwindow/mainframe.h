#pragma once

#include "engine/include/GateLoginRecord.h"
#include "engine/include/UserRecord.h"
#include "framework/IMainWnd.h"
#include "framework/SelfWnd.h"
#include "room/roomWidget.h"
#include "shell/hall/hallWidget.h"
#include "shell/mainwindow/headToolBar.h"
#include "zelui/UIMenu.h"

#include <QSystemTrayIcon>

#include <QPointer>

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QPushButton;
class headWidget;
class UIButton;
struct treeNotifyData;
class QVBoxLayout;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QTimerEvent;

// The client's main window, registered as kMainWndName: created hidden at start-up, shown by the login window
// once the user is signed in. It starts in the hall state; the hall and room views it will hold are reached
// through the hall and room requests below until they exist.
class mainframe : public SelfWnd, public IMainWnd
{
    Q_OBJECT

public:
    explicit mainframe(QWidget *parent = nullptr);
    ~mainframe() override;

    void onServerMsg(uint code, DataHead *data) override;

    // The set-up after a login, run by the login window when it hands over to this window.
    void loadHallInfo();
    // Whether loadHallInfo has run.
    bool hallLoaded() const { return m_hallLoaded; }

    // 1024 x 768, or 960 x 700 when the screen under the mouse cursor is smaller.
    static QSize defaultSize();

    hallWidget *hallView() { return &m_hallView; }
    roomWidget *roomView() { return &m_roomView; }

    void checkUpdate(int origin) override;
    headToolBar *toolBar() { return &m_headToolBar; }
    // Whether the desktop offers a tray; tests of the tray roads replace the check.
    static void setTrayCheck(bool (*check)()) { s_trayAvailable = check; }
    void setUpdating(bool updating) override { m_updating = updating; }
    void quitWithoutQuestion() override { quitEventLoop(); }

    UIMenu *mainMenu() { return &m_mainMenu; }
    UIMenu *trayMenu() const { return m_trayMenu; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

signals:
    void showExitRB(bool inRoom);
    // Sent just before the window asks the event loop to end (quit, change of user, relogin).
    void quitting();

public slots:
    // The hall state: the room view hidden, the hall shown; "return2room" stays while a room is still joined.
    void showhall() override;
    // Leaves the room, asking first while the user holds the microphone or waits for it.
    void on_logoutRoom() override;
    // The unread-message manager has news: the tray icon flashes while the window is hidden in the tray.
    void flashmsg();
    // Shows the window normally and raises it once the hall is ready; false, and nothing happens, before.
    bool open_mainwnd() override;
    // A talk-mode change from the talk-mode dialog: it only concerns a room, so it is dropped while no room
    // view is shown.
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname) override;
    // Runs the waiting action link of the start-up parameters once the hall is loaded, then forgets it, so a
    // repeated EVENT_PROCESS_PARAM does nothing. Always 0.
    int execWebProtocal() override;

    void onclick_feedback();
    // The skin dialog: made on first use (463 x 373) and kept, then shown in front.
    void on_audioKemClothes();
    void onclick_dropdown();
    void tray_active(QSystemTrayIcon::ActivationReason reason);
    void open_update();
    void open_changeusr();
    void open_officialweb();
    void open_staff();
    void open_about();
    // The live-video speed test window (one at a time).
    void open_livespeedtest();
    // The close button and the main menu's exit: quits, minimises to the tray or does nothing, as the
    // remembered or the asked close-button choice says. True when the program is quitting.
    bool close();
    // The tray menu's exit.
    void open_exit();
    void openlogpath();
    // Whether the caller may go on: 1 when quitting, any other value when entering another room.
    bool quitroomquery(int from);
    void onclick_2hall();
    void onclick_2room();
    // A click on the "return2room" button's back element enters the room state; anything else is ignored.
    void on_backroom_notify(treeNotifyData *notify);
    void showroom();
    void enter_zone(uint zid, qulonglong gid);
    // The widget (by handle) the engine draws the video and its preview into; 0, an unknown or stale handle
    // does nothing.
    void setplayer_qwidget(qulonglong widget);
    // The room view's floating user panel on the screen, by its name (roomWidget::floatUserlistView).
    QRect floatUserlistView(QString name);
    // A zone id that does not fit 32 bits names no zone and is refused.
    void entergroup(uint64_t zid, uint64_t gid) override;
    void change_audio_volume(int type, int value) override;
    // The room head bar's zone information (mainframe_views.cpp).
    void showZoneInfo() override;
    // The room broadcast compose window is not part of this build yet: the request is logged.
    void showRoomBroadcastWnd(uint32_t zoneId, uint64_t groupId, const QString &groupName) override;

public:
    void display_change(uint depth, uint size) override;
    // A video frame for the room view's video area.
    void onImageData(uint unused1, uint unused2, const uchar *bytes, uint size, uint width, uint height) override;
    // The "return2room" label names the zone the room view is in.
    void setReturnRoomId();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void initTitleBar();
    void secondGateLogin();
    void initMenu();
    void initSkin();
    void initReturnRoomItem(UIButton *button);
    // The button as wide as its label needs, at least its usual width.
    void fitReturnRoomButton(UIButton *button);
    void fitToScreen();
    int askMain(const char *textKey, const char *captionKey, int tipsType, int btnType);
    // Whether the user holds the microphone or waits for it.
    bool isOnMicOrQueued() { return m_roomView.getMicQueue()->isOnMicOrQueued(); }
    void minimiseToTray();
    // Back out of the tray (or from a task bar's button): shown normally, raised, the tray icon gone.
    void comeBack();
    // The widget that had the keyboard when the window went into the tray (the room's chat box when none had it
    // and the room is in view), given the keyboard back once the window is active again.
    void rememberTheKeys();
    void giveTheKeysBack();
    // Logs that the window is in the tray and the tray icon's menu will stay open: Qt closes every menu as the
    // application goes inactive, so once it is inactive, or once no window of it has the keyboard.
    void tellTrayMenuSafe();
    // One tick of the tray icon's flash: the icon and an empty one in turn.
    void onTrayFlashTick();
    void quitEventLoop();

    QPushButton *m_return2hall = nullptr;
    QWidget *m_return2room = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    // Stands where the room head bar will be: hidden in the hall state.
    headWidget *m_roomHead = nullptr;
    UIMenu m_mainMenu;
    UIMenu *m_trayMenu = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QPointer<QWidget> m_keysBeforeTray;
    // Set while the window comes back from the tray and waits for the window manager's activation.
    bool m_keysToGiveBack = false;
    bool m_reloginAsked = false;
    bool m_hallLoaded = false;
    hallWidget m_hallView;
    roomWidget m_roomView;
    headToolBar m_headToolBar;
    int m_loginRemovalTimer = 0;
    int m_displayChangeTimer = 0;
    int m_trayFlashTimer = 0;
    bool m_updating = false;
    // The skin dialog, null until first opened.
    std::unique_ptr<SelfWnd> m_clothesWnd;
    // Ticks of the tray flash, shared by every main window of the run.
    static int s_trayFlashCount;
    static bool (*s_trayAvailable)();
};
