#pragma once

#include "engine/include/AudioVideoSetting.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/ChatFontRecord.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/EngineLogCallback.h"
#include "engine/include/GroupChatRules.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/MicCardRecord.h"
#include "engine/include/ServerAddressBlock.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/include/StartParam.h"
#include "engine/include/UserAward.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/VideoDeviceRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class IAccompany;
class IEventFilter;
// The chat message record (a fixed part of 1196 bytes, then its extra bytes); the engine reads it as bytes.
struct ChatMsgInfoEx;

// The client engine: account, hall, rooms, voice, video and the options it keeps for the user.
// Every operation is called on the GUI thread; answers come as notices through the IEventFilter.
// Records are caller-owned, zero-filled buffers that the engine fills; lists returned by pointer stay the
// engine's and go back through their release operation. The order of the operations is the interface's.
class ZelAudioClientApp
{
public:
    // Starts the online update check of the given platform version; true when the check runs.
    virtual bool startUpdate(const char16_t *platformVersion, int32_t internalAddress, int32_t origin) = 0;
    // Runs the installer of the given version with the client's command line; true when it started.
    virtual bool runUpdate(const char16_t *version, const char16_t *commandLine) = 0;
    // Initialises the engine: login host, log folder, log callback, version, start-up block, Flash state.
    virtual bool initApp(int32_t hostLength, const char *host, const char16_t *logFolder, EngineLogCallback log,
        uint32_t platformVersion, StartParam *startParam, int32_t reserved, uint8_t flashOk)
        = 0;
    // Stops the engine's work; no notice follows.
    virtual void uninitApp() = 0;
    // Sets the callback that receives every notice and video frame (null stops the reports).
    virtual void setEventFilter(IEventFilter *filter) = 0;
    // Hands the engine the installation's server addresses.
    virtual void setServerAddress(ServerAddressBlock addresses) = 0;
    // Asks for the channel list after the gate login; notice 1006 follows.
    virtual bool reqChannelList() = 0;
    // Starts the account login; 0x10000001 to 0x10000004 when it cannot start, else notices 1000 and 1001.
    virtual int32_t login(int32_t kind, int32_t accountLength, const char16_t *account, int32_t passwordLength,
        const char *passwordUtf8, int32_t reserved1, int32_t reserved2)
        = 0;
    // Cancels a running login.
    virtual bool stopLogin() = 0;
    // Starts the single-sign-on login; true when it runs and notices 1005 and 1001 follow.
    virtual bool ssoLogin(const SsoLoginRecord *record, int32_t reserved1, int32_t reserved2) = 0;
    // Number of public zones of the hall.
    virtual uint32_t getPublicZoneCount() = 0;
    // Fills the public zone at the index.
    virtual bool getPublicZoneByIndex(uint32_t index, ChannelInfo *zone) = 0;
    // Number of the user's own zones.
    virtual uint32_t getMyZoneCount() = 0;
    // Fills the user's own zone at the index.
    virtual bool getMyZoneByIndex(uint32_t index, ChannelInfo *zone) = 0;
    // Fills the user's own zone of that id.
    virtual bool getMyZoneById(uint32_t zoneId, ChannelInfo *zone) = 0;
    // Number of zones the user saved.
    virtual uint32_t getSavedZoneCount() = 0;
    // Fills the saved zone at the index.
    virtual bool getSavedZoneByIndex(uint32_t index, ChannelInfo *zone) = 0;
    // Fills the saved zone of that id; false when the zone is not saved.
    virtual bool getSavedZoneById(uint32_t zoneId, ChannelInfo *zone) = 0;
    // Number of recently entered zones.
    virtual uint32_t getRecentZoneCount() = 0;
    // Fills the recently entered zone at the index.
    virtual bool getRecentZoneByIndex(uint32_t index, ChannelInfo *zone) = 0;
    // Removes a zone from the recent list.
    virtual bool deleteRecentZone(uint32_t zoneId) = 0;
    // Fills the current room; false outside a room.
    virtual bool getCurRoomInfo(CurRoomInfo *room) = 0;
    // Fills a group of the current zone.
    virtual bool getGroupInfo(uint64_t groupId, GroupRecord *group) = 0;
    // Fills count group records of the current zone (count from the current room's group count).
    virtual bool getGroupList(uint32_t count, GroupRecord *groups) = 0;
    // Number of users in the current group.
    virtual uint32_t getGroupUserCount() = 0;
    // Fills a user of the current group; false when the user is not in it.
    virtual bool getGroupUserInfo(uint64_t userId, UserRoomInfo *user) = 0;
    // Fills count user records of the current group.
    virtual bool getGroupUserList(uint32_t count, UserRoomInfo *users) = 0;
    // Fills the current group's microphone record.
    virtual bool getGroupMicInfo(GroupMicInfo *mic) = 0;
    // Fills any zone the engine knows; false for an unknown zone.
    virtual bool getZoneInfo(uint32_t zoneId, ChannelInfo *zone) = 0;
    // Asks for the hall's user numbers; notice 1020 follows.
    virtual void refreshHall() = 0;
    // Fills the own user record; false before login.
    virtual bool getMyInfo(UserRecord *user) = 0;
    // The login time of the session (seconds since 1970).
    virtual int32_t getLoginTime() = 0;
    // Searches a zone whose server id is unknown; notice 1009 follows.
    virtual bool findZone(uint32_t zoneId) = 0;
    // Enters a zone (group 0: its default group); notice 1002 follows, then 1004, 2005 and 2007.
    virtual bool enterZone(
        uint32_t serverId, uint32_t zoneId, uint64_t groupId, const char16_t *password, int32_t enterKind)
        = 0;
    // Leaves the zone.
    virtual bool exitZone(uint32_t zoneId) = 0;
    // Asks whether the user may create a room; notice 1021 follows.
    virtual bool queryCreateZone() = 0;
    // Saves a zone into the user's list; notice 1008 follows.
    virtual bool saveZone(uint64_t userId, uint32_t zoneId) = 0;
    // Removes a zone from the user's list; notice 1012 follows.
    virtual bool unsaveZone(uint64_t userId, uint32_t zoneId) = 0;
    // Deletes a group of the zone; notice 109 answers.
    virtual bool deleteGroup(uint32_t zoneId, uint64_t groupId, int32_t reserved) = 0;
    // Changes a user's identity in the zone (scope = zone id) or in a group; notice 112 answers.
    virtual bool setUserIdentity(
        uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity)
        = 0;
    // Makes a group the zone's default group; notice 114 answers.
    virtual bool setDefaultGroup(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) = 0;
    // Moves the user into another group of the zone (password UTF-8, may be null); 101 answers.
    virtual bool enterGroup(uint64_t groupId, const char *password, int32_t passwordLength) = 0;
    // Sends a chat message to the group, or to a user for a private message.
    virtual bool sendChat(uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record) = 0;
    // Joins the microphone queue of the current group; 2009 answers, 102 on refusal.
    virtual bool joinMicQueue() = 0;
    // Leaves the microphone or the queue; 2009 answers.
    virtual bool leaveMic() = 0;
    // Takes the microphone in a free group; 104 answers.
    virtual bool chipIn() = 0;
    // Gives the microphone back in a free group; 105 answers.
    virtual bool chipOut() = 0;
    // Closes the microphone of a group; 2006 answers.
    virtual bool forbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) = 0;
    // Opens the microphone of a group again; 2006 answers.
    virtual bool unforbidMic(uint32_t zoneId, uint64_t groupId, uint64_t operatorId) = 0;
    // A manager's operation on the microphone queue (codes 1 to 7); 4006 reports it.
    virtual bool operateMicQueue(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code)
        = 0;
    // Changes the group's microphone mode; 2006 reports it, 4016 on refusal.
    virtual bool setMicMode(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t currentMode, uint32_t newMode)
        = 0;
    // Kicks, black-lists or bars a user (reason UTF-8, may be null); 4010 reports it, 4009 on refusal.
    virtual bool punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
        uint32_t seconds, int32_t reasonLength, const char *reason)
        = 0;
    // Whether the user's text chat is locally ignored.
    virtual bool isTextIgnored(uint64_t userId) = 0;
    // Ignores the user's text chat locally.
    virtual void ignoreText(uint64_t userId) = 0;
    // Stops ignoring the user's text chat.
    virtual void unignoreText(uint64_t userId) = 0;
    // Whether the user's voice is locally ignored.
    virtual bool isSpeakIgnored(uint64_t userId) = 0;
    // Ignores the user's voice locally.
    virtual void ignoreSpeak(uint64_t userId) = 0;
    // Stops ignoring the user's voice.
    virtual void unignoreSpeak(uint64_t userId) = 0;
    // Moves one user (kind 2) or every user (kind 1) of a group into another group; 4014 answers.
    virtual bool moveUsers(
        uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId, uint32_t kind)
        = 0;
    // Switches the speaker (0) or microphone (1) channel on or off.
    virtual void setDeviceOn(int32_t type, bool on) = 0;
    // Sets the speaker (0) or microphone (1) volume, 0 to 100.
    virtual void setVolume(int32_t type, int32_t value) = 0;
    // The current signal level of the speaker (0) or microphone (1), 0 to 100.
    virtual uint32_t getDeviceLevel(int32_t type) = 0;
    // The speaker (0) or microphone (1) volume, 0 to 100.
    virtual int32_t getVolume(int32_t type) = 0;
    // Gives the engine the accompaniment source while music plays; null takes it back.
    virtual void setAccompany(IAccompany *accompany) = 0;
    // The native window that shows the own camera preview.
    virtual void setPreviewWindow(uint64_t windowId) = 0;
    // The native window that shows the received video.
    virtual void setVideoWindow(int32_t unused1, int32_t unused2, uint64_t windowId) = 0;
    // Fills the text of the live-start notice (kLiveStartTextSize bytes, 8-bit text).
    virtual bool getLiveStartText(char *buffer) = 0;
    // Sends a usage report of the given kind.
    virtual void reportEvent(int32_t kind, int32_t value1, int32_t value2, int32_t value3) = 0;
    // Tells the engine the talk mode and the push-to-talk key.
    virtual void applyHotkey(int32_t talkMode, int32_t keyCode) = 0;
    // The push-to-talk key went down.
    virtual void pushToTalkDown() = 0;
    // The push-to-talk key went up.
    virtual void pushToTalkUp() = 0;
    // Asks for the zones another user belongs to; notice 1024 follows.
    virtual bool reqUserInfoList(uint64_t userId) = 0;
    // Asks for another user's record; notice 1025 follows.
    virtual bool reqUserInfo(uint64_t userId) = 0;
    // Fills the stored microphone, speaker and camera indexes.
    virtual void getDeviceIndexes(int32_t *micIndex, int32_t *speakerIndex, int32_t *videoIndex) = 0;
    // Forgets a zone (its server id was refused, or the user was removed from it).
    virtual void dropZone(uint32_t zoneId) = 0;
    // The zone information as 8-bit JSON text owned by the engine, or null.
    virtual const char *getZoneInfoJson() = 0;
    // Starts the engine after the callback and the addresses are set.
    virtual bool start() = 0;
    // The stored automatic-login option.
    virtual bool getAutoLogin() = 0;
    // Stores the automatic-login option.
    virtual void setAutoLogin(bool on) = 0;
    // The stored save-password option.
    virtual bool getSavePassword() = 0;
    // Stores the save-password option.
    virtual void setSavePassword(bool on) = 0;
    // The stored skin number (1 to 4).
    virtual int32_t getSkin() = 0;
    // Stores the skin number.
    virtual void setSkin(int32_t skin) = 0;
    // Loads the user's engine-side data after login.
    virtual bool loadUserData(uint64_t userId) = 0;
    // Whether the close-button choice is remembered.
    virtual bool getExitRemembered() = 0;
    // Stores whether the close-button choice is remembered.
    virtual void setExitRemembered(bool on) = 0;
    // The stored close-button choice.
    virtual uint8_t getExitOption() = 0;
    // Stores the close-button choice.
    virtual void setExitOption(uint8_t option) = 0;
    // The session value of the gate login, handed to the second engine object.
    virtual uint64_t getGateSession() = 0;
    // The system pop-up message of this id and type is on screen.
    virtual void ackSysPop(uint32_t id, uint32_t type) = 0;
    // Length in bytes of the stored push-to-talk key name.
    virtual int32_t getHotkeyNameLen() = 0;
    // Fills the stored talk mode, key code and key name (getHotkeyNameLen() + 1 bytes, UTF-8).
    virtual bool getHotkey(int32_t *mode, int32_t *code, char *name) = 0;
    // Stores the talk mode, key code and key name (UTF-8, zero-terminated).
    virtual void saveHotkey(int32_t mode, int32_t code, const char *name) = 0;
    // The stored music player choice.
    virtual uint8_t getMusicPlayerId() = 0;
    // Stores the music player choice.
    virtual void saveMusicPlayerId(uint8_t playerId) = 0;
    // Whether the sign-in tip was shown.
    virtual bool getTipShownFlag() = 0;
    // Stores whether the sign-in tip was shown.
    virtual void setTipShownFlag(bool shown) = 0;
    // Sends a room broadcast (target 0: the own room); 5001 answers.
    virtual bool sendBoardMessage(std::u16string text, uint64_t target, int32_t count, const char *identities) = 0;
    // Asks for a signed-in web address of the given kind; notice 1030 follows.
    virtual bool reqWebAutoLogin(int32_t kind, std::u16string address) = 0;
    // Gives gifts to a user; 1 when the request went out, 2201 answers.
    virtual uint8_t sendGift(uint64_t receiverId, uint64_t giftId, uint64_t count) = 0;
    // How many gifts of this kind the user has left.
    virtual uint64_t getGiftCount(uint64_t giftId) = 0;
    // Seconds until the next free gift of this kind.
    virtual uint64_t getGiftWaitTime(uint64_t giftId) = 0;
    // Fetches a user's picture file; 1026 reports it ready.
    virtual bool reqUserImage(uint64_t userId, std::string extension, int32_t pictureId) = 0;
    // Asks for a user's system information; 2206 answers.
    virtual bool reqSysInfo(uint64_t userId) = 0;
    // The music channel volume; 0 switches the music channel off.
    virtual void setMusicVolume(int32_t value) = 0;
    // The music source: 1 all sound of the computer, 0 the accompaniment object.
    virtual void setMusicSource(int32_t source) = 0;
    // The music channel volume.
    virtual uint16_t getMusicVolume() = 0;
    // Asks for the notice of a zone and group; 1033 answers.
    virtual bool reqNoticeInfo(uint32_t zoneId, uint64_t groupId, uint32_t flag) = 0;
    // Stores the notice of a zone and group (UTF-8); 1034 answers.
    virtual bool saveNoticeInfo(uint32_t zoneId, uint64_t groupId, uint64_t parentGroupId, std::string text) = 0;
    // Fills a user's mic card.
    virtual bool getUserLevel(uint64_t userId, MicCardRecord *card) = 0;
    // Fills a user's awards into the caller's list.
    virtual bool getUserAwards(uint64_t userId, std::vector<UserAward> *awards) = 0;
    // The checksum of a file, as mic cards hold it for their pictures.
    virtual uint32_t getFileCrc(const char16_t *path) = 0;
    // Decodes a room broadcast's raw bytes into its sender and its text.
    virtual bool decodeRoomBroadcast(std::string raw, UserRoomInfo *sender, std::u16string *text) = 0;
    // Asks for the rooms of the listed anchors; notice 1040 follows.
    virtual bool reqAnchorRoomInfo(const char16_t *anchorIds) = 0;
    // Asks for the user numbers of the listed anchors' rooms; notice 1041 follows.
    virtual bool reqAnchorUserNum(const char16_t *anchorIds) = 0;
    // Whether the user asked never to see the notice of this number again.
    virtual bool getNeverShowFlag(int32_t which) = 0;
    // Stores the never-show flag of this number.
    virtual void setNeverShowFlag(int32_t which, bool on) = 0;

    // Further operations of the room, chat, live-video and dialog windows.

    // Reports a play-state operation code of the live video.
    virtual void appendOpertCode(uint64_t userId, int32_t type, int32_t code) = 0;
    // Hands the live video the plain text of a chat message (UTF-8).
    virtual void putLiveChatText(uint64_t senderId, uint32_t reserved, const char *text, int32_t length) = 0;
    // Creates a sub-room (password UTF-8, empty for none); 110 reports it.
    virtual bool createGroup(const char16_t *name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId,
        int32_t groupType, const char *password, int32_t reserved)
        = 0;
    // Creates a room with the offered room id; 1007 answers.
    virtual bool createZone(
        const char16_t *name, int32_t reserved, const char16_t *text1, const char16_t *text2, uint32_t offeredZoneId)
        = 0;
    // Changes the room's name, card format, mode and welcome text (mask of the changed ones); 1019 answers.
    virtual bool setZoneInfo(uint32_t zoneId, uint32_t mask, int32_t reserved, const char16_t *name,
        const char16_t *cardFormat, uint32_t roomMode, const char16_t *welcome)
        = 0;
    // Changes one property of a group; 117 reports it.
    virtual bool setGroupProperty(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId, const void *value, int32_t length)
        = 0;
    // Changes a group's chat rules; 117 reports it.
    virtual bool setGroupSettings(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const GroupChatRules *rules)
        = 0;
    // Gives up the user's membership of a room; 1018 answers.
    virtual bool releaseMemberZone(uint32_t zoneId, uint32_t identity) = 0;
    // Fills a zone of another user's list (after notice 1024).
    virtual bool getMemberZoneById(uint32_t zoneId, ChannelInfo *zone) = 0;
    // Changes the own account's data (mask of the changed fields); 1016 answers.
    virtual bool setUserInfo(uint32_t mask, int32_t reserved, uint32_t sex, const char16_t *signature,
        const char16_t *birthDate, const char16_t *nickname, const char16_t *location)
        = 0;
    // The stored start-with-the-system option.
    virtual bool getAutoRun() = 0;
    // Stores the start-with-the-system option.
    virtual void setAutoRun(bool on) = 0;
    // Fills the stored chat font and colour index.
    virtual bool getChatFont(ChatFontRecord *font, int32_t *colorIndex) = 0;
    // Stores the chat font and colour index.
    virtual void setChatFont(ChatFontRecord font, int32_t colorIndex) = 0;
    // The microphones (UTF-8 names), or null; handed back with releaseAudioDeviceList.
    virtual std::vector<std::string> *getCaptureDeviceList() = 0;
    // The speakers (UTF-8 names), or null; handed back with releaseAudioDeviceList.
    virtual std::vector<std::string> *getPlaybackDeviceList() = 0;
    // Takes back a device list (null is allowed).
    virtual void releaseAudioDeviceList(std::vector<std::string> *list) = 0;
    // The cameras, or null; handed back with releaseVideoDeviceList.
    virtual std::vector<VideoDeviceRecord *> *getVideoDeviceList() = 0;
    // Takes back a camera list (null is allowed).
    virtual void releaseVideoDeviceList(std::vector<VideoDeviceRecord *> *list) = 0;
    // Selects the camera by index (255: none).
    virtual void selectVideoDevice(int32_t index) = 0;
    // Selects the microphone by index and name (UTF-8, at most 127 bytes).
    virtual void setMicDevice(int32_t index, const char *name) = 0;
    // Selects the speaker by index and name (UTF-8, at most 127 bytes).
    virtual void setSpeakerDevice(int32_t index, const char *name) = 0;
    // The stored audio and video settings (engine-owned, handed back with releaseAVSettings), or null.
    virtual AudioVideoSetting *getAVSettings(bool *ok) = 0;
    // Takes back a settings record (null is allowed).
    virtual void releaseAVSettings(AudioVideoSetting *settings) = 0;
    // Stores the audio and video settings.
    virtual void setAVSettings(const AudioVideoSetting *settings) = 0;
    // Starts the camera capture into the given window.
    virtual bool startVideoCapture(int32_t device, int32_t rate, uint64_t windowId) = 0;
    // Stops the camera capture.
    virtual void stopVideoCapture() = 0;
    // The native window of the video settings preview.
    virtual void setVideoHwnd(uint64_t windowId) = 0;
    // A snapshot of the received video (engine-owned bytes, handed back with releaseVideoSnapshot), or null.
    virtual uint8_t *getVideoSnapshot(int32_t *length) = 0;
    // Takes back a snapshot (null is allowed).
    virtual void releaseVideoSnapshot(uint8_t *data) = 0;
    // Uploads a picture of the live video; 1031 reports a failure.
    virtual bool uploadVideoSnapshot(uint32_t zoneId, uint64_t groupId, uint64_t userId, std::u16string path) = 0;
    // Starts publishing the own live video.
    virtual bool startGamePlay() = 0;
    // Stops publishing the own live video.
    virtual void stopGamePlay() = 0;
    // The local port of the live-video stream.
    virtual int32_t getVideoPort() = 0;
    // The network delay of the live video in milliseconds.
    virtual uint32_t getNetworkDelay() = 0;
    // Whether the streaming-software prompt is not to be shown again.
    virtual bool getObsTipFlag() = 0;
    // Stores whether the streaming-software prompt is not to be shown again.
    virtual void setObsTipFlag(bool on) = 0;
    // Starts the network speed test; 4024 reports it.
    virtual void startRateTest() = 0;
    // Stops the network speed test.
    virtual void stopRateTest() = 0;
    // Starts the microphone and speaker test on these devices.
    virtual void startAudioTest(int32_t micIndex, int32_t speakerIndex) = 0;
    // Stops the microphone and speaker test.
    virtual void stopAudioTest() = 0;
    // The microphone level of the running test.
    virtual uint16_t getTestMicLevel() = 0;
    // Reports a user (description UTF-8, picture file); 1039 answers.
    virtual bool sendReport(uint64_t userId, uint32_t pictureIndex, int32_t type, uint32_t zoneId, uint64_t groupId,
        std::string description, const char16_t *path)
        = 0;
    // Uploads a mic-card picture: 1 done, negative refused, else 1038 answers.
    virtual int32_t uploadMicCardImage(int32_t pictureId, const char16_t *path) = 0;
    // Deletes a mic-card picture; 1037 answers.
    virtual bool deleteMicCardImage(int32_t pictureId) = 0;
    // Uploads the own picture; 1022 answers.
    virtual bool uploadUserImage(const char16_t *path) = 0;
    // Uploads a room picture; 1023 answers.
    virtual bool uploadRoomImage(uint32_t zoneId, const char16_t *path) = 0;

protected:
    // The object is released through the library's release export only.
    ~ZelAudioClientApp() = default;
};

// The size of the buffer getLiveStartText fills.
constexpr int kLiveStartTextSize = 260;

// The library's exports; neither takes an argument.
extern "C" {
ZelAudioClientApp *GetZelAudioClientApp();
void ReleaseZelAudioClientApp();
}
using GetZelAudioClientAppFn = ZelAudioClientApp *(*)();
using ReleaseZelAudioClientAppFn = void (*)();
constexpr char kZelAudioClientAppLibrary[] = "ZelAudioClientApp";
constexpr char kGetZelAudioClientAppExport[] = "GetZelAudioClientApp";
constexpr char kReleaseZelAudioClientAppExport[] = "ReleaseZelAudioClientApp";
