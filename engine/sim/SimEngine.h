#pragma once

#include "engine/include/ChannelInfo.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/EngineLogCallback.h"
#include "engine/include/GateLoginRecord.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/MicCardRecord.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/include/UserAward.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/sim/SimCallLog.h"
#include "engine/sim/SimControl.h"
#include "engine/sim/SimNotice.h"
#include "engine/sim/SimSettings.h"
#include "engine/sim/SimWorker.h"
#include "engine/sim/SimWorld.h"
#include "platform/memory/MappedBlock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

class IAccompany;
class IEventFilter;

namespace zelsim {

// The application directory: the program's own, or, before the application object exists, the folder
// this library was loaded from (the build puts both in the same place).
QString applicationDirectory();

// The variable that names another folder for the pictures; tests point it at a folder of their own, so that no
// test writes into the build's application directory.
constexpr const char *kPictureFolderVariable = "HALVI_SIM_PICTURE_DIR";
// While the file this variable names exists, the engine holds the read of its world (for at most a minute), so
// that a test of the real client sees what comes before the world is there.
constexpr const char *kWorldHoldVariable = "HALVI_SIM_WORLD_HOLD";
// The same for the client's release of the engine, so that a test sees what happens while the client is ending.
constexpr const char *kReleaseHoldVariable = "HALVI_SIM_RELEASE_HOLD";
// While the file this variable names exists, the engine holds the steps of its chat script, so that a test of the
// real client has a step come when the client is ready for it, however busy the machine.
constexpr const char *kScriptHoldVariable = "HALVI_SIM_SCRIPT_HOLD";
// The folder the engine keeps users', rooms' and mic-card pictures in ("user/", "room/", "mic/"): the application
// directory's "img", where the client reads them, unless the variable above names another.
QString pictureFolder();

// The simulated engine behind the three engine objects: the world, the user's session and options, the
// worker thread that answers, the live room, the call log and the test control. One per process.
//
// Operations run on the caller's (GUI) thread: they check and change the session under one mutex and queue
// their answers, which the worker delivers after the answer delay, in order. The live room changes the
// session on the worker thread under the same mutex. No lock of the session is held while a notice is
// delivered, so a callback may call back into the engine.
//
// The world of data/simworld.json is read on a thread of its own from the moment the engine is made, so that a
// large world does not keep the client's first window waiting. A sign-in that starts before it is read waits
// for it and is answered then; the test control's loadWorld and waitIdle wait for it too.
class SimEngine : public ISimControl
{
public:
    static SimEngine &instance();

    // Engine objects: one of each kind at a time. Releasing one drops its pending answers and returns only
    // when no callback of it runs any more; the worker thread ends with the last object.
    void attach(Owner owner);
    void detach(Owner owner);
    void setEventFilter(Owner owner, IEventFilter *filter);

    // Logs a call ("Object::operation(args)"); a value when the call is to fail with it.
    std::optional<int64_t> enter(const char *object, const char *operation, const QStringList &args);

    // ISimControl
    bool loadWorld(const QString &pathOrJson, QString *error = nullptr) override;
    void injectNotice(uint32_t code, const QByteArray &block) override;
    void injectFrame(const QByteArray &frame, int32_t width, int32_t height) override;
    void failNextCall(const QString &operation, int64_t returnValue) override;
    void setAnswerDelay(int milliseconds) override;
    int answerDelay() const override;
    QStringList callLog() const override;
    void clearCallLog() override;
    bool waitIdle(int timeoutMs) override;
    void injectSysPop(uint32_t id, uint32_t type, const QByteArray &content, const QByteArray &format) override;
    QByteArray lastGateLoginRecord() const override;
    bool setSessionCookie(const QByteArray &cookie) override;
    int groupListsTakenAhead() const override { return m_listsTakenAhead.load(); }

