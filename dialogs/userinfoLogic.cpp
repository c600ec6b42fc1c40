/*
 * Serves the account dialog's page: it gives the page a user's profile, rooms, devices and
 * settings as maps and writes the page's changes back to the engine. m_isSelf, decided in setUser,
 * splits the work: the own dialog reads the engine's current record and may store, another user's
 * reads what the application object holds about him. An apply sends a changed profile first;
 * devices and system settings wait in the callbacks until profileSaved has the answer. Volume
 * changes take effect at once, and a cancel puts back the levels get_audio_video_info remembered.
 */
#include "dialogs/userinfoLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/ZonePageActions.h"
#include "engine/include/AudioVideoSetting.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/OperatorRights.h"
#include "engine/include/UserAward.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/ObjectHandleMap.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/TextCuts.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"

#include <QCoreApplication>
#include <QDate>
#include <QVariantList>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The largest device name the engine's device calls take, in UTF-8 bytes, before their terminator.
constexpr int kDeviceNameBytes = 127;
// Bits of the profile change mask.
constexpr uint32_t kSexChanged = 1;
constexpr uint32_t kSignatureChanged = 2;
constexpr uint32_t kBirthDateChanged = 4;
constexpr uint32_t kLocationChanged = 16;

// The reader gets the record's address, so a temporary record, as in setUser, serves only until
// the end of that expression.
NoticeReader readerOf(const UserRecord &record)
{
    return NoticeReader(&record, int(sizeof record));
}

// Zeroed, so that a lookup that fills nothing in leaves role 0 and zone id 0 rather than stray
// bytes.
ChannelInfo zoneRecord()
{
    ChannelInfo record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Copies the names before the list goes back to the engine; a null list gives no names and is not
// released.
QVariantList audioNames(ZelAudioClientApp *engine, std::vector<std::string> *list)
{
    QVariantList names;
    if (!list)
        return names;
    for (const std::string &name : *list)
        names.append(QString::fromStdString(name));
    engine->releaseAudioDeviceList(list);
    return names;
}

} // namespace

userinfoLogic::userinfoLogic(QObject *parent)
    : basic_logic(parent)
{
    const UserRecord me = OwnUser::read(clientApp());
    // The own id stands here until setUser names the user the dialog is for.
    m_userId = readerOf(me).value<uint64_t>(UserRecord::kUserIdOffset);
    // Another user's rooms come in the order of his role in them.
    if (AudioApplication *app = AudioApplication::instance())
        std::stable_sort(app->userZoneIds.begin(), app->userZoneIds.end(), &userinfoLogic::compareMemberZones);
    dialogs::showWaitOnPage(m_wait, *this);
}

void userinfoLogic::setUser(uint64_t userId)
{
    const uint64_t myId = readerOf(OwnUser::read(clientApp())).value<uint64_t>(UserRecord::kUserIdOffset);
    m_userId = userId;
    // The test for 0 keeps an unset id from passing as the own one when the own id reads as 0 too.
    m_isSelf = userId != 0 && userId == myId;
}

// Puts the highest role number first: roles 1, 8 and 4 come out as 8, 4, 1. Equal roles must
// compare false both ways, as std::stable_sort requires, and so keep their order; with >= the sort
// would have no valid ordering. Without an engine each role reads as 0 and nothing moves.
bool userinfoLogic::compareMemberZones(uint32_t a, uint32_t b)
{
    ZelAudioClientApp *engine = clientApp();
    ChannelInfo first = zoneRecord();
    ChannelInfo second = zoneRecord();
    if (engine) {
        engine->getMemberZoneById(a, &first);
        engine->getMemberZoneById(b, &second);
    }
    const uint32_t roleA = NoticeReader(&first, int(sizeof first)).value<uint32_t>(ChannelInfo::kRoleOffset);
    const uint32_t roleB = NoticeReader(&second, int(sizeof second)).value<uint32_t>(ChannelInfo::kRoleOffset);
    return roleA > roleB;
}

