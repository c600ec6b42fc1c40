#pragma once

#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// The page object "videoview" of the live-video content page: the video area of a live-video room. It keeps the
// own user's play state, drives the page's display functions, runs the camera preview and the publishing of the
// own video, saves and uploads a snapshot every 30 s while publishing, and reports each play state as an
// operation code (flashchancall).
class gameplayLogic : public basic_logic
{
    Q_OBJECT

public:
    // Play states: 0 cleared, 1 in the room, 2 waiting for the mic, 3 first in the queue, 4 own preview,
    // 5 live video starting, 6 loading or interrupted, 7 playing.
    static constexpr int kSnapshotMs = 30000;

    explicit gameplayLogic(QObject *parent = nullptr);
    ~gameplayLogic() override;

    void setMyUserId(uint64_t uid) { m_myUserId = uid; }
    uint64_t myUserId() const { return m_myUserId; }
    // The anchor of the room, 0 while none is known.
    uint64_t anchorId() const { return m_anchorId; }
    int playState() const { return m_playState; }
    // Not 0 when the own user may go live in the group.
    uint32_t m_livePermission = 0;
    // The own place in the mic queue: -1 not waiting, 0 first.
    int32_t m_queueIndex = -1;
    bool isPreviewing() const { return m_preview; }
    bool isPublishing() const { return m_publishing; }
    bool isSnapshotRunning() const { return m_snapshotTimer != 0; }

    void InitGameSurface(int state, bool force);
    void ClearGamePlayState(int state);
    // A new anchor is stored and announced (hasAnchor).
    void setAnchorId(uint64_t id);
    // Hands the page's video window to the engine and picks the camera; at group entry.
    void bindVideoWnd();
    void refresh_group_name(const QString &name);
    void refresh_group_num(uint count);
    // The snapshot file, overwritten at every tick.
    static QString snapshotPath();

public slots:
    // The handle of the main window (kMainWndName), the host the page hands to the video plug-in; 0 when none.
    qulonglong get_main_wnd();
    void OnGamePlayPreView();
    void OnStopGamePlayPreView();
    void OnGamePlay();
    void OnStopGamePlay();
    void OnVedioDeviceChange(uint deviceId);
    QVariant get_vedio_device_list();
    void ExpandLeftTreePane(bool bExpand);
    void on_click_mic_on();
    QString base64encode_string(QString groupname);
    QString base64decode_string(QString groupname);

signals:
    uint get_appmode();
    qulonglong get_groupid();
    bool is_room();
    void showUserInfoList(bool show);
    void on_mic();
    void hasAnchor(uint64_t anchorId);
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);
    void startPlayVideo(quint32 sentry, quint32 anchorFlag);
    void flashchancall(quint64 uid, quint32 type, quint32 code);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void reportPlayState();
    void stopPlaying();
    void killSnapshotTimer();
    // The video window the page names ("get_video_wnd()"), resolved from its handle; 0 when unknown.
    uint64_t videoWindow();
    QVariant evaluate(const QString &script);
    // Publishing after the streaming-software prompt was answered (or not needed).
    void publish();

    uint64_t m_myUserId = 0;
    uint64_t m_anchorId = 0;
    int m_playState = 0;
    bool m_videoInfo = false;
    bool m_preview = false;
    bool m_publishing = false;
    int m_snapshotTimer = 0;
};