    // Start-up and account (SimEngine_account.cpp).
    bool initApp(EngineLogCallback log, uint32_t platformVersion);
    void uninitApp();
    bool start();
    int32_t login(const QString &account, const QByteArray &password);
    bool stopLogin();
    bool ssoLogin(const SsoLoginRecord *record);
    bool reqChannelList();
    bool getMyInfo(UserRecord *record);
    int32_t loginTime();
    uint64_t gateSession();
    bool loadUserData(uint64_t userId);
    // The user's options; a change the options file cannot take is logged and not kept, so the getters show it.
    bool optionFlag(const char *key, bool fallback);
    void setOptionFlag(const char *key, bool value);
    int optionInteger(const char *key, int fallback);
    void setOptionInteger(const char *key, int value);
    QString optionText(const char *key);
    void setOptionText(const char *key, const QString &value);
    void setDeviceOn(int32_t type, bool on);
    uint32_t deviceLevel(int32_t type);
    uint64_t giftCount(uint64_t giftId);
    uint64_t giftWaitTime(uint64_t giftId);

    // The second engine object (SimEngine_account.cpp).
    void setGateLoginInfo(const GateLoginRecord *record, EngineLogCallback log);
    void uninitAudioApp();
    uint32_t gateLogin();
    uint32_t msgsrvLogin();
    bool orderButtonStatus();
    int32_t orderStatus(uint64_t anchorId, uint64_t *subscribed, uint64_t *count);
    int32_t subscribe(uint64_t anchorId, bool on);

    // The online update check: answered by 1028 when the world offers one, else refused.
    bool startUpdate();

    // Anchor rooms (SimEngine_anchors.cpp): the rooms and the rooms' user numbers of the anchors named in a
    // text of decimal ids separated by ",", answered by 1040 and 1041.
    bool reqAnchorRoomInfo(const QString &ids);
    bool reqAnchorUserNum(const QString &ids);

    // The hall (SimEngine_hall.cpp). Zone lists: 0 public, 1 own, 2 saved, 3 recent.
    enum class ZoneList { Public, Own, Saved, Recent };
    // How many rooms a user may own.
    static constexpr int kOwnZoneLimit = 3;
    uint32_t zoneCount(ZoneList list);
    bool zoneByIndex(ZoneList list, uint32_t index, ChannelInfo *record);
    bool zoneById(ZoneList list, uint32_t zoneId, ChannelInfo *record);
    bool zoneInfo(uint32_t zoneId, ChannelInfo *record);
    bool deleteRecentZone(uint32_t zoneId);
    bool saveZone(uint64_t userId, uint32_t zoneId, bool save);
    void refreshHall();
    bool queryCreateZone();
    bool findZone(uint32_t zoneId);
    bool enterZone(uint32_t serverId, uint32_t zoneId, uint64_t groupId, const QString *password, int32_t kind);
    bool exitZone(uint32_t zoneId);
    void dropZone(uint32_t zoneId);
    // The zones as UTF-8 JSON text: {"zones": [{"zoneid", "zonename", "members"}, ...]}.
    QByteArray zoneInfoJson();

    // The room (SimEngine_room.cpp).
    bool curRoomInfo(CurRoomInfo *record);
    bool groupInfo(uint64_t groupId, GroupRecord *record);
    bool groupList(uint32_t count, GroupRecord *records);
    uint32_t groupUserCount();
    bool groupUserInfo(uint64_t userId, UserRoomInfo *record);
    bool groupUserList(uint32_t count, UserRoomInfo *records);
    bool groupMicInfo(GroupMicInfo *record);
    // The microphone (SimEngine_mic.cpp): the queue (2009, or 102 when the mic is forbidden or free), control
    // of the mic (104 or 105 with the speak notice), forbidding and opening it (2006, refused in 4009), the
    // default group (114), gifts (2201) and other users' records (1025). Rights through rightResultLocked.
    bool joinMicQueue();
    bool leaveMic();
    bool chipMic(bool take);
    bool setMicOpen(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, bool open);
    bool setDefaultGroup(uint32_t zoneId, uint64_t groupId, uint64_t operatorId);
    uint8_t sendGift(uint64_t receiverId, uint64_t giftId, uint64_t count);
    bool reqUserInfo(uint64_t userId);
    bool enterGroup(uint64_t groupId, const QByteArray &password, bool passwordGiven);
    // Answers with the group's notice (1033) when the zone is the one the user is in and has the group.
    // The group's notice (SimEngine_notice.cpp): the last one saved, else the world's.
    bool noticeInfo(uint32_t zoneId, uint64_t groupId, uint32_t flag);
    // Saves a group's notice for group managers and above; others are refused.
    bool saveNotice(uint32_t zoneId, uint64_t groupId, const QString &text);
    // An accepted gift (SimEngine_notice.cpp): the room hears of it, and a flower comes back once the wait
    // is over. Called with m_mutex held; the notices go out after the answer.
    QList<SimNotice> acceptGift(uint64_t receiverId, uint64_t giftId, uint64_t count, uint64_t waitSeconds);
    bool punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
        uint32_t seconds, const QByteArray &reason);
    bool isIgnored(uint64_t userId, bool text);
    void setIgnored(uint64_t userId, bool text, bool ignored);
    // Masks the world's filtered words in a zero-terminated text of at most units units, in place.
    void filterText(char16_t *text, int units);