// The role has to match exactly: 4 gives 1_09.png for a nonzero sex and 1_10.png for 0, while a
// role outside the table, such as 2, gives an empty name.
QString userinfoLogic::identityIcon(uint32_t identity, uint32_t sex)
{
    struct Icon
    {
        uint32_t identity;
        const char *male;
        const char *female;
    };
    static const Icon icons[] = { { 0, "1_19.png", "1_20.png" }, { 1, "1_13.png", "1_14.png" },
        { 4, "1_09.png", "1_10.png" }, { 6, "1_07.png", "1_08.png" }, { 8, "1_05.png", "1_06.png" },
        { 16, "1_03.png", "1_04.png" }, { 128, "1_01.png", "1_02.png" } };
    for (const Icon &icon : icons) {
        if (icon.identity == identity)
            return QString::fromLatin1(sex != 0 ? icon.male : icon.female);
    }
    return QString();
}

QVariant userinfoLogic::is_self_userinfo_wnd()
{
    return m_isSelf;
}

// The client's copy of the user's picture, or empty (the page's default) while it is made, when it is refused or
// when the engine's extension could name another file; a copy made later goes to the page then.
QString userinfoLogic::shownHead(uint64_t userId, const QString &extension)
{
    if (!CZoneRecord::isPictureExtension(extension))
        return QString();
    // For user 42 with the extension png this is img/user/42.png under the program's folder.
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/img/user/")
        + QString::number(userId) + QLatin1Char('.') + extension;
    return PeerPicture::instance()->shown(source, PeerPicture::kCardBox, QString(), this, [this](const QString &path) {
        if (view)
            view->callPageFunction(QStringLiteral("on_head_picture"), { path });
    });
}

QVariant userinfoLogic::get_user_info()
{
    ZelAudioClientApp *engine = clientApp();
    UserRecord record;
    // Another user's record may be absent; the page then gets its keys from a zeroed record
    // instead of from uninitialised memory.
    std::memset(&record, 0, sizeof record);
    AudioApplication *app = AudioApplication::instance();
    if (m_isSelf)
        record = OwnUser::read(engine);
    else if (app && app->curUserInfo)
        std::memcpy(&record, app->curUserInfo, sizeof record);
    const NoticeReader r = readerOf(record);
    using R = UserRecord;
    const uint64_t userId = r.value<uint64_t>(R::kUserIdOffset);
    QVariantMap map;
    map.insert(QStringLiteral("wszUserName"), r.text16(R::kAccountOffset, R::kAccountUnits));
    map.insert(QStringLiteral("wszNickName"), r.text16(R::kNicknameOffset, R::kNicknameUnits));
    map.insert(QStringLiteral("sign"), r.text16(R::kSignatureOffset, R::kSignatureUnits));
    map.insert(QStringLiteral("szBirthDate"), r.utf8(R::kBirthDateOffset, R::kBirthDateBytes));
    map.insert(QStringLiteral("uAge"), r.value<uint32_t>(R::kAgeOffset));
    map.insert(QStringLiteral("bUserSex"), r.value<uint32_t>(R::kSexOffset));
    map.insert(QStringLiteral("uExperience"), r.value<uint32_t>(R::kExperienceOffset));
    map.insert(QStringLiteral("location"), r.text16(R::kLocationOffset, R::kLocationUnits));
    map.insert(QStringLiteral("popularity"), qulonglong(r.value<uint64_t>(R::kPopularityOffset)));
    map.insert(QStringLiteral("charm"), qulonglong(r.value<uint64_t>(R::kCharmOffset)));
    map.insert(QStringLiteral("szImgExt"),
        shownHead(userId, QString::fromLatin1(r.text8(R::kPictureExtOffset, R::kPictureExtBytes))));
    // The two lists are matched by position: an award is skipped before either list grows, so tip
    // 2 belongs to picture 2.
    QStringList awards;
    QStringList tips;
    std::vector<UserAward> entries;
    if (engine && app && engine->getUserAwards(userId, &entries)) {
        for (const UserAward &award : entries) {
            if (award.kind != 1)
                continue;
            const AwardInfo info = app->getAwardInfo(QString::number(award.id), QString::number(award.kind));
            if (info.file.isEmpty())
                continue;
            awards.append(QCoreApplication::applicationDirPath() + QStringLiteral("/award/") + info.file);
            tips.append(info.tooltip);
        }
    }
    map.insert(QStringLiteral("award"), awards);
    map.insert(QStringLiteral("awardtips"), tips);
    return map;
}

QVariant userinfoLogic::get_myroom_count()
{
    ZelAudioClientApp *engine = clientApp();
    if (m_isSelf)
        return engine ? uint(engine->getMyZoneCount()) : 0u;
    AudioApplication *app = AudioApplication::instance();
    return app ? uint(app->userZoneIds.size()) : 0u;
}

