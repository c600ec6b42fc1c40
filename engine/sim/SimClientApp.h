/*
 * Declares the client-facing object of the simulated engine as a thin layer over the SimEngine it
 * is given. A call comes in through a ZelAudioClientApp override and is logged by the engine,
 * which may hand back a failure value a test has planned. Direct results go back as return values
 * or through the caller's pointers, while later answers reach the client as notices from the
 * engine's worker, through the registered IEventFilter. Operations that are refused come from one
 * macro table, so their signatures and logged arguments are written once. Session, world and
 * settings live in the engine, not here.
 */
#pragma once

#include "engine/include/ZelAudioClientApp.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace zelsim {

// The operations the simulated engine does not carry out: each logs its call and is refused (false, 0 or
// null; a void one just returns). One line each: result type, name, parameters and the logged arguments.
// clang-format off
#define ZELSIM_REFUSED_OPERATIONS(X) \
    X(void, setPreviewWindow, (uint64_t windowId), ({ num(windowId) })) \
    X(void, reportEvent, (int32_t kind, int32_t value1, int32_t value2, int32_t value3), ({ num(kind), num(value1), num(value2), num(value3) })) \
    X(void, applyHotkey, (int32_t talkMode, int32_t keyCode), ({ num(talkMode), num(keyCode) })) \
    X(void, pushToTalkDown, (), ({})) \
    X(void, pushToTalkUp, (), ({})) \
    X(void, ackSysPop, (uint32_t id, uint32_t type), ({ num(id), num(type) })) \
    X(void, appendOpertCode, (uint64_t userId, int32_t type, int32_t code), ({ num(userId), num(type), num(code) })) \
    X(void, putLiveChatText, (uint64_t senderId, uint32_t reserved, const char *text, int32_t length), ({ num(senderId), num(reserved), text8(text, qMax(0, length)), num(length) })) \
    X(bool, releaseMemberZone, (uint32_t zoneId, uint32_t identity), ({ num(zoneId), num(identity) })) \
    X(bool, setUserInfo, (uint32_t mask, int32_t reserved, uint32_t sex, const char16_t *signature, const char16_t *birthDate, const char16_t *nickname, const char16_t *location), ({ num(mask), num(reserved), num(sex), text16(signature), text16(birthDate), text16(nickname), text16(location) })) \
    X(void, stopVideoCapture, (), ({})) \
    X(void, setVideoHwnd, (uint64_t windowId), ({ num(windowId) })) \
    X(void, startAudioTest, (int32_t micIndex, int32_t speakerIndex), ({ num(micIndex), num(speakerIndex) })) \
    X(void, stopAudioTest, (), ({})) \
    X(uint16_t, getTestMicLevel, (), ({})) \
    X(bool, sendReport, (uint64_t userId, uint32_t pictureIndex, int32_t type, uint32_t zoneId, uint64_t groupId, std::string description, const char16_t *path), ({ num(userId), num(pictureIndex), num(type), num(zoneId), num(groupId), quoted(QString::fromStdString(description)), text16(path) })) \
    X(bool, deleteMicCardImage, (int32_t pictureId), ({ num(pictureId) })) \
    X(bool, uploadUserImage, (const char16_t *path), ({ text16(path) })) \
    X(bool, uploadRoomImage, (uint32_t zoneId, const char16_t *path), ({ num(zoneId), text16(path) }))
// clang-format on

class SimEngine;

// The client engine object of the simulated engine: one place per operation, each logging its call and
// handing the work to the engine.
class SimClientApp final : public ZelAudioClientApp
{
public:
    // The engine is kept by reference, so it has to outlive this object. SimEngine::instance()
    // meets that for ordinary use, being a static that lasts until the process ends.
    explicit SimClientApp(SimEngine &engine);
    // What the engine holds on behalf of the client object is let go in SimEngine::detach. It
    // drops the queued answers first and then clears the filter under the sink mutex, so a
    // callback already running finishes before the filter may be freed. The worker itself stops
    // only when the other owner has detached too.
    ~SimClientApp();