    // Rights and the mic card (SimEngine_rights.cpp).
    // A manager's operation on the queue of the current group, answered by the operation notice and the
    // queue, or refused.
    bool operateMicQueue(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code);
    // A user's system information, for the system identity only.
    bool reqSysInfo(uint64_t userId);
    // The user's mic card and awards from the world; false for a user the world does not know.
    bool userLevel(uint64_t userId, MicCardRecord *card);
    bool userAwards(uint64_t userId, std::vector<UserAward> *awards);
    // The CRC-32 of a file's bytes; 0 when it cannot be read.
    static uint32_t fileCrc(const QString &path);

    // Chat, broadcasts, identities, mic modes and new groups (SimEngine_chat.cpp).
    // To the user's group, or privately to a user of the room (the target): a private message is not handed
    // to the group; its receiver answers with his next private reply, if he has any.
    bool sendChat(uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record);
    // Copies the user's picture into the picture folder's "user/" and says it is ready (1026).
    bool reqUserImage(uint64_t userId);
    bool sendBoardMessage(const QString &text, uint64_t target, int32_t count, const QByteArray &identities);
    // A room broadcast in the engine's own encoding back into its sender and text; false when malformed.
    bool decodeRoomBroadcast(const QByteArray &raw, UserRoomInfo *sender, std::u16string *text);
    bool setUserIdentity(uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity);
    bool setMicMode(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t newMode);
    bool createGroup(const QString &name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId,
        int32_t groupType, const QString &password);
    // Room and group settings (SimEngine_settings.cpp): the room's information (1019), the web sign-in of the
    // management pages (1030), a group's properties and chat rules (117, refused in 4009) and new rooms (1007).
    bool setZoneInfo(uint32_t zoneId, uint32_t mask, const QString &name, const QString &cardFormat, uint32_t roomMode,
        const QString &welcome);
    bool reqWebAutoLogin(int32_t kind, const QString &address);
    bool setGroupProperty(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId, const QByteArray &value);
    bool setGroupSettings(
        uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const std::array<uint32_t, 11> &rules);
    bool createZone(const QString &name, uint32_t offeredZoneId);
    // Users of the room (SimEngine_users.cpp): deleting a group (109), moving one user or, as user 0, every
    // user of a group the operator may move (4014), another user's rooms.
    bool deleteGroup(uint32_t zoneId, uint64_t groupId);
    bool moveUsers(uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId);
    bool reqUserInfoList(uint64_t userId);
    // ISimControl: a world user comes into or leaves the own group; the own user is put out of the zone.
    bool simUserEnter(uint64_t userId) override;
    bool simUserLeave(uint64_t userId) override;
    bool simKickout(uint64_t kind) override;

