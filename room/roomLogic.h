#pragma once

#include "framework/basic_logic.h"
#include "platform/ProcessHandle.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <map>

struct GroupMicInfo;
struct PlayerPath;
class SliderWidget;
class cusWebCtrl;
class ZelAudioClientApp;

// The room picture of a zone: the zone's own image file when the engine names one that exists, else the big
// default zone icon.
QString zoneIconPath(uint32_t zoneId);

// The page object of the room's bottom bar ("roombottom") and the room's store of the current position: the
// zone and group the user is in and the group's mic mode. It also answers the engine queries about users of
// the room that the room's views and menus ask. A member of the room view; GUI thread only.
class roomLogic : public basic_logic
{
    Q_OBJECT

public:
    // Device types of the bottom bar.
    static constexpr int kSpeaker = 0;
    static constexpr int kMicrophone = 1;
    static constexpr int kMusic = 2;
    // The bar of the microphone level is this wide at level 100.
    static constexpr int kLevelBarWidth = 401;

    explicit roomLogic(QObject *parent = nullptr);
    ~roomLogic() override;

    // The owning room view, which also becomes the Qt parent.
    void setRoomView(QWidget *view);

    uint32_t getZoneId() const { return m_zoneId; }
    void setZoneId(uint32_t zoneId) { m_zoneId = zoneId; }
    uint64_t getGroupId() const { return m_groupId; }
    void setGroupId(uint64_t groupId) { m_groupId = groupId; }
    uint8_t getMicMode() const { return m_micMode; }
    uint8_t queueAllowed() const { return m_queueAllowed; }
    // Keeps the mode and queue-allowed bytes of the group's mic record.
    void setMicModeBytes(const GroupMicInfo *info);
    // Back to the no-room state.
    void clearRoomState();

    // The current zone's name, empty when the engine does not know the zone.
    QString getZoneName() const;
    // Whether the engine knows the group in the current zone (its record reads and names this zone).
    bool isGroupInZone(uint64_t groupId) const;
    // The group's name, empty when the engine cannot read the group.
    QString getGroupName(uint64_t groupId) const;
    // The group above the group; 0 for a top-level group or when the engine cannot read it.
    uint64_t getParentGroupId(uint64_t groupId) const;
    // Whether the zone (the current one by default) is in the user's saved list.
    bool isZoneSaved() const { return isZoneSaved(m_zoneId); }
    bool isZoneSaved(uint32_t zoneId) const;
    // Users of the current group as the engine counts them.
    uint32_t groupUserCount() const;

    // The own user id from the engine's own user record; 0 before login or without an engine.
    uint64_t getMyUserId() const;
    // Identities in the current room; 0 when the engine does not know the user there.
    uint32_t getMyIdentity() const { return getIdentity(getMyUserId()); }
    uint32_t getIdentity(uint64_t userId) const;
    // The group the user is in, as the engine records it; 0 when unknown.
    uint64_t getUserGroupId(uint64_t userId) const;
    // A user (0: the own user) manages a group: above group manager anywhere, a group manager in the current
    // group only.
    bool isGroupManager(uint64_t groupId, uint64_t userId = 0) const;
    bool isAboveMember(uint64_t userId = 0) const;
    // Whether the user (0: the own user) ranks above a group manager in the current room.
    bool isManager(uint64_t userId = 0) const;
    bool isSpeakForbidden(uint64_t userId) const { return hasUserFlags(userId, kSpeechForbidden); }
    bool isTextForbidden(uint64_t userId) const { return hasUserFlags(userId, kTextForbidden); }
    // The user's rights word shares a bit with the mask; false when the engine cannot read the user.
    bool hasUserFlags(uint64_t userId, uint32_t mask) const;
    // The own user's local muting of the user.
    bool isSpeakIgnored(uint64_t userId) const;
    bool isTextIgnored(uint64_t userId) const;

    // Whether the engine marks the group as the zone's default group (roomLogic_rights.cpp).
    bool isDefaultGroup(uint64_t groupId) const;

    // Reads the speaker and microphone volumes, switches each channel on or off by them and keeps that state;
    // the page is told the three channel states.
    void refreshVolumeState();
    // Re-applies the volumes and the kept channel states after a zone was entered.
    void resetStatus();
    // The live level of the microphone (1) or the speaker (0) for the bar and the page.
    void refreshDeviceLevel(int type);
    // The music player the user chose, as the engine keeps it.
    void loadMusicPlayerChoice();
    uint8_t selectedPlayerId() const { return m_selectedPlayerId; }

    bool speakerOn() const { return m_speakerOn; }
    // The server muted (true) or unmuted the speaker.
    void setSpeakerMuted(bool muted) { m_speakerOn = !muted; }
    bool micOn() const { return m_micOn; }
    bool musicOn() const { return m_musicOn; }
    bool musicPlaying() const { return m_musicPlaying; }