    // In any operation the call has to be logged before an answer is queued. SimEngine::enter also
    // sets the calling thread's slow-answer delay, which SimEngine::answer then reads; in the
    // reverse order a notice would get the delay of the operation entered before.
    bool startUpdate(const char16_t *platformVersion, int32_t internalAddress, int32_t origin) override;
    bool runUpdate(const char16_t *version, const char16_t *commandLine) override;
    // The log callback treats its text as a printf format. SimEngine::logTo therefore cuts a line
    // to 1000 characters and then doubles the percent signs: "50%" is passed as "50%%" and printed
    // as "50%".
    bool initApp(int32_t hostLength, const char *host, const char16_t *logFolder, EngineLogCallback log,
        uint32_t platformVersion, StartParam *startParam, int32_t reserved, uint8_t flashOk) override;
    void uninitApp() override;
    // The engine keeps a plain pointer and calls it with its sink mutex held, so the filter must
    // stay alive until it is replaced or the engine is detached. That mutex is recursive, which
    // lets a callback change the filter on its own thread without deadlock.
    void setEventFilter(IEventFilter *filter) override;
    void setServerAddress(ServerAddressBlock addresses) override;
    bool reqChannelList() override;
    // The world is read on a thread of its own, so a sign-in may come before it is there. The
    // engine then keeps the sign-in and installWorld runs it later, which means its notices can
    // start well after the usual answer delay.
    int32_t login(int32_t kind, int32_t accountLength, const char16_t *account, int32_t passwordLength,
        const char *passwordUtf8, int32_t reserved1, int32_t reserved2) override;
    bool stopLogin() override;
    bool ssoLogin(const SsoLoginRecord *record, int32_t reserved1, int32_t reserved2) override;
    // A planned failure is converted to the result type: after failNextCall("getPublicZoneCount",
    // -1) the client sees 4294967295 here. The bare name is stored as
    // "ZelAudioClientApp::getPublicZoneCount", and the entry is erased when it is used, so one
    // call fails and the next works again.
    uint32_t getPublicZoneCount() override;
    bool getPublicZoneByIndex(uint32_t index, ChannelInfo *zone) override;
    uint32_t getMyZoneCount() override;
    bool getMyZoneByIndex(uint32_t index, ChannelInfo *zone) override;
    bool getMyZoneById(uint32_t zoneId, ChannelInfo *zone) override;
    uint32_t getSavedZoneCount() override;
    bool getSavedZoneByIndex(uint32_t index, ChannelInfo *zone) override;
    bool getSavedZoneById(uint32_t zoneId, ChannelInfo *zone) override;
    uint32_t getRecentZoneCount() override;
    bool getRecentZoneByIndex(uint32_t index, ChannelInfo *zone) override;
    bool deleteRecentZone(uint32_t zoneId) override;
    bool getCurRoomInfo(CurRoomInfo *room) override;
    bool getGroupInfo(uint64_t groupId, GroupRecord *group) override;
    bool getGroupList(uint32_t count, GroupRecord *groups) override;
    uint32_t getGroupUserCount() override;
    bool getGroupUserInfo(uint64_t userId, UserRoomInfo *user) override;
    // The caller owns the array, and count is the only bound passed with it. The engine may have
    // written a big group's list ahead, at the due time of the notice before
    // C_CUR_GROUP_USER_NOTIFY: with a 50 ms delay and that notice second in its answer, writing is
    // due at 50 ms and the notice at 100 ms.
    bool getGroupUserList(uint32_t count, UserRoomInfo *users) override;
    bool getGroupMicInfo(GroupMicInfo *mic) override;
    bool getZoneInfo(uint32_t zoneId, ChannelInfo *zone) override;
    void refreshHall() override;
    bool getMyInfo(UserRecord *user) override;
    int32_t getLoginTime() override;
    bool findZone(uint32_t zoneId) override;
    // Answers queued with SimEngine::roomGuard remember the login and room epochs of that moment.
    // If either has changed by delivery they are dropped silently, so a late answer for a room
    // already left does not reach the client.
    bool enterZone(
        uint32_t serverId, uint32_t zoneId, uint64_t groupId, const char16_t *password, int32_t enterKind) override;
    bool exitZone(uint32_t zoneId) override;
    bool queryCreateZone() override;
    bool saveZone(uint64_t userId, uint32_t zoneId) override;
    bool unsaveZone(uint64_t userId, uint32_t zoneId) override;
    bool enterGroup(uint64_t groupId, const char *password, int32_t passwordLength) override;
    bool punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
        uint32_t seconds, int32_t reasonLength, const char *reason) override;
    bool isTextIgnored(uint64_t userId) override;
    void ignoreText(uint64_t userId) override;
    void unignoreText(uint64_t userId) override;
    bool isSpeakIgnored(uint64_t userId) override;
    void ignoreSpeak(uint64_t userId) override;
    void unignoreSpeak(uint64_t userId) override;
    void setDeviceOn(int32_t type, bool on) override;
    void setVolume(int32_t type, int32_t value) override;
    uint32_t getDeviceLevel(int32_t type) override;
    int32_t getVolume(int32_t type) override;
    // The engine holds this as a plain pointer, so the object must outlive its registration.
    // Detaching clears it under the accompany mutex, waiting for a transfer in progress, and sets
    // the music source back to 0.
    void setAccompany(IAccompany *accompany) override;
    void getDeviceIndexes(int32_t *micIndex, int32_t *speakerIndex, int32_t *videoIndex) override;
    void dropZone(uint32_t zoneId) override;
    // The returned pointer leads into m_zoneInfoJson. The caller must not free it and should copy
    // the text if it is needed beyond the next call or the life of this object.
    const char *getZoneInfoJson() override;
    bool start() override;
    bool getAutoLogin() override;
    void setAutoLogin(bool on) override;
    bool getSavePassword() override;
    void setSavePassword(bool on) override;
    int32_t getSkin() override;
    void setSkin(int32_t skin) override;
    bool loadUserData(uint64_t userId) override;
    bool getExitRemembered() override;
    void setExitRemembered(bool on) override;
    uint8_t getExitOption() override;
    void setExitOption(uint8_t option) override;
    uint64_t getGateSession() override;
    // To be asked before getHotkey, which takes its name buffer without a size and so cannot check
    // that the name fits.
    int32_t getHotkeyNameLen() override;
    bool getHotkey(int32_t *mode, int32_t *code, char *name) override;
    void saveHotkey(int32_t mode, int32_t code, const char *name) override;
    uint8_t getMusicPlayerId() override;
    void saveMusicPlayerId(uint8_t playerId) override;
    bool getTipShownFlag() override;
    void setTipShownFlag(bool shown) override;
    uint64_t getGiftCount(uint64_t giftId) override;
    uint64_t getGiftWaitTime(uint64_t giftId) override;
    void setMusicVolume(int32_t value) override;
    // The window of the live video; while it is not 0 the user's live group sends its frames.
    void setVideoWindow(int32_t unused1, int32_t unused2, uint64_t windowId) override;
    void setMusicSource(int32_t source) override;
    void startRateTest() override;
    void stopRateTest() override;
    uint16_t getMusicVolume() override;
    bool reqNoticeInfo(uint32_t zoneId, uint64_t groupId, uint32_t flag) override;
    bool operateMicQueue(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code) override;
    bool reqSysInfo(uint64_t userId) override;
    bool getUserLevel(uint64_t userId, MicCardRecord *card) override;
    // Fills a vector the caller owns, so client and library must agree on the std::vector layout
    // and share one heap.
    bool getUserAwards(uint64_t userId, std::vector<UserAward> *awards) override;
    uint32_t getFileCrc(const char16_t *path) override;
    bool saveNoticeInfo(uint32_t zoneId, uint64_t groupId, uint64_t parentGroupId, std::string text) override;
    bool reqAnchorRoomInfo(const char16_t *anchorIds) override;
    bool reqAnchorUserNum(const char16_t *anchorIds) override;
    bool getNeverShowFlag(int32_t which) override;
    void setNeverShowFlag(int32_t which, bool on) override;

    bool getMemberZoneById(uint32_t zoneId, ChannelInfo *zone) override;
    bool getAutoRun() override;
    void setAutoRun(bool on) override;
    bool getChatFont(ChatFontRecord *font, int32_t *colorIndex) override;
    void setChatFont(ChatFontRecord font, int32_t colorIndex) override;
    std::vector<std::string> *getCaptureDeviceList() override;
    std::vector<std::string> *getPlaybackDeviceList() override;
    // Takes a list from either getCaptureDeviceList or getPlaybackDeviceList, as both return the
    // same type.
    void releaseAudioDeviceList(std::vector<std::string> *list) override;
    std::vector<VideoDeviceRecord *> *getVideoDeviceList() override;
    // The list holds pointers, so deleting the vector alone would leak its records; this call is
    // the way to give both back.
    void releaseVideoDeviceList(std::vector<VideoDeviceRecord *> *list) override;
    void selectVideoDevice(int32_t index) override;
    void setMicDevice(int32_t index, const char *name) override;
    void setSpeakerDevice(int32_t index, const char *name) override;
    // The returned record goes back through releaseAVSettings. Passing it to setAVSettings does
    // not give it up, since that takes a const pointer.
    AudioVideoSetting *getAVSettings(bool *ok) override;
    void releaseAVSettings(AudioVideoSetting *settings) override;
    void setAVSettings(const AudioVideoSetting *settings) override;
    // The byte count comes back through length, and the bytes are returned with
    // releaseVideoSnapshot.
    uint8_t *getVideoSnapshot(int32_t *length) override;
    // No buffer size is passed, so the caller has to provide room for the whole text.
    bool getLiveStartText(char *buffer) override;
    bool startGamePlay() override;
    void stopGamePlay() override;
    int32_t getVideoPort() override;
    uint32_t getNetworkDelay() override;
    // Its counterpart stopVideoCapture is among the refused operations: it logs the call and ends
    // nothing.
    bool startVideoCapture(int32_t device, int32_t rate, uint64_t windowId) override;
    void releaseVideoSnapshot(uint8_t *data) override;
    bool uploadVideoSnapshot(uint32_t zoneId, uint64_t groupId, uint64_t userId, std::u16string path) override;
    bool getObsTipFlag() override;
    void setObsTipFlag(bool on) override;
    int32_t uploadMicCardImage(int32_t pictureId, const char16_t *path) override;
    bool setDefaultGroup(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) override;
    bool joinMicQueue() override;
    bool leaveMic() override;
    bool chipIn() override;
    bool chipOut() override;
    bool forbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) override;
    bool unforbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) override;
    bool reqUserInfo(uint64_t userId) override;
    bool reqUserImage(uint64_t userId, std::string extension, int32_t pictureId) override;
    // The result is a one-byte code, not a bool, so a planned failure value is narrowed to 8 bits:
    // 256 would arrive as 0.
    uint8_t sendGift(uint64_t receiverId, uint64_t giftId, uint64_t count) override;
    bool setUserIdentity(
        uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity) override;
    bool sendChat(uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record) override;
    bool setMicMode(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t currentMode, uint32_t newMode) override;
    bool sendBoardMessage(std::u16string text, uint64_t target, int32_t count, const char *identities) override;
    bool decodeRoomBroadcast(std::string raw, UserRoomInfo *sender, std::u16string *text) override;
    bool createGroup(const char16_t *name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId,
        int32_t groupType, const char *password, int32_t reserved) override;
    bool reqWebAutoLogin(int32_t kind, std::u16string address) override;
    bool createZone(const char16_t *name, int32_t reserved, const char16_t *text1, const char16_t *text2,
        uint32_t offeredZoneId) override;
    bool setZoneInfo(uint32_t zoneId, uint32_t mask, int32_t reserved, const char16_t *name,
        const char16_t *cardFormat, uint32_t roomMode, const char16_t *welcome) override;
    // The value has no type of its own: propertyId has to tell what the length bytes at value
    // mean, so the two must match.
    bool setGroupProperty(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId,
        const void *value, int32_t length) override;
    bool setGroupSettings(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const GroupChatRules *rules) override;
    bool deleteGroup(uint32_t zoneId, uint64_t groupId, int32_t reserved) override;
    bool moveUsers(uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId,
        uint32_t kind) override;
    bool reqUserInfoList(uint64_t userId) override;

// Turns a table row into a declaration: the uploadUserImage row becomes "bool
// uploadUserImage(const char16_t *path) override;". The args column is dropped here, so its
// helpers need not be known in this header. The parentheses around params and args keep their
// commas from splitting the macro's arguments, and override makes a row that no longer matches the
// base class fail to compile.
#define ZELSIM_DECLARE_REFUSED(R, name, params, args) R name params override;
    ZELSIM_REFUSED_OPERATIONS(ZELSIM_DECLARE_REFUSED)
#undef ZELSIM_DECLARE_REFUSED

private:
    // Logs the call; a value when the call is to fail with it.
    std::optional<int64_t> call(const char *operation, const QStringList &args = QStringList());

    // The engine has a single filter slot for the client object, so two SimClientApp objects on
    // one engine would share that filter and the session.
    SimEngine &m_engine;
    // A member rather than a local, because the buffer has to survive the return of the getter.
    QByteArray m_zoneInfoJson; // handed out by getZoneInfoJson
};

} // namespace zelsim
