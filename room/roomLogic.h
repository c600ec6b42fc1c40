#pragma once

#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class QWidget;
class cusWebCtrl;
class ZelAudioClientApp;

// The page object of the room's bottom bar ("roombottom") and the room's store of the current position: the
// zone and group the user is in. It also answers the engine queries about the own user that the room asks.
// A member of the room view; GUI thread only.
class roomLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit roomLogic(QObject *parent = nullptr);
    ~roomLogic() override;

    // The owning room view, which also becomes the Qt parent.
    void setRoomView(QWidget *view);

    uint32_t getZoneId() const { return m_zoneId; }
    void setZoneId(uint32_t zoneId) { m_zoneId = zoneId; }
    uint64_t getGroupId() const { return m_groupId; }
    void setGroupId(uint64_t groupId) { m_groupId = groupId; }
    // Back to the no-room state.
    void clearRoomState();

    // The current zone's name, empty when the engine does not know the zone.
    QString getZoneName() const;
    // The group's name, empty when the engine cannot read the group.
    QString getGroupName(uint64_t groupId) const;
    // Whether the current zone is in the user's saved list.
    bool isZoneSaved() const;
    // Users of the current group as the engine counts them.
    uint32_t groupUserCount() const;

    // The own user id from the engine's own user record; 0 before login or without an engine.
    uint64_t getMyUserId() const;
    // Whether the user (0: the own user) ranks above a group manager in the current room; false when the
    // engine does not know the user there.
    bool isManager(uint64_t userId = 0) const;

    // What the room's menus ask of a user and a group at the moment they are built (roomLogic_rights.cpp).
    // A user the engine cannot read has identity 0, no rights bits and group 0.
    uint32_t getIdentity(uint64_t userId) const;
    uint32_t getMyIdentity() const { return getIdentity(getMyUserId()); }
    // The own user manages the group: above a group manager, or a group manager in his current group.
    bool isGroupManager(uint64_t groupId) const;
    bool isSpeakForbidden(uint64_t userId) const;
    bool isTextForbidden(uint64_t userId) const;
    // The own user's local muting of another user.
    bool isSpeakIgnored(uint64_t userId) const;
    bool isTextIgnored(uint64_t userId) const;
    // The group the engine records the user in.
    uint64_t getUserGroupId(uint64_t userId) const;
    // The group above the group (the zone id for a group at the top); 0 when the group cannot be read.
    uint64_t getParentGroupId(uint64_t groupId) const;
    bool isDefaultGroup(uint64_t groupId) const;
    // The current group's mic mode (1 free, 2 chain, 3 series); 0 when it cannot be read.
    uint8_t getMicMode() const;

    // Reads the speaker and microphone volumes, switches each channel on or off by them and keeps that state;
    // the page is told the three channel states.
    void refreshVolumeState();
    // Re-applies the volumes and the kept channel states after a zone was entered.
    void resetStatus();
    // The music player the user chose, as the engine keeps it.
    void loadMusicPlayerChoice();
    uint8_t selectedPlayerId() const { return m_selectedPlayerId; }

    bool speakerOn() const { return m_speakerOn; }
    bool micOn() const { return m_micOn; }
    bool musicOn() const { return m_musicOn; }

    // The bottom bar's page view, where the room logic's scripts run (its own page view is the chat's).
    void setBottomView(cusWebCtrl *bottom) { m_bottomView = bottom; }
    // The script's result in the bottom bar page; invalid while no bottom bar view is set.
    QVariant evalBottomJs(const QString &script);
    // Stops the accompaniment music when it plays.
    void stopAccompaniment();

public slots:
    // Leaves the room: the engine leaves the zone and the room state is cleared.
    void exit_room();
    uint zoneid() { return m_zoneId; }
    // The app mode of the current group (0 and 3 mic-card rooms, 2 live video); 0 when it cannot be read.
    uint get_appmode();
    qulonglong groupid() { return m_groupId; }

private:
    static ZelAudioClientApp *client();
    // The identity of a user of the current group; false when the engine cannot read the user.
    bool identityOf(uint64_t userId, uint32_t *identity) const;
    // One channel's state for refreshVolumeState: type 0 speaker, 1 microphone.
    bool refreshDevice(int type);

    uint32_t m_zoneId = 0;
    uint64_t m_groupId = 0;
    QWidget *m_roomView = nullptr;
    cusWebCtrl *m_bottomView = nullptr;
    bool m_micOn = true;
    bool m_speakerOn = true;
    bool m_musicOn = true;
    uint8_t m_selectedPlayerId = 0;
};