    // The bottom bar's page view, where the room logic's scripts run.
    void setBottomView(cusWebCtrl *bottom) { m_bottomView = bottom; }
    // The script's result in the bottom bar page; invalid while no bottom bar view is set.
    QVariant evalBottomJs(const QString &script);
    // Accompaniment music (roomLogic_music.cpp).
    // The installed players by id; false, with the text to show, when none is installed.
    bool getMusicPlayers(std::map<int, QString> &players, QString &errorText);
    // Restarts the music with the newly selected source.
    void switchMusicSource();
    // Stops the accompaniment music when it plays, and tells the page.
    void stopAccompaniment();
    // Stops the accompaniment; the player choice stays.
    void on_stop_playmusic();
    // The player the music comes from: 0 all sound, -1 none.
    int playingPlayerId() const { return m_playingPlayerId; }
    bool allSoundMode() const { return m_allSoundMode; }
    // The talk-mode dialog, once it was opened.
    QWidget *keyModeDialog() const { return m_keyModeDialog; }

public slots:
    // Leaves the room: the engine leaves the zone, the room state is cleared and a stored hold-key mode is
    // armed again. Called by the page outside a leave, it takes the room view's whole leave road instead.
    void exit_room();
    // {"keytype", "keycode", "keyname"} of the stored talk key; "F2" when no name is stored.
    QVariant get_audio_keymode();
    QVariant get_devide_volume(uint type);
    void change_device_vol(uint type, uint vol);
    // The channel's on state: off whenever its volume is 0.
    QVariant is_mute(uint type);
    // Starts the music when it does not play and stops it when it plays; true when the state changed now.
    QVariant btn_play_bgmusic_click();
    // The music-source menu above the bar.
    void btn_play_device_click();
    // The menu of the microphone test and the audio settings, above the bar.
    void btn_audio_check_click();
    // The talk-mode dialog, when the user may talk now.
    void btn_key_mode_click();
    void showunreadmsg(int height);
    // Flashes (flag not 0) or clears the unread badge.
    void unreadmsgcome(int flag);
    qulonglong get_groupid() { return m_groupId; }
    uint zoneid() { return m_zoneId; }
    // The app mode of the current group (0 and 3 mic-card rooms, 2 live video); 0 when it cannot be read.
    uint get_appmode();
    qulonglong groupid() { return m_groupId; }
    // Switches between automatic and hold-key talking, stores the choice and arms it (roomLogic_keymode.cpp).
    void change_audio_keymode();
    // The volume pop-up (roomLogic_slider.cpp): shown while the pointer rests on a volume button.
    void btnSlider_show(uint type);
    void btnSlider_hide(uint type);
    // Switches the speaker (0), microphone (1) or music (2) channel on or off.
    void set_mute(uint type, bool benable);
    // A volume moved: the channel is switched on and the page shows the value.
    void change_audio_volume(int type, int nValue);

public:
    // The volume pop-up; null until first shown.
    SliderWidget *slider() const { return m_slider; }

protected:
    // The music's poll of the player process.
    void timerEvent(QTimerEvent *event) override;

private:
    static constexpr uint32_t kSpeechForbidden = 2;
    static constexpr uint32_t kTextForbidden = 4;

    static ZelAudioClientApp *client();
    // The identity of a user of the current group; false when the engine cannot read the user.
    bool identityOf(uint64_t userId, uint32_t *identity) const;
    // One channel's state for refreshVolumeState: type 0 speaker, 1 microphone.
    bool refreshDevice(int type);
    // The own user holds the mic or is next in the queue: the music and talk-mode controls apply.
    bool maySpeakNow() const;
    // Where a menu of the size (as it will show) of the bottom bar's button (by its element id) opens on the
    // screen: at the button, or at the fallback box while the bar's page does not show the button.
    QPoint bottomMenuPoint(const QString &buttonId, const QSize &menuSize, const QRect &fallbackButton) const;
    // Where the bottom bar's button of that element id stands on the screen; empty while the bar does not show it.
    QRect bottomButtonBox(const QString &buttonId) const;
    // Switches a channel on or off; a refused music switch tells the user why when tellRefusal is set.
    void switchChannel(uint type, bool benable, bool tellRefusal);

    // Music helpers (roomLogic_music.cpp).
    void showMusicText(const QString &text);
    // Milliseconds since the last click of the music controls.
    uint32_t sinceLastMusicClick() const;
    // A start refused for want of the right to speak: the reason, or "TAKE_IT_EASY" after a quick click.
    void refuseMusicStart();
    // The text telling that no player is installed.
    QString noPlayerText() const;
    // Hooks the player and makes it the engine's source; false when the player does not run.
    bool attachMusicPlayer(const PlayerPath &player);
    // Makes all sound of the computer the engine's source.
    void takeAllSound();
    // What every start does once the source is set, up to the poll.
    void beginMusic();
    void restartMusicPoll();

    uint32_t m_zoneId = 0;
    uint64_t m_groupId = 0;
    uint8_t m_micMode = 0;
    uint8_t m_queueAllowed = 0;
    QWidget *m_roomView = nullptr;
    cusWebCtrl *m_bottomView = nullptr;
    bool m_musicPlaying = false;
    int m_playingPlayerId = -1;
    bool m_allSoundMode = false;
    int m_musicPollTimer = 0;
    ProcessHandle m_playerProcess;
    uint32_t m_lastMusicClick = 0;
    uint32_t m_musicStart = 0;
    QPointer<QWidget> m_keyModeDialog;
    bool m_micOn = true;
    bool m_speakerOn = true;
    bool m_musicOn = true;
    uint8_t m_selectedPlayerId = 0;
    SliderWidget *m_slider = nullptr;
};