    // The live video (SimEngine_video.cpp): the window the client names for it; 0 stops the frames.
    void setVideoWindow(uint64_t windowId);
    // The live stage (SimEngine_video.cpp): going live, the last frame as PNG and the stage's values.
    bool startGamePlay();
    void stopGamePlay();
    QByteArray videoSnapshot();
    bool isInGroup(uint32_t zoneId, uint64_t groupId);
    QByteArray liveStartText();
    int32_t videoPort();
    uint32_t networkDelay();

    // The account (SimEngine_profile.cpp): the own profile (1016), leaving a member room (1018), the user's and a
    // room's picture (1022, 1023), the mic-card pictures (1037, 1038) and reports (1039). A picture is taken only
    // from a regular PNG or JPEG file of at most kMaxImageBytes and kept in the picture folder.
    static constexpr qint64 kMaxImageBytes = 3 * 1024 * 1024;
    bool setUserInfo(uint32_t mask, uint32_t sex, const QString &signature, const QByteArray &birthDate,
        const QString &nickname, const QString &location);
    bool releaseMemberZone(uint32_t zoneId);
    bool uploadUserImage(const QString &path);
    bool uploadRoomImage(uint32_t zoneId, const QString &path);
    // 0 when the answer (1038) will come, -1 when refused at once.
    int32_t uploadMicCardImage(int32_t pictureId, const QString &path);
    bool deleteMicCardImage(int32_t pictureId);
    bool sendReport(uint64_t userId, uint32_t zoneId, const QString &path);
    // "png" or "jpg" for a file the engine takes as a picture, else empty.
    static QByteArray imageKind(const QString &path);

    // Devices (SimEngine_devices.cpp): the world's lists, the camera preview (frames of the camera while a
    // capture runs) and the audio test (the microphone's level while the test runs).
    SimDevices devices() const;
    bool startVideoCapture(int32_t device, uint64_t windowId);
    void stopVideoCapture();
    bool startAudioTest(int32_t micIndex, int32_t speakerIndex);
    void stopAudioTest();
    uint16_t testMicLevel();
    void setTestMicLevel(int level) override;

    // The network speed test (SimEngine_network.cpp): its result (4024) about a second after the start, unless
    // the test was stopped or started again meanwhile.
    void startRateTest();
    void stopRateTest();

    // The accompaniment (SimEngine_music.cpp): while the music source is 0 (the given object) and an object
    // is set, the worker takes a transfer from it every 100 ms. Setting another object or none returns only
    // after a transfer in progress, so the client may destroy what the old object used.
    void setMusicSource(int32_t source);
    void setAccompany(IAccompany *accompany);

private:
    SimEngine();
    ~SimEngine();

    // A group's mic as managers left it.
    struct MicState
    {
        bool open = true;
        uint32_t changeKind = 0;
    };

    struct Room
    {
        uint32_t zoneId = 0;
        uint64_t groupId = 0;
        QHash<uint64_t, QList<uint64_t>> groupUsers; // who is in each group of the zone, in arrival order
        QHash<uint64_t, uint64_t> memberGroup; // each user's group, kept with groupUsers by the two calls below
        QHash<uint64_t, uint32_t> rights; // 2 speech barred, 4 text chat barred
        QList<uint64_t> micQueue; // the first holds the microphone while speaking
        uint64_t speaker = 0;
        QHash<uint64_t, uint64_t> giftsReceived; // by receiver: flowers given in this room
        int speakTicks = 0;
        uint64_t turn = 0; // counts the turns on the microphone: a turn's end acts only on its own turn
        uint64_t holder = 0; // the user who took control of the mic
        uint64_t liveAnchor = 0; // who is live on the stage of the group, 0 nobody
        bool videoPaused = false; // the live video's data stopped until it starts again
        QHash<uint64_t, MicState> micStates; // by group

        // Puts the user into the group (out of the one he was in).
        void addMember(uint64_t userId, uint64_t groupId)
        {
            removeMember(userId);
            groupUsers[groupId].append(userId);
            memberGroup.insert(userId, groupId);
        }
        // Takes the user out of his group; the group he was in, 0 when none.
        uint64_t removeMember(uint64_t userId)
        {
            const auto it = memberGroup.find(userId);
            if (it == memberGroup.end())
                return 0;
            const uint64_t groupId = it.value();
            memberGroup.erase(it);
            groupUsers[groupId].removeOne(userId);
            return groupId;
        }
    };

