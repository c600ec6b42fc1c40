#include "engine/sim/SimClientApp.h"

#include "engine/sim/SimEngine.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <type_traits>

namespace zelsim {

namespace {

// The value a failing call returns, in the operation's result type.
template <typename R> R failed(int64_t value)
{
    if constexpr (std::is_same<R, bool>::value)
        return value != 0;
    else
        return static_cast<R>(value);
}

QString wide(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Options the engine keeps for the user.
constexpr char kAutoLogin[] = "autoLogin";
constexpr char kSavePassword[] = "savePassword";
constexpr char kAutoRun[] = "autoRun";
constexpr char kSkin[] = "skin";
constexpr char kExitRemembered[] = "exitRemembered";
constexpr char kExitOption[] = "exitOption";
constexpr char kHotkeyMode[] = "hotkeyMode";
constexpr char kHotkeyCode[] = "hotkeyCode";
constexpr char kHotkeyName[] = "hotkeyName";
constexpr char kMusicPlayer[] = "musicPlayerId";
constexpr char kTipShown[] = "signInTipShown";
constexpr char kObsTip[] = "streamingTipOff";
constexpr char kSpeakerVolume[] = "speakerVolume";
constexpr char kMicVolume[] = "micVolume";
constexpr char kMusicVolume[] = "musicVolume";
constexpr char kMicIndex[] = "micIndex";
constexpr char kSpeakerIndex[] = "speakerIndex";
constexpr char kVideoIndex[] = "videoIndex";
constexpr char kMicName[] = "micName";
constexpr char kSpeakerName[] = "speakerName";
constexpr char kVideoName[] = "videoName";
constexpr char kChatFont[] = "chatFont";
constexpr char kChatColour[] = "chatColour";

constexpr int kDefaultVolume = 80;
constexpr int kDefaultMusicVolume = 50;
constexpr int kDefaultHotkeyCode = 0x71; // F2
constexpr int kMaxDeviceName = 127;

const char *const kMicrophones[] = { "Simulated microphone" };
const char *const kSpeakers[] = { "Simulated speakers" };
const char *const kCameras[] = { "Simulated camera" };

const char *volumeKey(int32_t type)
{
    return type == 0 ? kSpeakerVolume : type == 1 ? kMicVolume : nullptr;
}

} // namespace

SimClientApp::SimClientApp(SimEngine &engine)
    : m_engine(engine)
{ }

SimClientApp::~SimClientApp() = default;

std::optional<int64_t> SimClientApp::call(const char *operation, const QStringList &args)
{
    return m_engine.enter("ZelAudioClientApp", operation, args);
}

bool SimClientApp::startUpdate(const char16_t *platformVersion, int32_t internalAddress, int32_t origin)
{
    if (auto f = call("startUpdate", { text16(platformVersion), num(internalAddress), num(origin) }))
        return failed<bool>(*f);
    return m_engine.startUpdate();
}

bool SimClientApp::runUpdate(const char16_t *version, const char16_t *commandLine)
{
    if (auto f = call("runUpdate", { text16(version), text16(commandLine) }))
        return failed<bool>(*f);
    // No installer to run: the update cannot start.
    return false;
}

bool SimClientApp::initApp(int32_t hostLength, const char *host, const char16_t *logFolder, EngineLogCallback log,
    uint32_t platformVersion, StartParam *startParam, int32_t reserved, uint8_t flashOk)
{
    if (auto f = call("initApp",
            { num(hostLength), text8(host, qBound(0, hostLength, 32)), text16(logFolder),
                pointer(reinterpret_cast<const void *>(log)), num(platformVersion), pointer(startParam), num(reserved),
                num(flashOk) }))
        return failed<bool>(*f);
    return m_engine.initApp(log, platformVersion);
}

void SimClientApp::uninitApp()
{
    if (call("uninitApp"))
        return;
    m_engine.uninitApp();
}

void SimClientApp::setEventFilter(IEventFilter *filter)
{
    if (call("setEventFilter", { pointer(filter) }))
        return;
    m_engine.setEventFilter(Owner::ClientApp, filter);
}

void SimClientApp::setServerAddress(ServerAddressBlock addresses)
{
    // The first address field (256 units) is enough to tell what was handed over.
    QString first;
    for (int i = 0; i < 256; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(addresses.bytes + 2 * i);
        if (unit == 0)
            break;
        first.append(QChar(unit));
    }
    call("setServerAddress", { quoted(first) });
}

bool SimClientApp::reqChannelList()
{
    if (auto f = call("reqChannelList"))
        return failed<bool>(*f);
    return m_engine.reqChannelList();
}

int32_t SimClientApp::login(int32_t kind, int32_t accountLength, const char16_t *account, int32_t passwordLength,
    const char *passwordUtf8, int32_t reserved1, int32_t reserved2)
{
    if (auto f = call("login",
            { num(kind), num(accountLength), text16(account, qMax(0, accountLength)), num(passwordLength), secret(),
                num(reserved1), num(reserved2) }))
        return failed<int32_t>(*f);
    const QString name = account && accountLength > 0 ? QString::fromUtf16(account, accountLength) : QString();
    const QByteArray password
        = passwordUtf8 && passwordLength > 0 ? QByteArray(passwordUtf8, passwordLength) : QByteArray();
    return m_engine.login(name, password);
}

bool SimClientApp::stopLogin()
{
    if (auto f = call("stopLogin"))
        return failed<bool>(*f);
    return m_engine.stopLogin();
}

bool SimClientApp::ssoLogin(const SsoLoginRecord *record, int32_t reserved1, int32_t reserved2)
{
    // The record carries sign-on tickets: only whether it is there is logged.
    if (auto f = call("ssoLogin", { pointer(record), num(reserved1), num(reserved2) }))
        return failed<bool>(*f);
    return m_engine.ssoLogin(record);
}

uint32_t SimClientApp::getPublicZoneCount()
{
    if (auto f = call("getPublicZoneCount"))
        return failed<uint32_t>(*f);
    return m_engine.zoneCount(SimEngine::ZoneList::Public);
}

bool SimClientApp::getPublicZoneByIndex(uint32_t index, ChannelInfo *zone)
{
    if (auto f = call("getPublicZoneByIndex", { num(index), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneByIndex(SimEngine::ZoneList::Public, index, zone);
}

uint32_t SimClientApp::getMyZoneCount()
{
    if (auto f = call("getMyZoneCount"))
        return failed<uint32_t>(*f);
    return m_engine.zoneCount(SimEngine::ZoneList::Own);
}

bool SimClientApp::getMyZoneByIndex(uint32_t index, ChannelInfo *zone)
{
    if (auto f = call("getMyZoneByIndex", { num(index), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneByIndex(SimEngine::ZoneList::Own, index, zone);
}

bool SimClientApp::getMyZoneById(uint32_t zoneId, ChannelInfo *zone)
{
    if (auto f = call("getMyZoneById", { num(zoneId), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneById(SimEngine::ZoneList::Own, zoneId, zone);
}

uint32_t SimClientApp::getSavedZoneCount()
{
    if (auto f = call("getSavedZoneCount"))
        return failed<uint32_t>(*f);
    return m_engine.zoneCount(SimEngine::ZoneList::Saved);
}

bool SimClientApp::getSavedZoneByIndex(uint32_t index, ChannelInfo *zone)
{
    if (auto f = call("getSavedZoneByIndex", { num(index), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneByIndex(SimEngine::ZoneList::Saved, index, zone);
}

bool SimClientApp::getSavedZoneById(uint32_t zoneId, ChannelInfo *zone)
{
    if (auto f = call("getSavedZoneById", { num(zoneId), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneById(SimEngine::ZoneList::Saved, zoneId, zone);
}

uint32_t SimClientApp::getRecentZoneCount()
{
    if (auto f = call("getRecentZoneCount"))
        return failed<uint32_t>(*f);
    return m_engine.zoneCount(SimEngine::ZoneList::Recent);
}

bool SimClientApp::getRecentZoneByIndex(uint32_t index, ChannelInfo *zone)
{
    if (auto f = call("getRecentZoneByIndex", { num(index), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneByIndex(SimEngine::ZoneList::Recent, index, zone);
}

bool SimClientApp::deleteRecentZone(uint32_t zoneId)
{
    if (auto f = call("deleteRecentZone", { num(zoneId) }))
        return failed<bool>(*f);
    return m_engine.deleteRecentZone(zoneId);
}

bool SimClientApp::getCurRoomInfo(CurRoomInfo *room)
{
    if (auto f = call("getCurRoomInfo", { pointer(room) }))
        return failed<bool>(*f);
    return m_engine.curRoomInfo(room);
}

bool SimClientApp::getGroupInfo(uint64_t groupId, GroupRecord *group)
{
    if (auto f = call("getGroupInfo", { num(groupId), pointer(group) }))
        return failed<bool>(*f);
    return m_engine.groupInfo(groupId, group);
}

bool SimClientApp::getGroupList(uint32_t count, GroupRecord *groups)
{
    if (auto f = call("getGroupList", { num(count), pointer(groups) }))
        return failed<bool>(*f);
    return m_engine.groupList(count, groups);
}

uint32_t SimClientApp::getGroupUserCount()
{
    if (auto f = call("getGroupUserCount"))
        return failed<uint32_t>(*f);
    return m_engine.groupUserCount();
}

bool SimClientApp::getGroupUserInfo(uint64_t userId, UserRoomInfo *user)
{
    if (auto f = call("getGroupUserInfo", { num(userId), pointer(user) }))
        return failed<bool>(*f);
    return m_engine.groupUserInfo(userId, user);
}

bool SimClientApp::getGroupUserList(uint32_t count, UserRoomInfo *users)
{
    if (auto f = call("getGroupUserList", { num(count), pointer(users) }))
        return failed<bool>(*f);
    return m_engine.groupUserList(count, users);
}

bool SimClientApp::getGroupMicInfo(GroupMicInfo *mic)
{
    if (auto f = call("getGroupMicInfo", { pointer(mic) }))
        return failed<bool>(*f);
    return m_engine.groupMicInfo(mic);
}

bool SimClientApp::getZoneInfo(uint32_t zoneId, ChannelInfo *zone)
{
    if (auto f = call("getZoneInfo", { num(zoneId), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneInfo(zoneId, zone);
}

void SimClientApp::refreshHall()
{
    if (call("refreshHall"))
        return;
    m_engine.refreshHall();
}

bool SimClientApp::getMyInfo(UserRecord *user)
{
    if (auto f = call("getMyInfo", { pointer(user) }))
        return failed<bool>(*f);
    return m_engine.getMyInfo(user);
}

int32_t SimClientApp::getLoginTime()
{
    if (auto f = call("getLoginTime"))
        return failed<int32_t>(*f);
    return m_engine.loginTime();
}

bool SimClientApp::findZone(uint32_t zoneId)
{
    if (auto f = call("findZone", { num(zoneId) }))
        return failed<bool>(*f);
    return m_engine.findZone(zoneId);
}

bool SimClientApp::enterZone(
    uint32_t serverId, uint32_t zoneId, uint64_t groupId, const char16_t *password, int32_t enterKind)
{
    if (auto f = call("enterZone",
            { num(serverId), num(zoneId), num(groupId), password ? secret() : pointer(nullptr), num(enterKind) }))
        return failed<bool>(*f);
    const QString given = wide(password);
    return m_engine.enterZone(serverId, zoneId, groupId, password ? &given : nullptr, enterKind);
}

bool SimClientApp::exitZone(uint32_t zoneId)
{
    if (auto f = call("exitZone", { num(zoneId) }))
        return failed<bool>(*f);
    return m_engine.exitZone(zoneId);
}

bool SimClientApp::queryCreateZone()
{
    if (auto f = call("queryCreateZone"))
        return failed<bool>(*f);
    return m_engine.queryCreateZone();
}

bool SimClientApp::saveZone(uint64_t userId, uint32_t zoneId)
{
    if (auto f = call("saveZone", { num(userId), num(zoneId) }))
        return failed<bool>(*f);
    return m_engine.saveZone(userId, zoneId, true);
}

bool SimClientApp::unsaveZone(uint64_t userId, uint32_t zoneId)
{
    if (auto f = call("unsaveZone", { num(userId), num(zoneId) }))
        return failed<bool>(*f);
    return m_engine.saveZone(userId, zoneId, false);
}

bool SimClientApp::deleteGroup(uint32_t zoneId, uint64_t groupId, int32_t reserved)
{
    if (auto f = call("deleteGroup", { num(zoneId), num(groupId), num(reserved) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setUserIdentity(
    uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity)
{
    if (auto f = call("setUserIdentity", { num(zoneId), num(scope), num(operatorId), num(targetId), num(identity) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setDefaultGroup(uint32_t zoneId, uint64_t groupId, uint64_t operatorId)
{
    if (auto f = call("setDefaultGroup", { num(zoneId), num(groupId), num(operatorId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::enterGroup(uint64_t groupId, const char *password, int32_t passwordLength)
{
    if (auto f = call("enterGroup", { num(groupId), password ? secret() : pointer(nullptr), num(passwordLength) }))
        return failed<bool>(*f);
    const bool given = password && passwordLength > 0;
    return m_engine.enterGroup(groupId, given ? QByteArray(password, passwordLength) : QByteArray(), given);
}

bool SimClientApp::sendChat(uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record)
{
    if (auto f = call("sendChat", { num(zoneId), num(target), pointer(record) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::joinMicQueue()
{
    if (auto f = call("joinMicQueue"))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::leaveMic()
{
    if (auto f = call("leaveMic"))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::chipIn()
{
    if (auto f = call("chipIn"))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::chipOut()
{
    if (auto f = call("chipOut"))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::forbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId)
{
    if (auto f = call("forbidMic", { num(zoneId), num(groupId), num(operatorId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::unforbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId)
{
    if (auto f = call("unforbidMic", { num(zoneId), num(groupId), num(operatorId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::operateMicQueue(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code)
{
    if (auto f = call("operateMicQueue", { num(zoneId), num(groupId), num(operatorId), num(targetId), num(code) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setMicMode(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t currentMode, uint32_t newMode)
{
    if (auto f = call("setMicMode", { num(zoneId), num(groupId), num(operatorId), num(currentMode), num(newMode) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
    uint32_t seconds, int32_t reasonLength, const char *reason)
{
    // A reason is at most 127 bytes of UTF-8; a longer length is not trusted.
    const int length = reason ? qBound(0, reasonLength, 127) : 0;
    if (auto f = call("punishUser",
            { num(zoneId), num(groupId), num(operatorId), num(targetId), num(kind), num(seconds), num(reasonLength),
                text8(reason, length) }))
        return failed<bool>(*f);
    return m_engine.punishUser(
        zoneId, groupId, operatorId, targetId, kind, seconds, length > 0 ? QByteArray(reason, length) : QByteArray());
}

bool SimClientApp::isTextIgnored(uint64_t userId)
{
    if (auto f = call("isTextIgnored", { num(userId) }))
        return failed<bool>(*f);
    return m_engine.isIgnored(userId, true);
}

void SimClientApp::ignoreText(uint64_t userId)
{
    if (call("ignoreText", { num(userId) }))
        return;
    m_engine.setIgnored(userId, true, true);
}

void SimClientApp::unignoreText(uint64_t userId)
{
    if (call("unignoreText", { num(userId) }))
        return;
    m_engine.setIgnored(userId, true, false);
}

bool SimClientApp::isSpeakIgnored(uint64_t userId)
{
    if (auto f = call("isSpeakIgnored", { num(userId) }))
        return failed<bool>(*f);
    return m_engine.isIgnored(userId, false);
}

void SimClientApp::ignoreSpeak(uint64_t userId)
{
    if (call("ignoreSpeak", { num(userId) }))
        return;
    m_engine.setIgnored(userId, false, true);
}

void SimClientApp::unignoreSpeak(uint64_t userId)
{
    if (call("unignoreSpeak", { num(userId) }))
        return;
    m_engine.setIgnored(userId, false, false);
}

bool SimClientApp::moveUsers(
    uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId, uint32_t kind)
{
    if (auto f
        = call("moveUsers", { num(zoneId), num(fromGroup), num(toGroup), num(operatorId), num(userId), num(kind) }))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::setDeviceOn(int32_t type, bool on)
{
    if (call("setDeviceOn", { num(type), num(on) }))
        return;
    m_engine.setDeviceOn(type, on);
}

void SimClientApp::setVolume(int32_t type, int32_t value)
{
    if (call("setVolume", { num(type), num(value) }))
        return;
    if (const char *key = volumeKey(type))
        m_engine.setOptionInteger(key, qBound(0, value, 100));
}

uint32_t SimClientApp::getDeviceLevel(int32_t type)
{
    if (auto f = call("getDeviceLevel", { num(type) }))
        return failed<uint32_t>(*f);
    return m_engine.deviceLevel(type);
}

int32_t SimClientApp::getVolume(int32_t type)
{
    if (auto f = call("getVolume", { num(type) }))
        return failed<int32_t>(*f);
    const char *key = volumeKey(type);
    return key ? qBound(0, m_engine.optionInteger(key, kDefaultVolume), 100) : 0;
}

void SimClientApp::setAccompany(IAccompany *accompany)
{
    // The simulated engine takes no music from the object, so it never calls it.
    call("setAccompany", { pointer(accompany) });
}

void SimClientApp::setPreviewWindow(uint64_t windowId)
{
    call("setPreviewWindow", { num(windowId) });
}

void SimClientApp::setVideoWindow(int32_t unused1, int32_t unused2, uint64_t windowId)
{
    call("setVideoWindow", { num(unused1), num(unused2), num(windowId) });
}

bool SimClientApp::getLiveStartText(char *buffer)
{
    if (auto f = call("getLiveStartText", { pointer(buffer) }))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::reportEvent(int32_t kind, int32_t value1, int32_t value2, int32_t value3)
{
    call("reportEvent", { num(kind), num(value1), num(value2), num(value3) });
}

void SimClientApp::applyHotkey(int32_t talkMode, int32_t keyCode)
{
    call("applyHotkey", { num(talkMode), num(keyCode) });
}

void SimClientApp::pushToTalkDown()
{
    call("pushToTalkDown");
}

void SimClientApp::pushToTalkUp()
{
    call("pushToTalkUp");
}

bool SimClientApp::reqUserInfoList(uint64_t userId)
{
    if (auto f = call("reqUserInfoList", { num(userId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::reqUserInfo(uint64_t userId)
{
    if (auto f = call("reqUserInfo", { num(userId) }))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::getDeviceIndexes(int32_t *micIndex, int32_t *speakerIndex, int32_t *videoIndex)
{
    if (call("getDeviceIndexes", { pointer(micIndex), pointer(speakerIndex), pointer(videoIndex) }))
        return;
    if (micIndex)
        *micIndex = m_engine.optionInteger(kMicIndex, 0);
    if (speakerIndex)
        *speakerIndex = m_engine.optionInteger(kSpeakerIndex, 0);
    if (videoIndex)
        *videoIndex = m_engine.optionInteger(kVideoIndex, 0);
}

void SimClientApp::dropZone(uint32_t zoneId)
{
    if (call("dropZone", { num(zoneId) }))
        return;
    m_engine.dropZone(zoneId);
}

const char *SimClientApp::getZoneInfoJson()
{
    if (call("getZoneInfoJson"))
        return nullptr;
    // The text stays the engine's until the next call.
    m_zoneInfoJson = m_engine.zoneInfoJson();
    return m_zoneInfoJson.constData();
}

bool SimClientApp::start()
{
    if (auto f = call("start"))
        return failed<bool>(*f);
    return m_engine.start();
}

bool SimClientApp::getAutoLogin()
{
    if (auto f = call("getAutoLogin"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kAutoLogin, false);
}

void SimClientApp::setAutoLogin(bool on)
{
    if (call("setAutoLogin", { num(on) }))
        return;
    m_engine.setOptionFlag(kAutoLogin, on);
}

bool SimClientApp::getSavePassword()
{
    if (auto f = call("getSavePassword"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kSavePassword, false);
}

void SimClientApp::setSavePassword(bool on)
{
    if (call("setSavePassword", { num(on) }))
        return;
    m_engine.setOptionFlag(kSavePassword, on);
}

int32_t SimClientApp::getSkin()
{
    if (auto f = call("getSkin"))
        return failed<int32_t>(*f);
    return m_engine.optionInteger(kSkin, 1);
}

void SimClientApp::setSkin(int32_t skin)
{
    if (call("setSkin", { num(skin) }))
        return;
    if (skin >= 1 && skin <= 4)
        m_engine.setOptionInteger(kSkin, skin);
}

bool SimClientApp::loadUserData(uint64_t userId)
{
    if (auto f = call("loadUserData", { num(userId) }))
        return failed<bool>(*f);
    return m_engine.loadUserData(userId);
}

bool SimClientApp::getExitRemembered()
{
    if (auto f = call("getExitRemembered"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kExitRemembered, false);
}

void SimClientApp::setExitRemembered(bool on)
{
    if (call("setExitRemembered", { num(on) }))
        return;
    m_engine.setOptionFlag(kExitRemembered, on);
}

uint8_t SimClientApp::getExitOption()
{
    if (auto f = call("getExitOption"))
        return failed<uint8_t>(*f);
    return uint8_t(m_engine.optionInteger(kExitOption, 0));
}

void SimClientApp::setExitOption(uint8_t option)
{
    if (call("setExitOption", { num(option) }))
        return;
    m_engine.setOptionInteger(kExitOption, option);
}

uint64_t SimClientApp::getGateSession()
{
    if (auto f = call("getGateSession"))
        return failed<uint64_t>(*f);
    return m_engine.gateSession();
}

void SimClientApp::ackSysPop(uint32_t id, uint32_t type)
{
    call("ackSysPop", { num(id), num(type) });
}

int32_t SimClientApp::getHotkeyNameLen()
{
    if (auto f = call("getHotkeyNameLen"))
        return failed<int32_t>(*f);
    return int32_t(m_engine.optionText(kHotkeyName).toUtf8().size());
}

bool SimClientApp::getHotkey(int32_t *mode, int32_t *code, char *name)
{
    if (auto f = call("getHotkey", { pointer(mode), pointer(code), pointer(name) }))
        return failed<bool>(*f);
    if (mode)
        *mode = m_engine.optionInteger(kHotkeyMode, 0);
    if (code)
        *code = m_engine.optionInteger(kHotkeyCode, kDefaultHotkeyCode);
    if (name) {
        // The caller's buffer holds getHotkeyNameLen() + 1 bytes.
        const QByteArray text = m_engine.optionText(kHotkeyName).toUtf8();
        std::memcpy(name, text.constData(), size_t(text.size()) + 1);
    }
    return true;
}

void SimClientApp::saveHotkey(int32_t mode, int32_t code, const char *name)
{
    if (call("saveHotkey", { num(mode), num(code), text8(name) }))
        return;
    m_engine.setOptionInteger(kHotkeyMode, mode);
    m_engine.setOptionInteger(kHotkeyCode, code);
    m_engine.setOptionText(kHotkeyName, name ? QString::fromUtf8(name, int(strnlen(name, 255))) : QString());
}

uint8_t SimClientApp::getMusicPlayerId()
{
    if (auto f = call("getMusicPlayerId"))
        return failed<uint8_t>(*f);
    return uint8_t(m_engine.optionInteger(kMusicPlayer, 0));
}

void SimClientApp::saveMusicPlayerId(uint8_t playerId)
{
    if (call("saveMusicPlayerId", { num(playerId) }))
        return;
    m_engine.setOptionInteger(kMusicPlayer, playerId);
}

bool SimClientApp::getTipShownFlag()
{
    if (auto f = call("getTipShownFlag"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kTipShown, false);
}

void SimClientApp::setTipShownFlag(bool shown)
{
    if (call("setTipShownFlag", { num(shown) }))
        return;
    m_engine.setOptionFlag(kTipShown, shown);
}

bool SimClientApp::sendBoardMessage(std::u16string text, uint64_t target, int32_t count, const char *identities)
{
    if (auto f = call("sendBoardMessage",
            { quoted(QString::fromStdU16String(text)), num(target), num(count), pointer(identities) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::reqWebAutoLogin(int32_t kind, std::u16string address)
{
    if (auto f = call("reqWebAutoLogin", { num(kind), quoted(QString::fromStdU16String(address)) }))
        return failed<bool>(*f);
    return false;
}

uint8_t SimClientApp::sendGift(uint64_t receiverId, uint64_t giftId, uint64_t count)
{
    if (auto f = call("sendGift", { num(receiverId), num(giftId), num(count) }))
        return failed<uint8_t>(*f);
    return 0;
}

uint64_t SimClientApp::getGiftCount(uint64_t giftId)
{
    if (auto f = call("getGiftCount", { num(giftId) }))
        return failed<uint64_t>(*f);
    return m_engine.giftCount(giftId);
}

uint64_t SimClientApp::getGiftWaitTime(uint64_t giftId)
{
    if (auto f = call("getGiftWaitTime", { num(giftId) }))
        return failed<uint64_t>(*f);
    return m_engine.giftWaitTime(giftId);
}

bool SimClientApp::reqUserImage(uint64_t userId, std::string extension, int32_t pictureId)
{
    if (auto f = call("reqUserImage", { num(userId), quoted(QString::fromStdString(extension)), num(pictureId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::reqSysInfo(uint64_t userId)
{
    if (auto f = call("reqSysInfo", { num(userId) }))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::setMusicVolume(int32_t value)
{
    if (call("setMusicVolume", { num(value) }))
        return;
    m_engine.setOptionInteger(kMusicVolume, qBound(0, value, 100));
}

void SimClientApp::setMusicSource(int32_t source)
{
    call("setMusicSource", { num(source) });
}

uint16_t SimClientApp::getMusicVolume()
{
    if (auto f = call("getMusicVolume"))
        return failed<uint16_t>(*f);
    return uint16_t(qBound(0, m_engine.optionInteger(kMusicVolume, kDefaultMusicVolume), 100));
}

bool SimClientApp::reqNoticeInfo(uint32_t zoneId, uint64_t groupId, uint32_t flag)
{
    if (auto f = call("reqNoticeInfo", { num(zoneId), num(groupId), num(flag) }))
        return failed<bool>(*f);
    return m_engine.noticeInfo(zoneId, groupId, flag);
}

bool SimClientApp::saveNoticeInfo(uint32_t zoneId, uint64_t groupId, uint64_t parentGroupId, std::string text)
{
    if (auto f = call(
            "saveNoticeInfo", { num(zoneId), num(groupId), num(parentGroupId), quoted(QString::fromStdString(text)) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::getUserLevel(uint64_t userId, MicCardRecord *card)
{
    if (auto f = call("getUserLevel", { num(userId), pointer(card) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::getUserAwards(uint64_t userId, std::vector<UserAward> *awards)
{
    if (auto f = call("getUserAwards", { num(userId), pointer(awards) }))
        return failed<bool>(*f);
    return false;
}

uint32_t SimClientApp::getFileCrc(const char16_t *path)
{
    if (auto f = call("getFileCrc", { text16(path) }))
        return failed<uint32_t>(*f);
    return 0;
}

bool SimClientApp::decodeRoomBroadcast(std::string raw, UserRoomInfo *sender, std::u16string *text)
{
    if (auto f = call("decodeRoomBroadcast", { num(raw.size()), pointer(sender), pointer(text) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::reqAnchorRoomInfo(const char16_t *anchorIds)
{
    if (auto f = call("reqAnchorRoomInfo", { text16(anchorIds) }))
        return failed<bool>(*f);
    return m_engine.reqAnchorRoomInfo(wide(anchorIds));
}

bool SimClientApp::reqAnchorUserNum(const char16_t *anchorIds)
{
    if (auto f = call("reqAnchorUserNum", { text16(anchorIds) }))
        return failed<bool>(*f);
    return m_engine.reqAnchorUserNum(wide(anchorIds));
}

bool SimClientApp::getNeverShowFlag(int32_t which)
{
    if (auto f = call("getNeverShowFlag", { num(which) }))
        return failed<bool>(*f);
    return m_engine.optionFlag(QByteArray("neverShow" + QByteArray::number(which)).constData(), false);
}

void SimClientApp::setNeverShowFlag(int32_t which, bool on)
{
    if (call("setNeverShowFlag", { num(which), num(on) }))
        return;
    m_engine.setOptionFlag(QByteArray("neverShow" + QByteArray::number(which)).constData(), on);
}

void SimClientApp::appendOpertCode(uint64_t userId, int32_t type, int32_t code)
{
    call("appendOpertCode", { num(userId), num(type), num(code) });
}

void SimClientApp::putLiveChatText(uint64_t senderId, uint32_t reserved, const char *text, int32_t length)
{
    call("putLiveChatText", { num(senderId), num(reserved), text8(text, qMax(0, length)), num(length) });
}

bool SimClientApp::createGroup(const char16_t *name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId,
    int32_t groupType, const char *password, int32_t reserved)
{
    if (auto f = call("createGroup",
            { text16(name), num(zoneId), num(firstGroupId), num(secondGroupId), num(groupType),
                password && *password ? secret() : text8(password), num(reserved) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::createZone(
    const char16_t *name, int32_t reserved, const char16_t *text1, const char16_t *text2, uint32_t offeredZoneId)
{
    if (auto f = call("createZone", { text16(name), num(reserved), text16(text1), text16(text2), num(offeredZoneId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setZoneInfo(uint32_t zoneId, uint32_t mask, int32_t reserved, const char16_t *name,
    const char16_t *cardFormat, uint32_t roomMode, const char16_t *welcome)
{
    if (auto f = call("setZoneInfo",
            { num(zoneId), num(mask), num(reserved), text16(name), text16(cardFormat), num(roomMode),
                text16(welcome) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setGroupProperty(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId, const void *value, int32_t length)
{
    if (auto f = call("setGroupProperty",
            { num(zoneId), num(groupId), num(operatorId), num(propertyId), pointer(value), num(length) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::setGroupSettings(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const GroupChatRules *rules)
{
    if (auto f = call("setGroupSettings", { num(zoneId), num(groupId), num(operatorId), pointer(rules) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::releaseMemberZone(uint32_t zoneId, uint32_t identity)
{
    if (auto f = call("releaseMemberZone", { num(zoneId), num(identity) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::getMemberZoneById(uint32_t zoneId, ChannelInfo *zone)
{
    if (auto f = call("getMemberZoneById", { num(zoneId), pointer(zone) }))
        return failed<bool>(*f);
    return m_engine.zoneInfo(zoneId, zone);
}

bool SimClientApp::setUserInfo(uint32_t mask, int32_t reserved, uint32_t sex, const char16_t *signature,
    const char16_t *birthDate, const char16_t *nickname, const char16_t *location)
{
    if (auto f = call("setUserInfo",
            { num(mask), num(reserved), num(sex), text16(signature), text16(birthDate), text16(nickname),
                text16(location) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::getAutoRun()
{
    if (auto f = call("getAutoRun"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kAutoRun, false);
}

void SimClientApp::setAutoRun(bool on)
{
    if (call("setAutoRun", { num(on) }))
        return;
    m_engine.setOptionFlag(kAutoRun, on);
}

bool SimClientApp::getChatFont(ChatFontRecord *font, int32_t *colorIndex)
{
    if (auto f = call("getChatFont", { pointer(font), pointer(colorIndex) }))
        return failed<bool>(*f);
    const QByteArray stored = QByteArray::fromBase64(m_engine.optionText(kChatFont).toLatin1());
    if (font) {
        if (stored.size() == int(sizeof(ChatFontRecord)))
            std::memcpy(font, stored.constData(), sizeof(ChatFontRecord));
        else
            std::memset(font, 0, sizeof(ChatFontRecord));
    }
    if (colorIndex)
        *colorIndex = qBound(0, m_engine.optionInteger(kChatColour, 0), 8);
    return true;
}

void SimClientApp::setChatFont(ChatFontRecord font, int32_t colorIndex)
{
    if (call("setChatFont", { text16(font.faceName, -1), num(font.height), num(colorIndex) }))
        return;
    m_engine.setOptionText(
        kChatFont, QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(&font), sizeof font).toBase64()));
    m_engine.setOptionInteger(kChatColour, colorIndex);
}

std::vector<std::string> *SimClientApp::getCaptureDeviceList()
{
    if (call("getCaptureDeviceList"))
        return nullptr;
    return new std::vector<std::string>(std::begin(kMicrophones), std::end(kMicrophones));
}

std::vector<std::string> *SimClientApp::getPlaybackDeviceList()
{
    if (call("getPlaybackDeviceList"))
        return nullptr;
    return new std::vector<std::string>(std::begin(kSpeakers), std::end(kSpeakers));
}

void SimClientApp::releaseAudioDeviceList(std::vector<std::string> *list)
{
    call("releaseAudioDeviceList", { pointer(list) });
    delete list;
}

std::vector<VideoDeviceRecord *> *SimClientApp::getVideoDeviceList()
{
    if (call("getVideoDeviceList"))
        return nullptr;
    auto *list = new std::vector<VideoDeviceRecord *>;
    uint32_t id = 0;
    for (const char *name : kCameras) {
        auto *device = new VideoDeviceRecord {};
        device->id = id++;
        std::strncpy(device->name, name, sizeof device->name - 1);
        list->push_back(device);
    }
    return list;
}

void SimClientApp::releaseVideoDeviceList(std::vector<VideoDeviceRecord *> *list)
{
    call("releaseVideoDeviceList", { pointer(list) });
    if (!list)
        return;
    for (VideoDeviceRecord *device : *list)
        delete device;
    delete list;
}

void SimClientApp::selectVideoDevice(int32_t index)
{
    if (call("selectVideoDevice", { num(index) }))
        return;
    if (index >= 0 && index < int32_t(std::size(kCameras)))
        m_engine.setOptionInteger(kVideoIndex, index);
}

void SimClientApp::setMicDevice(int32_t index, const char *name)
{
    if (call("setMicDevice", { num(index), text8(name) }))
        return;
    m_engine.setOptionInteger(kMicIndex, index);
    m_engine.setOptionText(kMicName, name ? QString::fromUtf8(name, int(strnlen(name, kMaxDeviceName))) : QString());
}

void SimClientApp::setSpeakerDevice(int32_t index, const char *name)
{
    if (call("setSpeakerDevice", { num(index), text8(name) }))
        return;
    m_engine.setOptionInteger(kSpeakerIndex, index);
    m_engine.setOptionText(
        kSpeakerName, name ? QString::fromUtf8(name, int(strnlen(name, kMaxDeviceName))) : QString());
}

AudioVideoSetting *SimClientApp::getAVSettings(bool *ok)
{
    if (call("getAVSettings", { pointer(ok) })) {
        if (ok)
            *ok = false;
        return nullptr;
    }
    auto *settings = new AudioVideoSetting;
    settings->micoVolume = qBound(0, m_engine.optionInteger(kMicVolume, kDefaultVolume), 100);
    settings->speakVolume = qBound(0, m_engine.optionInteger(kSpeakerVolume, kDefaultVolume), 100);
    const QString mic = m_engine.optionText(kMicName);
    const QString speaker = m_engine.optionText(kSpeakerName);
    const QString video = m_engine.optionText(kVideoName);
    settings->micName = (mic.isEmpty() ? QString::fromLatin1(kMicrophones[0]) : mic).toStdString();
    settings->speakerName = (speaker.isEmpty() ? QString::fromLatin1(kSpeakers[0]) : speaker).toStdString();
    settings->videoName = (video.isEmpty() ? QString::fromLatin1(kCameras[0]) : video).toStdString();
    if (ok)
        *ok = true;
    return settings;
}

void SimClientApp::releaseAVSettings(AudioVideoSetting *settings)
{
    call("releaseAVSettings", { pointer(settings) });
    delete settings;
}

void SimClientApp::setAVSettings(const AudioVideoSetting *settings)
{
    if (call("setAVSettings", { pointer(settings) }) || !settings)
        return;
    m_engine.setOptionInteger(kMicVolume, qBound(0, settings->micoVolume, 100));
    m_engine.setOptionInteger(kSpeakerVolume, qBound(0, settings->speakVolume, 100));
    m_engine.setOptionText(kMicName, QString::fromStdString(settings->micName));
    m_engine.setOptionText(kSpeakerName, QString::fromStdString(settings->speakerName));
    m_engine.setOptionText(kVideoName, QString::fromStdString(settings->videoName));
}

bool SimClientApp::startVideoCapture(int32_t device, int32_t rate, uint64_t windowId)
{
    if (auto f = call("startVideoCapture", { num(device), num(rate), num(windowId) }))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::stopVideoCapture()
{
    call("stopVideoCapture");
}

void SimClientApp::setVideoHwnd(uint64_t windowId)
{
    call("setVideoHwnd", { num(windowId) });
}

uint8_t *SimClientApp::getVideoSnapshot(int32_t *length)
{
    call("getVideoSnapshot", { pointer(length) });
    if (length)
        *length = 0;
    return nullptr;
}

void SimClientApp::releaseVideoSnapshot(uint8_t *data)
{
    // The simulated engine hands out no snapshot, so there is nothing to free.
    call("releaseVideoSnapshot", { pointer(data) });
}

bool SimClientApp::uploadVideoSnapshot(uint32_t zoneId, uint64_t groupId, uint64_t userId, std::u16string path)
{
    if (auto f = call(
            "uploadVideoSnapshot", { num(zoneId), num(groupId), num(userId), quoted(QString::fromStdU16String(path)) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::startGamePlay()
{
    if (auto f = call("startGamePlay"))
        return failed<bool>(*f);
    return false;
}

void SimClientApp::stopGamePlay()
{
    call("stopGamePlay");
}

int32_t SimClientApp::getVideoPort()
{
    if (auto f = call("getVideoPort"))
        return failed<int32_t>(*f);
    return 0;
}

uint32_t SimClientApp::getNetworkDelay()
{
    if (auto f = call("getNetworkDelay"))
        return failed<uint32_t>(*f);
    return 0;
}

bool SimClientApp::getObsTipFlag()
{
    if (auto f = call("getObsTipFlag"))
        return failed<bool>(*f);
    return m_engine.optionFlag(kObsTip, false);
}

void SimClientApp::setObsTipFlag(bool on)
{
    if (call("setObsTipFlag", { num(on) }))
        return;
    m_engine.setOptionFlag(kObsTip, on);
}

void SimClientApp::startRateTest()
{
    call("startRateTest");
}

void SimClientApp::stopRateTest()
{
    call("stopRateTest");
}

void SimClientApp::startAudioTest(int32_t micIndex, int32_t speakerIndex)
{
    call("startAudioTest", { num(micIndex), num(speakerIndex) });
}

void SimClientApp::stopAudioTest()
{
    call("stopAudioTest");
}

uint16_t SimClientApp::getTestMicLevel()
{
    if (auto f = call("getTestMicLevel"))
        return failed<uint16_t>(*f);
    return 0;
}

bool SimClientApp::sendReport(uint64_t userId, uint32_t pictureIndex, int32_t type, uint32_t zoneId, uint64_t groupId,
    std::string description, const char16_t *path)
{
    if (auto f = call("sendReport",
            { num(userId), num(pictureIndex), num(type), num(zoneId), num(groupId),
                quoted(QString::fromStdString(description)), text16(path) }))
        return failed<bool>(*f);
    return false;
}

int32_t SimClientApp::uploadMicCardImage(int32_t pictureId, const char16_t *path)
{
    if (auto f = call("uploadMicCardImage", { num(pictureId), text16(path) }))
        return failed<int32_t>(*f);
    return -1;
}

bool SimClientApp::deleteMicCardImage(int32_t pictureId)
{
    if (auto f = call("deleteMicCardImage", { num(pictureId) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::uploadUserImage(const char16_t *path)
{
    if (auto f = call("uploadUserImage", { text16(path) }))
        return failed<bool>(*f);
    return false;
}

bool SimClientApp::uploadRoomImage(uint32_t zoneId, const char16_t *path)
{
    if (auto f = call("uploadRoomImage", { num(zoneId), text16(path) }))
        return failed<bool>(*f);
    return false;
}

} // namespace zelsim