// The index counts in the list get_myroom_count measured: with three rooms, 0 to 2 are answered
// and 3 gives an empty map, as a missing engine or application object does.
QVariant userinfoLogic::get_myroominfo_by_index(uint idx)
{
    ZelAudioClientApp *engine = clientApp();
    AudioApplication *app = AudioApplication::instance();
    if (!engine || !app)
        return QVariantMap();
    ChannelInfo zone = zoneRecord();
    // Serves only to choose the icon. It stays 0 when another user's record is absent, and
    // identityIcon then takes the female column.
    uint32_t sex = 0;
    if (m_isSelf) {
        if (idx >= engine->getMyZoneCount() || !engine->getMyZoneByIndex(idx, &zone))
            return QVariantMap();
        sex = readerOf(OwnUser::read(engine)).value<uint32_t>(UserRecord::kSexOffset);
    } else {
        if (idx >= app->userZoneIds.size())
            return QVariantMap();
        engine->getMemberZoneById(app->userZoneIds.at(idx), &zone);
        if (app->curUserInfo)
            sex = NoticeReader(app->curUserInfo, int(sizeof(UserRecord))).value<uint32_t>(UserRecord::kSexOffset);
    }
    const NoticeReader r(&zone, int(sizeof zone));
    const uint32_t role = r.value<uint32_t>(ChannelInfo::kRoleOffset);
    QVariantMap map;
    map.insert(QStringLiteral("zoneid"), r.value<uint32_t>(ChannelInfo::kZoneIdOffset));
    map.insert(QStringLiteral("zonename"), r.text16(ChannelInfo::kNameOffset, ChannelInfo::kNameUnits));
    map.insert(QStringLiteral("idtimage"), identityIcon(role, sex));
    map.insert(QStringLiteral("indentity"), role);
    map.insert(QStringLiteral("zone_exp"), qulonglong(r.value<uint64_t>(ChannelInfo::kExperienceOffset)));
    return map;
}

void userinfoLogic::enter_room(uint zoneid)
{
    if (IMainWnd *main = mainWndInterface())
        main->entergroup(zoneid, 0);
}

void userinfoLogic::view_room(uint zoneid)
{
    wndManager *windows = registry();
    ZelAudioClientApp *engine = clientApp();
    if (!windows || !engine)
        return;
    ChannelInfo zone = zoneRecord();
    // The page passes only the id, so the role is asked of the engine here. In another user's
    // dialog it changes nothing: the plain information window opens whatever the role allows.
    engine->getZoneInfo(zoneid, &zone);
    const uint32_t role = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kRoleOffset);
    if (m_isSelf && OperatorRights::mayChangeZone(role))
        windows->showZoneinfosetWnd(zoneid, uint64_t(zoneid));
    else
        windows->showZoneinfoWnd(zoneid, uint64_t(zoneid));
}

void userinfoLogic::collect_room(uint zoneid)
{
    // Rooms are saved in the own list whoever's dialog it is.
    ZonePageActions::collect(zoneid, true);
}

void userinfoLogic::uncollect_room(uint zoneid)
{
    ZonePageActions::collect(zoneid, false);
}

QVariant userinfoLogic::is_collected_room(uint zoneid)
{
    return ZonePageActions::isCollected(zoneid);
}

void userinfoLogic::release_member_room(uint zoneid, uint identity)
{
    ZelAudioClientApp *engine = clientApp();
    if (engine && m_isSelf)
        engine->releaseMemberZone(zoneid, identity);
}

void userinfoLogic::btn_ok_click(uint needUpdate)
{
    // The page reports its edited fields through needUpdate, but the sliders act on the engine
    // directly and are known only by their flags. With none of the three set, the dialog closes
    // without reading the page.
    if (needUpdate == 1 || m_micVolumeChanged || m_speakerVolumeChanged) {
        // A refusal keeps the dialog open with what was typed; a sent profile closes it on the engine's answer.
        if (apply(true) != Applied::Stored)
            return;
    }
    finishOk();
}

