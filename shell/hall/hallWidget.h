#pragma once

#include "engine/include/DataHead.h"
#include "shell/hall/hallLogic.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QKeyEvent;
class QTimerEvent;
class cusWebCtrl;
class tipsWidget;

// The hall half of the main window: the hall page "/webres/index.html" with its page object "hall". The main
// window hands it every engine notice before the room view sees it. It owns the hall's time-outs (the page
// data, entering and searching a room, the create-room question, the periodic refresh), turns the hall's
// notices into page calls, boxes and dialogs, and carries the signals through which the hall reaches the
// main window and the room view. A timed-out request is never repeated.
class hallWidget : public QWidget
{
    Q_OBJECT

public:
    // Timer lengths.
    static constexpr int kRefreshMs = 30000;
    static constexpr int kPageCheckMs = 3000;
    static constexpr int kReloadMs = 2000;
    static constexpr int kCreateChannelMs = 30000;
    static constexpr int kEnterMs = 5000;
    static constexpr int kSearchMs = 10000;
    // The page is asked again for its data at most this many times in the whole run.
    static constexpr int kMaxPageRetries = 3;

    explicit hallWidget(QWidget *parent = nullptr);
    ~hallWidget() override;

    // Builds the web view, adds the page object and loads the hall page. Called once by the main window.
    void setupUi();
    // Asks the page for its data ("on_load_data()") and checks again after kPageCheckMs.
    void on_load_data();
    void enter_zone(uint32_t zid, uint64_t groupid, bool needpsw);
    // The hall state was entered: hall and anchor numbers are asked for again.
    void refreshOnShow();
    void startCreateTimer();
    // The hall's notice dispatcher; every code it does not handle is ignored.
    void onServerMsg(uint code, DataHead *data);

    // The page answered 1 to "on_load_data()": the main window may restore itself from the tray.
    bool isDataReady() const { return m_dataReady; }
    bool isDataRequested() const { return m_dataRequested; }
    hallLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }
    // The room being entered, 0 when none.
    uint32_t tryEnterZone() const { return m_tryEnterZone; }
    uint64_t tryEnterGroup() const { return m_tryEnterGroup; }
    // For the hall logic: a notice box over the main window, and the engine requests it sent, which the
    // answers are matched against.
    void showNoticeBox(const QString &text);
    void noteEnterSent();
    void noteSearchSent();

signals:
    bool quitroomquery(int from);
    uint current_zone();
    qulonglong current_group();
    void show_room();
    void room_release();
    void try_enter(uint32_t zid, uint64_t groupid);
    void changeRoleHeadPic(qulonglong roleid);
    qulonglong roleId();

public slots:
    QWidget *get_webview();
    void on_webcompleted();
    void startKindsofTimer(uint type);
    // The room view has its user list: the page's loading state ends. The main window connects the room
    // view's switch2room() here.
    void stop_mumplay();

private slots:
    void set_try_enter_info(uint32_t zid, uint64_t groupid);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Answers of one kind of request (enter or search), which come back in the order the requests went out.
    // A request that was followed by another before its answer came is replaced; one whose timer ran out
    // before its answer is late.
    class AnswerTrack
    {
    public:
        enum Kind { Current, Late, Replaced };
        void sent();
        void timedOut();
        Kind answered();

    private:
        bool m_unanswered = false;
        bool m_timedOut = false;
        int m_replaced = 0;
    };

    void onPageCheck();
    void onRefreshTick();
    void onEnterTimeout();
    void onSearchTimeout();
    void onCreateChannelTimeout();
    void killTimerId(int &id);
    void evalLoading(bool busy);
    // A notice box whose pointer is kept, so a late answer can close it; it is freed when closed.
    void showTimeoutBox(QPointer<tipsWidget> &box, const QString &text);
    static void closeBox(QPointer<tipsWidget> &box);

    void onmsg_enter_zone_res(DataHead *data);
    void onmsg_create_zone_res(DataHead *data);
    void onmsg_save_zone_res(DataHead *data, bool save);
    void onmsg_find_zone_res(DataHead *data);
    void onmsg_delete_zone(DataHead *data);
    void onmsg_alterroominfo_res(DataHead *data);
    void onmsg_zone_usernum(DataHead *data);
    void onmsg_query_create_zone_res(DataHead *data);
    void onmsg_user_image(DataHead *data);
    void onmsg_room_image(DataHead *data);
    void onmsg_web_autologin(DataHead *data);
    void onmsg_user_image_ready(DataHead *data);
    void onmsg_room_image_ready(DataHead *data);
    void onmsg_version_res(DataHead *data);
    void onmsg_room_cover_ready(DataHead *data);
    void onmsg_anchor_list(DataHead *data);
    void onmsg_anchor_usernum(DataHead *data);
    void onmsg_zone_entered(DataHead *data);
    void onmsg_update_zone_info(DataHead *data);
    void onmsg_zone_info(DataHead *data);
    void onmsg_follow_enter(DataHead *data);
    void onmsg_msgsrv_login(DataHead *data);
    void onmsg_sys_pop(DataHead *data);
    void onmsg_anchor_ids(DataHead *data);

    cusWebCtrl *m_webView = nullptr;
    hallLogic m_logic;
    int m_refreshTimer = 0;
    int m_pageCheckTimer = 0;
    bool m_dataRequested = false;
    bool m_dataReady = false;
    int m_reloadTimer = 0;
    int m_createChannelTimer = 0;
    uint32_t m_tryEnterZone = 0;
    uint64_t m_tryEnterGroup = 0;
    int m_enterTimer = 0;
    int m_searchTimer = 0;

    AnswerTrack m_enterAnswers;
    AnswerTrack m_searchAnswers;
    QPointer<tipsWidget> m_enterTimeoutBox;
    QPointer<tipsWidget> m_searchTimeoutBox;

    // Page-data retries of the whole run.
    static int s_pageRetries;
};
