#pragma once

#include "framework/basic_logic.h"

#include <QString>

#include <cstdint>

// The page object "videoview" of the live-video content page: the video area of a live-video room.
class gameplayLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit gameplayLogic(QObject *parent = nullptr);

    void setMyUserId(uint64_t uid) { m_myUserId = uid; }
    uint64_t myUserId() const { return m_myUserId; }
    // The anchor of the room, 0 while none is known.
    uint64_t anchorId() const { return m_anchorId; }

    // The video area's play state: 4 own preview, 5 and above live video starting, loading or playing.
    uint32_t playState() const { return m_playState; }
    void setPlayState(uint32_t state) { m_playState = state; }

    void refresh_group_name(const QString &name);
    void refresh_group_num(int count);

public slots:
    // The handle of the main window (kMainWndName), the host the page hands to the video plug-in; 0 when none.
    qulonglong get_main_wnd();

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

private:
    uint64_t m_myUserId = 0;
    uint64_t m_anchorId = 0;
    uint32_t m_playState = 0;
};
