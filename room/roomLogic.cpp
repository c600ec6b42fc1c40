/*
 * Joins the room's bottom bar page to the audio engine. Calls from the page arrive as slots that
 * change the engine or open a menu or dialog, and results go back to the page as scripts through
 * evalBottomJs. The current zone, group and mic mode are kept here; the setters and
 * setMicModeBytes fill them and clearRoomState empties them. Questions about users, groups and
 * zones are read from the engine by id each time, with 0, false or an empty text when a record
 * cannot be read. Leaving has a fixed order: talk, music, the engine's zone, then the kept state.
 */
#include "room/roomLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/OperatorRights.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/KeyModeDialogHook.h"
#include "framework/OwnUser.h"
#include "framework/PopupPlace.h"
#include "framework/Util.h"
#include "framework/ZelAction.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/SliderWidget.h"
#include "room/roomWidget.h"
#include "zelui/ScreenLookup.h"
#include "zelui/UIMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantMap>
#include <QWebElement>
#include <QWebFrame>
#include <QWidget>

#include <cstring>
#include <vector>

namespace {

// Identities above this one are more than members (the room-wide and group rights are in OperatorRights).
constexpr uint32_t kMemberIdentity = 3;

// The audio-check menu's entries.
constexpr uint32_t kAudioCheckId = 100;
constexpr uint32_t kAudioSettingId = 101;
// Without the bottom bar the Check menu stands this far right of the room's corner.
constexpr int kAudioMenuShift = 88;
// The user information window's page of the audio settings.
constexpr int kAudioSettingsPage = 3;

} // namespace

QString zoneIconPath(uint32_t zoneId)
{
    const QString base = QCoreApplication::applicationDirPath();
    const QString fallback = base + QStringLiteral("/webres/images/hall/zoneiconbig.png");
    CZoneRecord zone;
    // The fetch runs first, so the extension is looked at only in a record that was read. One that
    // isPictureExtension refuses never gets into the file name below.
    if (!zone.fetch(clientApp(), zoneId) || !CZoneRecord::isPictureExtension(zone.pictureExtension()))
        return fallback;
    const QString extension = zone.pictureExtension();
    // Zone 12 with the extension png leads to img/room/12.png under the program's folder.
    const QString candidate = base + QStringLiteral("/img/room/%1.%2").arg(zoneId).arg(extension);
    return QFileInfo::exists(candidate) ? candidate : fallback;
}

roomLogic::roomLogic(QObject *parent)
    : basic_logic(parent)
{
    ZelAudioClientApp *engine = client();
    if (engine)
        m_selectedPlayerId = engine->getMusicPlayerId();
    setObjectName(QStringLiteral("logic"));
    // Both switches start as on in the class, so the tests here need only turn them off; without
    // an engine they stay on.
    if (engine) {
        // A device whose volume is 0 counts as switched off.
        if (engine->getVolume(kSpeaker) == 0)
            m_speakerOn = false;
        if (engine->getVolume(kMicrophone) == 0)
            m_micOn = false;
    }
    connect(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow, this, &roomLogic::unreadmsgcome);
}

roomLogic::~roomLogic()
{
    // The dialog may already be gone: the QPointer then holds null, and deleting null does
    // nothing.
    delete m_keyModeDialog.data();
}

void roomLogic::setRoomView(QWidget *view)
{
    m_roomView = view;
    setParent(view);
}

void roomLogic::setMicModeBytes(const GroupMicInfo *info)
{
    // Without a record the bytes of the last one stay as they are.
    if (!info)
        return;
    m_micMode = info->modeInfo.bytes[MicModeInfo::kModeOffset];
    m_queueAllowed = info->modeInfo.bytes[MicModeInfo::kMicOpenOffset];
}

// Neither the engine nor the page hears of this. The chosen player and the channel switches are
// left alone, so they carry over into the next room.
void roomLogic::clearRoomState()
{
    m_zoneId = 0;
    m_groupId = 0;
    m_micMode = 0;
    m_queueAllowed = 0;
    // This only drops the flag. on_stop_playmusic must have run before, since it returns early
    // once the flag is false and would leave the player hooked and the poll running.
    m_musicPlaying = false;
    // A new room starts with no pause owed to a click made in the last one.
    m_lastMusicClick = 0;
    m_musicStart = 0;
}

uint64_t roomLogic::getMyUserId() const
{
    return OwnUser::id(client());
}

uint32_t roomLogic::getIdentity(uint64_t userId) const
{
    uint32_t identity = 0;
    return identityOf(userId, &identity) ? identity : 0;
}

uint64_t roomLogic::getUserGroupId(uint64_t userId) const
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), userId, &record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kGroupIdOffset);
}