    // Everything of the signed-in user that the session changes.
    struct Session
    {
        bool initialised = false;
        bool started = false;
        enum State { SignedOut, SigningIn, SignedIn } state = SignedOut;
        uint64_t userId = 0;
        int32_t loginTime = 0;
        uint64_t gateSession = 0;
        uint64_t cookieVersion = 0;
        QByteArray cookie;
        QList<uint32_t> saved;
        QList<uint32_t> recent;
        QHash<uint32_t, uint32_t> knownServers; // zone -> the server id the engine knows
        QSet<QPair<uint32_t, uint64_t>> blackList; // zone and user
        QSet<uint64_t> ignoredText;
        QSet<uint64_t> ignoredSpeak;
        bool speakerOn = true;
        bool micOn = true;
        Room room;
        // The second engine object.
        bool gateLoggedIn = false;
        bool msgsrvLoggedIn = false;
        uint64_t gateUserId = 0;
        QSet<uint64_t> following;
        bool sysPopsSent = false; // the world's pop-ups went out with the first channel list
        QHash<uint64_t, uint64_t> giftsLeft; // by gift, once one was sent
    };

    // Sign-in, its answers computed on the world now in place; the session mutex is held on entry and released.
    void answerLogin(std::unique_lock<std::mutex> &lock, const QString &account, const QByteArray &password);
    void answerSsoLogin(std::unique_lock<std::mutex> &lock, const QString &name, uint64_t claimedId);
    // While the default world is still being read, keeps the sign-in to go on once it is in place: true then.
    bool waitsForWorldLocked(std::function<void(std::unique_lock<std::mutex> &)> signIn);

    // Answers: each notice is delivered delay milliseconds after the previous one, as long as the guard
    // still holds when it is due (a cancelled login or a left room drops what is still pending). The delay is
    // the one given, else that of the operation the calling thread entered last when the world slows it, else the
    // answer delay. What the test control queues itself passes the answer delay.
    using Guard = std::function<bool(const SimNotice &)>;
    void answer(Owner owner, QList<SimNotice> notices, Guard guard = Guard(), int delayMs = -1);
    void deliver(Owner owner, SimNotice &notice);
    Guard loginGuard() const;
    Guard roomGuard() const;
    Guard settleGuard(uint64_t epoch, bool accepted);
    void engineLog(const QString &line);
    static void logTo(EngineLogCallback log, const QString &line);

    // Records (SimEngine_records.cpp); the session mutex is held.
    void fillUser(UserRecord *record, const SimUser &user) const;
    void fillZone(ChannelInfo *record, const SimZone &zone) const;
    void fillGroup(GroupRecord *record, const SimZone &zone, const SimGroup &group) const;
    void fillRoomUser(UserRoomInfo *record, uint64_t userId, uint64_t groupId) const;
    static void fillRoomUser(
        UserRoomInfo *record, const SimWorld &world, const Room &room, uint64_t userId, uint64_t groupId);
    // The current group's list written ahead, on the worker thread, as notice 2007 goes out: the client asks for
    // the list when the notice reaches it, and is then handed copies of these records instead of having each
    // written on its own thread. The list keeps the containers it was written from (sharing their data) and is
    // used only while the world and the room still share them, so any change since falls back to writing.
    struct GroupListAhead
    {
        SimWorld world;
        Room room;
        // Mapped on its own, as the engine's memory apart from the client's heap.
        MappedBlock block;
        UserRoomInfo *records() const { return static_cast<UserRoomInfo *>(block.data()); }
        size_t count = 0;
    };
    static constexpr int kListAheadUsers = 1000;
    void writeGroupListAhead();
    bool groupListAheadHolds() const;
    const SimUser *me() const;
    uint32_t membersLocked(const SimZone &zone) const;
    uint32_t identityIn(uint32_t zoneId, uint64_t userId) const;

