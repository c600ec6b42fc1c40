#include "room/roomLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"

#include <QWidget>

#include <cstring>

namespace {

// Identities above this one manage the whole room.
constexpr uint32_t kGroupManagerIdentity = 4;

constexpr int kSpeaker = 0;
constexpr int kMicrophone = 1;
constexpr int kMusic = 2;

} // namespace

roomLogic::roomLogic(QObject *parent)
    : basic_logic(parent)
{
    setObjectName(QStringLiteral("logic"));
    if (ZelAudioClientApp *engine = client()) {
        m_selectedPlayerId = engine->getMusicPlayerId();
        // A device whose volume is 0 counts as switched off.
        if (engine->getVolume(kSpeaker) == 0)
            m_speakerOn = false;
        if (engine->getVolume(kMicrophone) == 0)
            m_micOn = false;
    }
}

roomLogic::~roomLogic() = default;

void roomLogic::setRoomView(QWidget *view)
{
    m_roomView = view;
    setParent(view);
}

void roomLogic::clearRoomState()
{
    m_zoneId = 0;
    m_groupId = 0;
}

uint64_t roomLogic::getMyUserId() const
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return 0;
    UserRecord record;
    std::memset(&record, 0, sizeof record);
    if (!engine->getMyInfo(&record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRecord::kUserIdOffset);
}

bool roomLogic::isManager(uint64_t userId) const
{
    uint32_t identity = 0;
    return identityOf(userId ? userId : getMyUserId(), &identity) && identity > kGroupManagerIdentity;
}

void roomLogic::refreshVolumeState()
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    m_speakerOn = refreshDevice(kSpeaker);
    m_micOn = refreshDevice(kMicrophone);
    // The music channel's state is shown only: its switch belongs to the accompaniment.
    const bool musicAudible = engine->getMusicVolume() != 0;
    evalBottomJs(QStringLiteral("volumeNewState(%1,%2)").arg(kMusic).arg(musicAudible ? 1 : 0));
}

bool roomLogic::refreshDevice(int type)
{
    ZelAudioClientApp *engine = client();
    const bool on = engine->getVolume(type) != 0;
    evalBottomJs(QStringLiteral("volumeNewState(%1,%2)").arg(type).arg(on ? 1 : 0));
    engine->setDeviceOn(type, on);
    return on;
}

void roomLogic::resetStatus()
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    engine->setVolume(kMicrophone, engine->getVolume(kMicrophone));
    engine->setVolume(kSpeaker, engine->getVolume(kSpeaker));
    engine->setDeviceOn(kMicrophone, m_micOn);
    engine->setDeviceOn(kSpeaker, m_speakerOn);
    evalBottomJs(QStringLiteral("resetStatus()"));
}

void roomLogic::loadMusicPlayerChoice()
{
    if (ZelAudioClientApp *engine = client())
        m_selectedPlayerId = engine->getMusicPlayerId();
}

QVariant roomLogic::evalBottomJs(const QString &script)
{
    return m_bottomView ? m_bottomView->EnvalueJs(script) : QVariant();
}

void roomLogic::exit_room()
{
    CLogManager::Log_Main_Append(0, u"roomLogic::exit_room.");
    // A talk going on ends before the room it was in.
    if (AudioApplication *app = AudioApplication::instance())
        app->releaseTalkKey();
    ZelAudioClientApp *engine = client();
    // Outside a room there is no zone for the engine to leave.
    if (engine && m_zoneId != 0)
        engine->exitZone(m_zoneId);
    clearRoomState();
}

ZelAudioClientApp *roomLogic::client()
{
    return clientApp();
}

QString roomLogic::getZoneName() const
{
    ZelAudioClientApp *engine = client();
    if (!engine || m_zoneId == 0)
        return QString();
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    if (!engine->getZoneInfo(m_zoneId, &zone))
        return QString();
    return NoticeReader(&zone, int(sizeof zone)).text16(ChannelInfo::kNameOffset, ChannelInfo::kNameUnits);
}

bool roomLogic::isZoneSaved() const
{
    ZelAudioClientApp *engine = client();
    if (!engine || m_zoneId == 0)
        return false;
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    return engine->getSavedZoneById(m_zoneId, &zone);
}

uint32_t roomLogic::groupUserCount() const
{
    ZelAudioClientApp *engine = client();
    return engine && m_zoneId != 0 ? engine->getGroupUserCount() : 0;
}

bool roomLogic::identityOf(uint64_t userId, uint32_t *identity) const
{
    ZelAudioClientApp *engine = client();
    if (!engine || userId == 0)
        return false;
    UserRoomInfo record;
    std::memset(&record, 0, sizeof record);
    if (!engine->getGroupUserInfo(userId, &record))
        return false;
    return NoticeReader(&record, int(sizeof record)).read(UserRoomInfo::kIdentityOffset, *identity);
}

void roomLogic::stopAccompaniment()
{
    // The accompaniment player is not part of the room yet: nothing plays that could be stopped.
}

uint roomLogic::get_appmode()
{
    ZelAudioClientApp *engine = client();
    GroupRecord record;
    std::memset(&record, 0, sizeof record);
    if (!engine || !engine->getGroupInfo(m_groupId, &record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint32_t>(GroupRecord::kAppModeOffset);
}

QString roomLogic::getGroupName(uint64_t groupId) const
{
    ZelAudioClientApp *engine = client();
    GroupRecord record;
    std::memset(&record, 0, sizeof record);
    if (!engine || !engine->getGroupInfo(groupId, &record))
        return QString();
    return NoticeReader(&record, int(sizeof record)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
}