bool roomLogic::isGroupManager(uint64_t groupId, uint64_t userId) const
{
    // The rank is the user's, while m_groupId goes along as the one group where a plain group
    // manager's right applies.
    return OperatorRights::mayChangeGroup(getIdentity(userId ? userId : getMyUserId()), groupId, m_groupId);
}

bool roomLogic::isAboveMember(uint64_t userId) const
{
    // Strictly greater: identity 3 does not pass, 4 is the first that does, and the 0 of an
    // unreadable user fails.
    return getIdentity(userId ? userId : getMyUserId()) > kMemberIdentity;
}

bool roomLogic::isManager(uint64_t userId) const
{
    return OperatorRights::mayChangeZone(getIdentity(userId ? userId : getMyUserId()));
}

bool roomLogic::hasUserFlags(uint64_t userId, uint32_t mask) const
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), userId, &record))
        return false;
    // One shared bit is enough. A rights word of 5 (4 + 1) meets kTextForbidden (4) but not
    // kSpeechForbidden (2).
    return (NoticeReader(&record, int(sizeof record)).value<uint32_t>(UserRoomInfo::kRightsOffset) & mask) != 0;
}

bool roomLogic::isSpeakIgnored(uint64_t userId) const
{
    ZelAudioClientApp *engine = client();
    return engine && engine->isSpeakIgnored(userId);
}

bool roomLogic::isTextIgnored(uint64_t userId) const
{
    ZelAudioClientApp *engine = client();
    return engine && engine->isTextIgnored(userId);
}

void roomLogic::refreshVolumeState()
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    // refreshDevice uses the engine without testing it, so the check above has to come first.
    m_speakerOn = refreshDevice(kSpeaker);
    m_micOn = refreshDevice(kMicrophone);
    // The music channel's state is shown only: its switch belongs to the accompaniment.
    const bool musicAudible = engine->getMusicVolume() != 0;
    evalBottomJs(QStringLiteral("volumeNewState(%1,%2)").arg(kMusic).arg(musicAudible ? 1 : 0));
}

bool roomLogic::refreshDevice(int type)
{
    ZelAudioClientApp *engine = client();
    // The volume alone decides: a channel that was switched off comes on again here when its
    // volume is not 0, and the caller overwrites the kept state with the result.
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
    // Each volume is read and written back unchanged so that it is applied again. The on states
    // follow, taken from the kept members and not from the volumes.
    engine->setVolume(kMicrophone, engine->getVolume(kMicrophone));
    engine->setVolume(kSpeaker, engine->getVolume(kSpeaker));
    engine->setDeviceOn(kMicrophone, m_micOn);
    engine->setDeviceOn(kSpeaker, m_speakerOn);
    if (m_slider) {
        m_slider->setMuteState(kMicrophone, m_micOn);
        m_slider->setMuteState(kSpeaker, m_speakerOn);
    }
    evalBottomJs(QStringLiteral("resetStatus()"));
}

void roomLogic::refreshDeviceLevel(int type)
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    const uint32_t level = engine->getDeviceLevel(type);
    if (type == kMicrophone && m_roomView) {
        // The bar stops at 100 while the page gets the raw level: level 50 makes 50 * 401 / 100 =
        // 200 pixels, level 250 makes 401.
        if (auto *bar = m_roomView->findChild<QWidget *>(QStringLiteral("volRibbon")))
            bar->setFixedWidth(int(qMin<uint32_t>(level, 100) * kLevelBarWidth / 100));
        if (auto *back = m_roomView->findChild<QWidget *>(QStringLiteral("ribbonback")))
            back->update(back->visibleRegion());
    }
    evalBottomJs(QStringLiteral("on_refresh_device_dynamic_vol(\"%1\", \"%2\")").arg(type).arg(level));
}

void roomLogic::loadMusicPlayerChoice()
{
    if (ZelAudioClientApp *engine = client())
        m_selectedPlayerId = engine->getMusicPlayerId();
}

// Without a view the script is dropped, not queued, so state sent before setBottomView has to be
// sent again.
QVariant roomLogic::evalBottomJs(const QString &script)
{
    return m_bottomView ? m_bottomView->EnvalueJs(script) : QVariant();
}

QRect roomLogic::bottomButtonBox(const QString &buttonId) const
{
    // The bar's buttons sit where the page lays them out, which no fixed offset from the room's corner follows.
    if (!m_bottomView || !m_bottomView->isVisible())
        return QRect();
    const QWebFrame *frame = m_bottomView->page()->mainFrame();
    const QWebElement button = frame->findFirstElement(QLatin1Char('#') + buttonId);
    // An element's geometry counts from the top of the document, so the scroll position is taken
    // off: a button at 500 in a page scrolled by 40 stands at 460 in the view, which is the
    // position mapToGlobal expects.
    const QRect box = button.isNull() ? QRect() : button.geometry().translated(-frame->scrollPosition());
    if (box.isEmpty())
        return QRect();
    return QRect(m_bottomView->mapToGlobal(box.topLeft()), box.size());
}