void userinfoLogic::btn_cancel_click()
{
    // An answer still to come stores nothing more: the dialog's close ends the wait.
    m_closeWhenSaved = false;
    ZelAudioClientApp *engine = clientApp();
    if (m_isSelf && engine) {
        IMainWnd *main = mainWndInterface();
        // Kind 0 is the speaker and 1 the microphone. A slider moved from 60 to 80 goes back to
        // the 60 that get_audio_video_info read, on the engine and in the main window. After a
        // successful store the flags are down and the new level stays.
        if (m_speakerVolumeChanged) {
            engine->setVolume(0, m_speakerVolume);
            if (main)
                main->change_audio_volume(0, m_speakerVolume);
        }
        if (m_micVolumeChanged) {
            engine->setVolume(1, m_micVolume);
            if (main)
                main->change_audio_volume(1, m_micVolume);
        }
        m_micVolumeChanged = false;
        m_speakerVolumeChanged = false;
        engine->stopVideoCapture();
    }
    closeDialog();
}

void userinfoLogic::btn_apply_click()
{
    apply(false);
}

// Stored means nothing is left to wait for, and btn_ok_click closes the dialog on it alone.
// ProfileSent leaves the closing to profileSaved, which goes by m_closeWhenSaved; Refused keeps
// the dialog open. closing is true for OK and false for Apply.
userinfoLogic::Applied userinfoLogic::apply(bool closing)
{
    // Another user's dialog holds his data: applying it would rewrite the own profile and devices.
    if (!m_isSelf)
        return Applied::Stored;
    // One apply at a time: the one under way closes the dialog too when OK came meanwhile.
    if (m_wait.isWaiting()) {
        // Combined with the earlier value, so that an Apply pressed after OK does not take back
        // the wish to close.
        m_closeWhenSaved = m_closeWhenSaved || closing;
        return Applied::ProfileSent;
    }
    // Everything is read and checked before anything is stored.
    const QVariantMap page = evalMap(QStringLiteral("send_user_info()"));
    const uint32_t sex = page.value(QStringLiteral("bUserSex")).toUInt();
    const QString sign = page.value(QStringLiteral("sign")).toString();
    const QString birthDate = page.value(QStringLiteral("szBirthDate")).toString();
    const QString nickname = page.value(QStringLiteral("wszNickName")).toString();
    const QString location = page.value(QStringLiteral("location")).toString();
    ZelAudioClientApp *engine = clientApp();
    const UserRecord record = OwnUser::read(engine);
    const NoticeReader r = readerOf(record);
    using R = UserRecord;
    // One bit for each changed field: a new sex and a new location give 1 + 16 = 17. A mask of 0
    // means there is no profile to send.
    uint32_t mask = 0;
    if (sex != r.value<uint32_t>(R::kSexOffset))
        mask |= kSexChanged;
    if (sign != r.text16(R::kSignatureOffset, R::kSignatureUnits))
        mask |= kSignatureChanged;
    if (QString::fromUtf8(r.text8(R::kBirthDateOffset, R::kBirthDateBytes)).compare(birthDate, Qt::CaseInsensitive)
        != 0)
        mask |= kBirthDateChanged;
    if (location != r.text16(R::kLocationOffset, R::kLocationUnits))
        mask |= kLocationChanged;
    // A date the engine cannot take, or one still to come, is named here, with the typed text left on the page.
    const QDate born = QDate::fromString(birthDate, QStringLiteral("yyyy-MM-dd"));
    // Today still counts as a possible date; only a later one is refused.
    const bool future = born.isValid() && born > AppClock::now().date();
    // Only an edited date is checked, so one stored earlier in another form does not block the
    // other fields. 2001-02-30 does not parse and is refused as invalid, while a cleared field
    // goes through.
    if ((mask & kBirthDateChanged) && !birthDate.isEmpty() && (!born.isValid() || future)) {
        // The user may be on another tab: the box speaks of a field he can see.
        dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_field"), QStringLiteral("birthDate")));
        dialogs::showFailureBox(view ? view->window() : nullptr,
            GetString(future ? QStringLiteral("BIRTH_DATE_FUTURE") : QStringLiteral("BIRTH_DATE_INVALID")));
        return Applied::Refused;
    }
    // Read before the profile is sent and copied into the callbacks: what gets stored is what the
    // page held at the press, not what was edited during the wait.
    const QVariantMap devices = evalMap(QStringLiteral("send_audio_audio_info()"));
    const QVariantMap system = evalMap(QStringLiteral("send_system_info()"));
    // No profile request means no answer to wait for, so the settings are stored straight away and
    // the result is known on return.
    if (mask == 0 || !engine)
        return storeSettings(devices, system) ? Applied::Stored : Applied::Refused;
    // The engine checks the profile too: the devices and system settings wait for its answer, so that a refused
    // profile leaves nothing of the apply stored.
    if (!m_wait.begin())
        return Applied::ProfileSent;
    // Set before the request goes out, so that the answer finds the right wish whenever it comes.
    m_closeWhenSaved = closing;
    dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_loading"), QStringLiteral("1")));
    // The texts are temporaries, so the pointers are good only until this call returns.
    const bool taken = engine->setUserInfo(mask, 0, sex, sign.toStdU16String().c_str(),
        birthDate.toStdU16String().c_str(), nickname.toStdU16String().c_str(), location.toStdU16String().c_str());
    m_wait.sent(taken);
    // The first callback gets an answer in time, or the failure of a request that was not taken or
    // timed out; the second gets an answer that came after the time-out. Both carry the same maps
    // and differ only in the late flag.
    m_wait.end([this, devices, system](int32_t result) { profileSaved(result, devices, system, false); },
        [this, devices, system](int32_t result) { profileSaved(result, devices, system, true); });
    return taken ? Applied::ProfileSent : Applied::Refused;
}