    // Session changes; the session mutex is held.
    void resetSessionLocked();
    // The server ids the engine knows from the start, by zone.
    QHash<uint32_t, uint32_t> knownServersLocked() const;
    void beginSessionLocked(const SimUser &user);
    uint32_t zoneCountLocked(ZoneList list) const;
    void leaveRoomLocked();
    QList<uint32_t> zoneListLocked(ZoneList list) const;
    void startLiveRoomLocked();
    // The world's chat script, one step a pace, in the group just entered.
    void startChatScriptLocked();
    void chatScriptStep(uint64_t epoch, int index);
    void liveTick(uint64_t epoch);
    QList<SimNotice> liveStepLocked();
    // The anchor of a live group goes live, is given flowers, and now and then its video data stops and starts.
    QList<SimNotice> anchorStepLocked();
    // Takes a user out of the zone: the leave notice and, when the user spoke or waited, the mic changes.
    QList<SimNotice> removeUserLocked(uint64_t userId);
    // The next speaker of the queue starts, when nobody speaks; a timed turn ends with the group's mic time.
    QList<SimNotice> nextSpeakerLocked();
    // The speaker's turn ends: he leaves the microphone and the queue, and the next one starts.
    QList<SimNotice> endTurnLocked();
    // The mic time of the turn that began in that room ran out.
    void micTimeOver(uint64_t epoch, uint64_t turn);
    SimNotice micQueueNotice() const;
    // The current group's mic record, and the notice that it changed; the session mutex is held.
    bool groupMicInfoLocked(GroupMicInfo *record) const;
    QList<SimNotice> micModeNoticesLocked() const;
    SimNotice chatNotice(uint64_t userId, const QString &text) const;
    // A private message of the user to the signed-in user, in the current room; the session mutex is held.
    SimNotice privateNoticeLocked(uint64_t fromId, const QString &text) const;
    void privateReply(uint64_t epoch, uint64_t fromId);
    uint64_t groupOfLocked(uint64_t userId) const;

    // The one check of the room's rights; the session mutex is held. The operator must be the signed-in user,
    // rank as the right asks, and outrank a target other than himself. 0 or GATE_NO_PERMISSIONS.
    enum class Right {
        Zone, // above a group manager: groups, moves, black list, kicking out of the zone
        Group, // above a group manager, or a group manager in his current group: mic mode, forbid, bars, kick
        MicQueue, // above 3
        System, // the system identity (128)
    };
    int32_t rightResultLocked(Right right, uint64_t operatorId, uint64_t groupId, uint64_t targetId) const;
    // The same in a zone the user need not be in (the room settings from the hall).
    int32_t rightResultLocked(
        Right right, uint32_t zoneId, uint64_t operatorId, uint64_t groupId, uint64_t targetId) const;
    // The group's waiting queue as the world starts it, and its notice when anybody waits.
    QList<SimNotice> groupQueueNoticesLocked(const SimGroup &group);
    // A stage group's (app mode 6) sign-on cookie notice, which its web stage waits for after the entry.
    static QList<SimNotice> stageNotices(const SimGroup &group);

    // Anchors (SimEngine_anchors.cpp); the session mutex is held.
    SimNotice anchorIdsNoticeLocked() const;
    uint32_t anchorUserNumLocked(const SimAnchor &anchor) const;
    const SimAnchor *anchorLocked(uint64_t userId) const;

    // System pop-ups (SimEngine_popups.cpp): the notice of one message, and those the world sends with the
    // first channel list of a session; the session mutex is held for the latter.
    static SimNotice sysPopNotice(const SimSysPop &pop);
    QList<SimNotice> sysPopNoticesLocked() const;

    // The video of the user's group runs while the client names a window and the group has video; each
    // change of either starts a new run, which ends the old one.
    void startVideoLocked();
    void videoTick(uint64_t run, uint64_t index);
    void captureTick(uint64_t run, const SimVideo &video, uint64_t index);
    // The group's live stage as the own user sees it: app mode 2 with frames.
    const SimGroup *liveGroupLocked() const;
    // Hands one frame to the client engine's callback on the worker thread.
    void deliverFrame(const QByteArray &frame, int32_t width, int32_t height);