QPoint roomLogic::bottomMenuPoint(const QString &buttonId, const QSize &menuSize, const QRect &fallbackButton) const
{
    // An empty box means the page does not show the button. The fallback box then takes its place,
    // and the screen is picked by the room view instead of the bar.
    const QRect shown = bottomButtonBox(buttonId);
    const QRect button = shown.isEmpty() ? fallbackButton : shown;
    // Under the button, or above it where the screen ends first, inside the screen the room stands on.
    const QWidget *onScreen = shown.isEmpty() ? m_roomView : m_bottomView;
    return PopupPlace::besideButton(button, menuSize, button.left(), false, ScreenLookup::areaOf(onScreen));
}

void roomLogic::exit_room()
{
    // The bottom bar's exit button must leave the room view too, not only the zone; that road comes back here.
    auto *view = qobject_cast<roomWidget *>(m_roomView);
    // isLeaving has to be true by the time the leave road calls back, or the two methods would
    // call each other without end.
    if (view && !view->isLeaving()) {
        view->leaveFromBottomBar();
        return;
    }
    CLogManager::Log_Main_Append(0, u"roomLogic::exit_room.");
    // A talk going on ends before the room it was in.
    if (AudioApplication *app = AudioApplication::instance())
        app->releaseTalkKey();
    on_stop_playmusic();
    ZelAudioClientApp *engine = client();
    // Outside a room there is no zone for the engine to leave.
    if (engine && m_zoneId != 0)
        engine->exitZone(m_zoneId);
    // Comes last because the steps above still need the state: exitZone takes m_zoneId, and
    // on_stop_playmusic does its work only while m_musicPlaying is set.
    clearRoomState();
    StoredHotkey stored;
    // beginMusic puts the view on mode 0 when a hold-key mode is stored; here the view gets the
    // stored mode, code and name back. A stored mode of 0 needs nothing.
    if (StoredHotkey::read(client(), &stored) && stored.mode != 0) {
        if (auto *view = qobject_cast<roomWidget *>(m_roomView))
            view->updatekeymode(uint32_t(stored.mode), stored.code, stored.name);
    }
}

QVariant roomLogic::get_audio_keymode()
{
    StoredHotkey stored;
    StoredHotkey::read(client(), &stored);
    // All three keys are put in the map even when the read above failed, so the page can count on
    // finding them.
    QVariantMap keyMode;
    keyMode.insert(QStringLiteral("keytype"), stored.mode);
    keyMode.insert(QStringLiteral("keycode"), int32_t(stored.code));
    keyMode.insert(QStringLiteral("keyname"), stored.shownName());
    return keyMode;
}

QVariant roomLogic::get_devide_volume(uint type)
{
    ZelAudioClientApp *engine = client();
    return engine ? engine->getVolume(int32_t(type)) : 0;
}

// Sets the volume and nothing else: m_speakerOn and m_micOn keep their values, and the log line is
// written even without an engine.
void roomLogic::change_device_vol(uint type, uint vol)
{
    if (ZelAudioClientApp *engine = client())
        engine->setVolume(int32_t(type), int32_t(vol));
    CLogManager::Log_Main_Append(0, u"voleme type:%d, value:%d", int32_t(type), int32_t(vol));
}

QVariant roomLogic::is_mute(uint type)
{
    // Music is answered from its switch alone, ahead of the engine and volume tests. True means
    // on, for this type as for the others.
    if (type == uint(kMusic))
        return m_musicOn;
    ZelAudioClientApp *engine = client();
    if (!engine || engine->getVolume(int32_t(type)) == 0)
        return false;
    if (type == uint(kSpeaker))
        return m_speakerOn;
    if (type == uint(kMicrophone))
        return m_micOn;
    // Other types have no kept switch, so a volume that is not 0 is the whole answer.
    return true;
}

bool roomLogic::maySpeakNow() const
{
    auto *view = qobject_cast<roomWidget *>(m_roomView);
    if (!view)
        return false;
    MicQueueManager *queue = view->getMicQueue();
    // Index 0 is the front of the queue, so the next in line passes as well as the holder.
    return queue->holdsMic() || queue->indexInQueue(getMyUserId()) == 0;
}