void userinfoLogic::profileSaved(int32_t result, const QVariantMap &devices, const QVariantMap &system, bool late)
{
    // The page leaves its loading state whatever the result, so that a failure leaves fields the
    // user can correct.
    dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_loading"), QStringLiteral("0")));
    QWidget *dialog = view ? view->window() : nullptr;
    if (!late) {
        // A time-out has its own text, other failures share one. After a success the dialog closes
        // only if the settings were kept as well and OK asked for it; after an Apply it stays.
        if (result != 0)
            dialogs::showFailureBox(dialog,
                result == TIME_OUT ? gateResultText(result) : GetString(QStringLiteral("SAVE_USR_DATA_FAILURE")));
        else if (storeSettings(devices, system) && m_closeWhenSaved)
            finishOk();
        return;
    }
    // A profile saved after the time-out counts for its apply while the dialog is open: the dialog follows it as it
    // would have then. Once the dialog was cancelled, nothing more is stored; either way the user is told.
    const bool open = dialog && dialog->isVisible();
    // The order of the tests matters: the settings are stored only for a saved profile in an open
    // dialog, and the wish to close comes last so that a late Apply still stores them.
    if (result == 0 && open && storeSettings(devices, system) && m_closeWhenSaved)
        finishOk();
    dialogs::finishLate(QStringLiteral("userinfoWidget"), result, false);
}

void userinfoLogic::btn_alter_image_click()
{
    if (!m_isSelf)
        return;
    if (wndManager *windows = registry())
        windows->showChangeimgWnd(0, 0, m_userId);
}

QVariant userinfoLogic::get_mico_device_list()
{
    ZelAudioClientApp *engine = clientApp();
    return engine ? audioNames(engine, engine->getCaptureDeviceList()) : QVariantList();
}

QVariant userinfoLogic::get_speak_device_list()
{
    ZelAudioClientApp *engine = clientApp();
    return engine ? audioNames(engine, engine->getPlaybackDeviceList()) : QVariantList();
}

QVariant userinfoLogic::get_vedio_device_list()
{
    QVariantList names;
    ZelAudioClientApp *engine = clientApp();
    std::vector<VideoDeviceRecord *> *list = engine ? engine->getVideoDeviceList() : nullptr;
    if (!list)
        return names;
    for (const VideoDeviceRecord *device : *list) {
        // The length is bounded by the field, so a name that fills it without a terminator is not
        // read past its end.
        if (device)
            names.append(QString::fromUtf8(device->name, int(strnlen(device->name, sizeof device->name))));
    }
    engine->releaseVideoDeviceList(list);
    return names;
}

void userinfoLogic::set_video_hwnd(qulonglong handle)
{
    ZelAudioClientApp *engine = clientApp();
    if (!m_isSelf || !engine)
        return;
    // The page names the preview's widget by its handle; the engine gets that widget's own window.
    const uint64_t window = ObjectHandleMap::nativeWindowOf(handle);
    // An unknown handle leaves the window set earlier in use.
    if (window == 0)
        return;
    // Kept for showVideoWnd, which starts the capture into it; the page therefore has to name its
    // preview before showing a camera.
    m_videoWindow = window;
    engine->setVideoHwnd(window);
    engine->setPreviewWindow(window);
}