    // Starts a new run of transfers when the source and the object allow one; m_accompanyMutex is held.
    void startAccompanyLocked();
    void accompanyTick(uint64_t run, int32_t index);

    // Reads data/simworld.json; runs on m_worldLoader.
    void loadDefaultWorld();
    // Puts the world in place, or none with the fault when it could not be loaded. A world of the test control
    // starts the session over; the default world, which may come while the client waits at its login window,
    // keeps the session, gives it the world's server ids and lets a sign-in that waited for it go on.
    void installWorld(SimWorld world, const QString &fault, bool startOver);
    // Waits until the default world is in place and a sign-in that waited for it has its answers queued; false
    // after the time-out (a negative time-out waits as long as it takes).
    bool waitForWorld(int timeoutMs);
    void loadSettings();
    // Says in the engine's log which option the file could not take, and why.
    void optionNotStored(const char *key, const QString &why);

    mutable std::mutex m_mutex; // the world, the session and the options
    SimWorld m_world;
    QString m_worldFault; // m_mutex; why the last world could not be loaded, empty when it was
    bool m_worldReady = false; // m_mutex; the default world was read (or failed) and nothing waits for it
    std::condition_variable m_worldReadyChanged; // with m_mutex
    std::function<void()> m_signInAfterWorld; // m_mutex; the sign-in that waits for the default world
    std::thread m_worldLoader;
    // Set when the engine goes away: the hold and the read of the world end soon after, so the process can end.
    std::atomic<bool> m_stopWorldRead { false };
    SimSettings m_settings;
    bool m_settingsLoaded = false;
    Session m_session;
    std::unique_ptr<GroupListAhead> m_listAhead; // m_mutex; only for groups of kListAheadUsers and more
    std::atomic<int> m_listsTakenAhead { 0 };
    std::mt19937 m_random;
    uint32_t m_platformVersion = 0; // of the client, from initApp
    // Set by the client's thread, read by whichever thread logs (the world is read on a thread of its own).
    std::atomic<EngineLogCallback> m_appLog { nullptr };
    EngineLogCallback m_propLog = nullptr;
    QByteArray m_gateLoginRecord; // m_mutex
    QHash<uint64_t, int> m_replyTurn; // m_mutex: the next private reply of each user

    std::atomic<int> m_delayMs { 100 };
    std::atomic<uint64_t> m_loginEpoch { 0 };
    std::atomic<uint64_t> m_roomEpoch { 0 };
    std::atomic<uint64_t> m_videoRun { 0 };
    uint64_t m_videoWindow = 0; // m_mutex
    std::atomic<uint64_t> m_captureRun { 0 };
    int m_testMic = -1; // m_mutex; the microphone under test, -1: no test runs
    int m_testMicLevel = -1; // m_mutex; set by a test, -1: the world's
    QByteArray m_lastFrame; // m_mutex, with its size
    int32_t m_lastFrameWidth = 0;
    int32_t m_lastFrameHeight = 0;

    std::atomic<uint64_t> m_rateTestRun { 0 };

    std::mutex m_accompanyMutex; // held while a transfer runs
    IAccompany *m_accompany = nullptr; // m_accompanyMutex
    int32_t m_musicSource = 0; // m_accompanyMutex
    std::atomic<uint64_t> m_accompanyRun { 0 };

    std::recursive_mutex m_sinkMutex; // held while a callback runs, so a release can wait for it
    IEventFilter *m_sinks[2] = { nullptr, nullptr };
    bool m_attached[2] = { false, false };

    std::mutex m_failMutex;
    QHash<QString, int64_t> m_failures;
    // The world's slow operations by full name ("ZelAudioClientApp::setGroupProperty"); m_failMutex.
    QHash<QString, int> m_slowAnswers;
    SimCallLog m_callLog { kCallLogLimit };
    SimWorker m_worker;
};

} // namespace zelsim