void roomLogic::btn_audio_check_click()
{
    if (!m_roomView)
        return;
    UIMenu menu;
    auto *check = new ZelAction(kAudioCheckId, 0, 0, GetString(QStringLiteral("IDS_AUDIO_CHECKING")), m_roomView);
    auto *setting = new ZelAction(kAudioSettingId, 0, 0, GetString(QStringLiteral("IDS_AUDIO_SETTING")), m_roomView);
    menu.addAction(check);
    menu.addAction(setting);
    // Without the bar's button the menu stands by the room's foot, as if the button were there.
    QAction *chosen = menu.exec(bottomMenuPoint(
        QStringLiteral("audiocheck"), menu.sizeHint(), PopupPlace::footButton(m_roomView, kAudioMenuShift)));
    // The id is copied out before the actions are deleted, as chosen points to one of them. A menu
    // closed without a choice gives 0, which is neither entry's id.
    const uint32_t id = chosen ? static_cast<ZelAction *>(chosen)->menuId() : 0;
    delete check;
    delete setting;
    wndManager *windows = registry();
    if (!windows)
        return;
    if (id == kAudioCheckId) {
        AudioApplication *app = AudioApplication::instance();
        windows->showTrymicoWnd(app ? app->micoIndex : -1, app ? app->speakIndex : -1);
    } else if (id == kAudioSettingId) {
        windows->createUserinfoWnd(kAudioSettingsPage, getMyUserId());
    }
}

void roomLogic::btn_key_mode_click()
{
    // In mic mode 1 the dialog opens without a look at the queue; in other modes the user must
    // hold the mic or be first in line.
    if (m_micMode != 1 && !maySpeakNow())
        return;
    StoredHotkey stored;
    StoredHotkey::read(client(), &stored);
    QWidget *dialog
        = KeyModeDialogHook::open(m_keyModeDialog, uint32_t(stored.mode), stored.code, stored.name, m_roomView);
    if (!dialog)
        return;
    // The QPointer turns null by itself when the dialog is deleted, so the next click never hands
    // a dead dialog to open.
    m_keyModeDialog = dialog;
    dialog->show();
}

void roomLogic::showunreadmsg(int height)
{
    unreadmsgmgr::instance()->showunreadmsg(height);
}

void roomLogic::unreadmsgcome(int flag)
{
    evalBottomJs(QStringLiteral("msgflash(\"%1\")").arg(flag));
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
    // Zeroed first, so a field the engine leaves unfilled reads as 0 and not as leftover memory.
    std::memset(&zone, 0, sizeof zone);
    if (!engine->getZoneInfo(m_zoneId, &zone))
        return QString();
    return NoticeReader(&zone, int(sizeof zone)).text16(ChannelInfo::kNameOffset, ChannelInfo::kNameUnits);
}

bool roomLogic::isZoneSaved(uint32_t zoneId) const
{
    ZelAudioClientApp *engine = client();
    if (!engine || zoneId == 0)
        return false;
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    // The record is there because the call wants a place to write; only the return value is used.
    return engine->getSavedZoneById(zoneId, &zone);
}

uint32_t roomLogic::groupUserCount() const
{
    ZelAudioClientApp *engine = client();
    return engine && m_zoneId != 0 ? engine->getGroupUserCount() : 0;
}

bool roomLogic::identityOf(uint64_t userId, uint32_t *identity) const
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), userId, &record))
        return false;
    // False has two causes, an unreadable record or an unreadable field; getIdentity turns both
    // into 0.
    return NoticeReader(&record, int(sizeof record)).read(UserRoomInfo::kIdentityOffset, *identity);
}

uint roomLogic::get_appmode()
{
    GroupRecord record;
    // An unreadable group gives 0, the same answer as a group whose app mode is 0.
    if (!readGroup(clientApp(), m_groupId, &record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint32_t>(GroupRecord::kAppModeOffset);
}

bool roomLogic::isGroupInZone(uint64_t groupId) const
{
    GroupRecord record;
    // The test for zone 0 matters: without it a record naming zone 0 would match the state after
    // clearRoomState.
    return groupId != 0 && m_zoneId != 0 && readGroup(clientApp(), groupId, &record)
        && NoticeReader(&record, int(sizeof record)).value<uint32_t>(GroupRecord::kZoneIdOffset) == m_zoneId;
}

QString roomLogic::getGroupName(uint64_t groupId) const
{
    GroupRecord record;
    if (!readGroup(clientApp(), groupId, &record))
        return QString();
    return NoticeReader(&record, int(sizeof record)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
}

uint64_t roomLogic::getParentGroupId(uint64_t groupId) const
{
    GroupRecord record;
    if (!readGroup(clientApp(), groupId, &record))
        return 0;
    return NoticeReader(&record, int(sizeof record)).value<uint64_t>(GroupRecord::kParentIdOffset);
}