void userinfoLogic::on_change_mic_vol(uint volume)
{
    ZelAudioClientApp *engine = clientApp();
    if (!m_isSelf || !engine)
        return;
    engine->setVolume(1, int(volume));
    if (IMainWnd *main = mainWndInterface())
        main->change_audio_volume(1, int(volume));
    // The flag lets a cancel undo the change and makes OK store the settings even when the page
    // reports no edit.
    m_micVolumeChanged = true;
}

void userinfoLogic::on_change_spk_vol(uint volume)
{
    ZelAudioClientApp *engine = clientApp();
    if (!m_isSelf || !engine)
        return;
    engine->setVolume(0, int(volume));
    if (IMainWnd *main = mainWndInterface())
        main->change_audio_volume(0, int(volume));
    m_speakerVolumeChanged = true;
}

void userinfoLogic::btn_check_audio_click()
{
    AudioApplication *app = AudioApplication::instance();
    wndManager *windows = registry();
    if (!windows || !app || !m_isSelf)
        return;
    // The devices chosen on the page are the ones the user means to test, applied or not yet.
    const QVariantMap page = evalMap(QStringLiteral("send_audio_audio_info()"));
    // An index that is missing, not a number or negative falls back to the device in use: with
    // device 2 in use, 1 gives 1 and -1 gives 2.
    auto chosen = [&page](const char *key, int inUse) {
        bool ok = false;
        const int index = page.value(QLatin1String(key)).toInt(&ok);
        return ok && index >= 0 ? index : inUse;
    };
    windows->showTrymicoWnd(chosen("micoIndex", app->micoIndex), chosen("speakIndex", app->speakIndex));
}

void userinfoLogic::showVideoWnd(uint bShow, int indexdev)
{
    ZelAudioClientApp *engine = clientApp();
    AudioApplication *app = AudioApplication::instance();
    if (bShow != 1 || !m_isSelf || !engine || !app)
        return;
    // The running capture ends before the chosen camera starts.
    engine->stopVideoCapture();
    app->videoIndex = indexdev;
    engine->startVideoCapture(app->videoIndex, 200, m_videoWindow);
}

QVariant userinfoLogic::get_show_index()
{
    return uint(m_showIndex);
}

QVariant userinfoLogic::is_display_video_set()
{
    return int(CPlatformConfig::instance().GetStartParam()->testvideo);
}

qulonglong userinfoLogic::get_mainwnd()
{
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    QObject *dialog = parent();
    // The page gets a handle from the map, not a pointer; 0 tells it that there is no map or that
    // the parent is no widget.
    return handles && dialog && dialog->isWidgetType() ? handles->handleOf(dialog) : 0;
}

QString userinfoLogic::base64decode_string(QString info)
{
    return AudioApplication::base64Decode(info);
}

void userinfoLogic::btn_alter_card_click()
{
    if (!m_isSelf)
        return;
    if (wndManager *windows = registry())
        windows->showCardWnd(0, 0, m_userId, 0);
}

// Also remembers both volumes as the levels a cancel returns to, so the page has to ask for this
// map before a slider moves. Without settings from the engine both stand at 100.
QVariant userinfoLogic::get_audio_video_info()
{
    m_micVolume = 100;
    m_speakerVolume = 100;
    QString mic;
    QString speaker;
    QString video;
    if (ZelAudioClientApp *engine = clientApp()) {
        bool ok = false;
        AudioVideoSetting *settings = engine->getAVSettings(&ok);
        if (ok && settings) {
            m_micVolume = settings->micoVolume;
            m_speakerVolume = settings->speakVolume;
            mic = QString::fromStdString(settings->micName);
            speaker = QString::fromStdString(settings->speakerName);
            video = QString::fromStdString(settings->videoName);
        }
        // Released also when ok is false, as long as an object was handed out.
        if (settings)
            engine->releaseAVSettings(settings);
    }
    AudioApplication *app = AudioApplication::instance();
    QVariantMap map;
    map.insert(QStringLiteral("currentMicoName"), mic);
    map.insert(QStringLiteral("currentSpeakName"), speaker);
    map.insert(QStringLiteral("currentVideoName"), video);
    map.insert(QStringLiteral("micoVolume"), m_micVolume);
    map.insert(QStringLiteral("speakVolume"), m_speakerVolume);
    map.insert(QStringLiteral("micoIndex"), app ? app->micoIndex : -1);
    map.insert(QStringLiteral("speakIndex"), app ? app->speakIndex : -1);
    map.insert(QStringLiteral("videoIndex"), app ? app->videoIndex : -1);
    return map;
}

QVariant userinfoLogic::get_system_set_info()
{
    QVariantMap map;
    if (ZelAudioClientApp *engine = clientApp()) {
        map.insert(QStringLiteral("autoRun"), int(engine->getAutoRun()));
        map.insert(QStringLiteral("autoLogin"), int(engine->getAutoLogin()));
        map.insert(QStringLiteral("savePassword"), int(engine->getSavePassword()));
        // Limited to one byte, the same width storeSystemSettings writes back.
        map.insert(QStringLiteral("closeMode"), int(engine->getExitOption() & 0xFF));
        // The close button asks unless a choice is remembered; the page offers asking beside the two choices.
        map.insert(QStringLiteral("closeAsk"), engine->getExitRemembered() ? 0 : 1);
    }
    return map;
}

// Stores the devices and volumes alone, without the profile or the system settings. Having nothing
// to store counts as success, so false is returned only after the failure box was asked for.
bool userinfoLogic::saveAudioVideoSettings()
{
    if (!m_isSelf || !clientApp())
        return true;
    if (storeDevices(evalMap(QStringLiteral("send_audio_audio_info()"))))
        return true;
    dialogs::showFailureBox(view ? view->window() : nullptr, GetString(QStringLiteral("SETTINGS_NOT_SAVED")));
    return false;
}

bool userinfoLogic::storeSettings(const QVariantMap &devices, const QVariantMap &system)
{
    // Once one part is not kept the rest is not tried: the folder that refused it refuses them all.
    if (storeDevices(devices) && storeSystemSettings(system)) {
        // The new volumes are stored now, so a later cancel must not put the old ones back. After
        // a failure the flags stay up and the cancel still does.
        m_micVolumeChanged = false;
        m_speakerVolumeChanged = false;
        return true;
    }
    dialogs::showFailureBox(view ? view->window() : nullptr, GetString(QStringLiteral("SETTINGS_NOT_SAVED")));
    return false;
}

// The engine's setters answer nothing; what it keeps is read back. A value it could not write it does not keep,
// so a difference from what was asked is a change that would be lost.
bool userinfoLogic::storeDevices(const QVariantMap &page)
{
    ZelAudioClientApp *engine = clientApp();
    // An empty map would otherwise be written as volume 0, device 0 and empty names.
    if (!m_isSelf || !engine || page.isEmpty())
        return true;
    const QString mic = page.value(QStringLiteral("currentMicoName")).toString();
    const QString speaker = page.value(QStringLiteral("currentSpeakName")).toString();
    const QString video = page.value(QStringLiteral("currentVideoName")).toString();
    const int micVolume = page.value(QStringLiteral("micoVolume")).toInt();
    const int speakerVolume = page.value(QStringLiteral("speakVolume")).toInt();
    const int micIndex = page.value(QStringLiteral("micoIndex")).toInt();
    const int speakerIndex = page.value(QStringLiteral("speakIndex")).toInt();
    const int videoIndex = page.value(QStringLiteral("videoIndex")).toInt();
    AudioVideoSetting settings;
    settings.micoVolume = micVolume;
    settings.speakVolume = speakerVolume;
    settings.micName = mic.toStdString();
    settings.speakerName = speaker.toStdString();
    settings.videoName = video.toStdString();
    engine->setAVSettings(&settings);
    // A name of 200 bytes went whole into setAVSettings above but is cut to 127 here. Either form
    // may be the one read back, which is why sameName accepts both.
    engine->setMicDevice(micIndex, cutUtf8(mic, kDeviceNameBytes).constData());
    engine->setSpeakerDevice(speakerIndex, cutUtf8(speaker, kDeviceNameBytes).constData());
    engine->selectVideoDevice(videoIndex);
    if (AudioApplication *app = AudioApplication::instance()) {
        // The audio test compares its confirmed pair with these two indexes to see whether
        // anything changed.
        app->micoIndex = micIndex;
        app->speakIndex = speakerIndex;
        app->videoIndex = videoIndex;
    }
    if (m_micVolumeChanged)
        engine->setVolume(1, micVolume);
    if (m_speakerVolumeChanged)
        engine->setVolume(0, speakerVolume);

    bool ok = false;
    AudioVideoSetting *kept = engine->getAVSettings(&ok);
    // The device calls take a name cut to their size; an empty name leaves the engine its own choice.
    const auto sameName = [](const std::string &stored, const QString &asked) {
        const QString name = QString::fromStdString(stored);
        return asked.isEmpty() || name == asked || name.toUtf8() == cutUtf8(asked, kDeviceNameBytes);
    };
    QStringList lost;
    // Without settings to read back there is nothing to compare, and the store counts as kept.
    if (ok && kept) {
        // The page's volume is clamped before it is compared: 120 asked and 100 kept is no loss,
        // while 80 asked and 70 kept is one.
        if (kept->micoVolume != qBound(0, micVolume, 100) || kept->speakVolume != qBound(0, speakerVolume, 100))
            lost << QStringLiteral("volumes");
        if (!sameName(kept->micName, mic) || !sameName(kept->speakerName, speaker))
            lost << QStringLiteral("audio devices");
        if (!sameName(kept->videoName, video))
            lost << QStringLiteral("camera");
    }
    if (kept)
        engine->releaseAVSettings(kept);
    if (lost.isEmpty())
        return true;
    CLogManager::Log_Main_Append(0, u"userinfo: the engine did not keep the %s.", lost.join(QStringLiteral(", ")));
    return false;
}

bool userinfoLogic::storeSystemSettings(const QVariantMap &page)
{
    ZelAudioClientApp *engine = clientApp();
    // An empty map would read as zeros and switch every option off.
    if (!engine || page.isEmpty())
        return true;
    const bool autoRun = page.value(QStringLiteral("autoRun")).toInt() != 0;
    // Signing in by itself needs the saved password: without one the setting would be stored and do nothing.
    const bool autoLogin = page.value(QStringLiteral("autoLogin")).toInt() != 0 && engine->getSavePassword();
    const uint8_t closeMode = uint8_t(page.value(QStringLiteral("closeMode")).toInt());
    engine->setAutoRun(autoRun);
    engine->setAutoLogin(autoLogin);
    engine->setExitOption(closeMode);
    // A choice made here is what the close button does from now on, as if remembered in its own question.
    const bool asks = page.contains(QStringLiteral("closeAsk"));
    // A closeAsk of 0 means the choice is remembered, 1 that the close button asks. A missing key
    // reads as 0 too, so its presence is tested apart and the stored value is then left alone.
    const bool remembered = page.value(QStringLiteral("closeAsk")).toInt() == 0;
    if (asks)
        engine->setExitRemembered(remembered);
    // Automatic sign-in is compared after the saved-password rule: asking for it without a saved
    // password stores false and is no failure. The remembered choice counts only if the page sent
    // one.
    if (engine->getAutoRun() == autoRun && engine->getAutoLogin() == autoLogin && engine->getExitOption() == closeMode
        && (!asks || engine->getExitRemembered() == remembered))
        return true;
    CLogManager::Log_Main_Append(0, u"userinfo: the engine did not keep the system settings.");
    return false;
}

void userinfoLogic::refreshUserImage()
{
    const UserRecord record = OwnUser::read(clientApp());
    const NoticeReader r = readerOf(record);
    const QByteArray extension = r.text8(UserRecord::kPictureExtOffset, UserRecord::kPictureExtBytes);
    // Without an extension or with picture id 0 there is no picture to show, and the page keeps
    // what it has.
    if (extension.isEmpty() || r.value<uint32_t>(UserRecord::kPictureIdOffset) == 0 || !view
        || !CZoneRecord::isPictureExtension(QString::fromLatin1(extension)))
        return;
    // The name may be empty while the copy is being made; the finished copy then reaches the page
    // through on_head_picture.
    dialogs::evalPage(*this,
        dialogs::scriptCall(
            QStringLiteral("on_refresh_userimage"), shownHead(m_userId, QString::fromLatin1(extension))));
}

void userinfoLogic::finishOk()
{
    // The capture was given the preview's window, so it ends before the dialog goes.
    if (ZelAudioClientApp *engine = clientApp())
        engine->stopVideoCapture();
    closeDialog();
}

void userinfoLogic::closeDialog()
{
    // The window's close runs cancel in its turn: once is enough.
    m_closing = true;
    dialogs::closeRegisteredWnd(QStringLiteral("userinfoWidget"));
    m_closing = false;
}

// A result that is no map turns into an empty one, which storeDevices and storeSystemSettings take
// as nothing to store.
QVariantMap userinfoLogic::evalMap(const QString &script)
{
    return dialogs::evalPage(*this, script).toMap();
}
