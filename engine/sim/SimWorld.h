#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>

namespace zelsim {

// A person of the world: an account that can sign in (account and password set) or a simulated user.
struct SimUser
{
    uint64_t userId = 0;
    QString account;
    QString password;
    QString nickname;
    QString signature;
    QString location;
    QByteArray birthDate;
    QByteArray pictureExtension; // of the user's picture; empty: none
    uint32_t pictureId = 0;
    uint32_t age = 0;
    uint32_t sex = 1; // 1 male
    uint32_t experience = 0;
    uint32_t level = 0;
    uint64_t popularity = 0;
    uint64_t charm = 0;
    uint64_t flowers = 0;
    QList<uint32_t> savedZones;
    QList<uint32_t> recentZones;
    // The mic card: up to five picture numbers (slot 0 to 4; 0 an empty slot), the mic level and its
    // second value; and the awards, each an award id and its kind (1 badge, 2 background).
    QList<uint32_t> cardPictures;
    QList<uint32_t> deletedCardPictures; // pictures the user deleted in this session: their places show none
    uint64_t micLevel = 0;
    uint64_t micLevel2 = 0;
    QList<QPair<uint32_t, uint32_t>> awards;
    // What the user answers, in turn, to each private message of the signed-in user; empty: nothing.
    QStringList privateReplies;

    bool canSignIn() const { return !account.isEmpty(); }
};

// The video a live group (app mode 2) sends while the client names a video window; all 0: none.
struct SimVideo
{
    uint32_t fps = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    static constexpr uint32_t kMaxFps = 60;
    static constexpr uint32_t kMaxSide = 4096;
    bool isOn() const { return fps > 0 && width > 0 && height > 0; }
};

struct SimGroup
{
    uint64_t groupId = 0;
    uint64_t parentId = 0; // the zone id for a sub-group, 0 for the zone's own group
    QString name;
    QString password; // empty: none
    QString notice;
    uint32_t appMode = 1;
    uint32_t micTime = 300;
    uint8_t micMode = 3; // 1 free, 2 chain, 3 series
    uint32_t userLimit = 0;
    bool userLimitOn = false; // the limit counts only while switched on
    bool isDefault = false;
    bool membersOnly = false;
    QList<uint64_t> users; // who is in the group when the session starts
    QList<uint64_t> micQueue; // who waits for the microphone when the session starts, among the users
    QList<uint64_t> liveUsers; // who may go live in the group (app mode 2)
    SimVideo video;
    // The eleven chat rules, in the order of the group record (GroupChatRules); all 0: none.
    std::array<uint32_t, 11> chatRules {};
};

struct SimZone
{
    uint32_t zoneId = 0;
    // The server id the engine knows from the start; 0 makes the hall search the zone first.
    uint32_t serverId = 0;
    // The server id a search finds (the known one, or a fixed one when none is known).
    uint32_t realServerId = 0;
    QString name;
    QString description;
    QString welcome;
    QString entryText;
    QString cardFormat;
    QString password; // empty: none
    QString pictureExtension;
    uint32_t mode = 0;
    uint32_t members = 0;
    uint64_t experience = 0;
    uint64_t ownerId = 0;
    bool isPublic = true;
    // Refusals of the enter gate: accounts barred from the zone, barred by their network address, kicked
    // out for now; and the oldest client platform version that may enter (0: any).
    QList<uint64_t> blockedUsers;
    QList<uint64_t> addressBlockedUsers;
    QList<uint64_t> kickedUsers;
    uint32_t minPlatformVersion = 0;
    QHash<uint64_t, uint32_t> identities; // owner and managers; everybody else is a visitor (0)
    // How many users may hold an identity in the zone ("identityLimits": {"4": 2}); none: no limit.
    QHash<uint32_t, uint32_t> identityLimits;
    QList<uint64_t> textBarred; // users barred from typing in the zone from the start ("textBarred")
    QList<SimGroup> groups;

    const SimGroup *group(uint64_t groupId) const;
    const SimGroup *defaultGroup() const;
    uint32_t identityOf(uint64_t userId) const { return identities.value(userId, 0); }
};

struct SimGift
{
    uint64_t giftId = 0;
    QString name;
    uint64_t count = 0;
    uint64_t waitSeconds = 0;
};

// A system pop-up message the engine sends after the first channel list of a session.
struct SimSysPop
{
    uint32_t id = 0;
    uint32_t type = 0;
    QByteArray content; // UTF-8 text, or an address when the format's "text_format" is not 0
    QByteArray format; // JSON text; empty: the client's defaults
};

struct SimAnchor
{
    uint64_t userId = 0;
    uint32_t zoneId = 0;
    uint64_t groupId = 0;
    uint64_t followers = 0;
    uint32_t model = 0; // the anchor room's model; the group's app mode unless the world says otherwise
};

// The devices the engine reports: microphones (each with the level its audio test measures, 0 to 100),
// speakers and cameras (each with the frames a capture from it sends; all 0: none).
struct SimMicrophone
{
    QString name;
    uint16_t testLevel = 0;
};

struct SimCamera
{
    QString name;
    SimVideo video;
};

struct SimDevices
{
    QList<SimMicrophone> microphones { { QStringLiteral("Simulated microphone"), 40 } };
    QStringList speakers { QStringLiteral("Simulated speakers") };
    QList<SimCamera> cameras { { QStringLiteral("Simulated camera"), SimVideo() } };
};

// The answer of the online update check: the newest version ("0": the client is up to date) and whether the
// update is forced.
struct SimUpdate
{
    bool offered = false; // false: the engine refuses to check
    QByteArray version = QByteArrayLiteral("0");
    bool forced = false;
};

// One step of the chat script the engine plays in the user's group after every group entry: a chat line of a
// user of the world, a system tip, a room broadcast of a user, a private message of a user to the signed-in
// user, or the service's word that the account was signed in elsewhere (2000), which ends the login.
struct SimChatScriptStep
{
    enum Kind { Line, Tip, Broadcast, Private, SignOut, Leave };
    Kind kind = Line;
    uint64_t from = 0;
    QString text;
    uint64_t groupId = 0; // 0: every group
};

// Everything the simulated engine knows: read from data/simworld.json or given by a test. The JSON object:
//   "answerDelayMs", "livePaceMs": the answer delay and the live room's pace (0: still); "slowAnswers": [{"operation",
//       "delayMs"}]: how long the answers to each call of that operation take instead (a bare name is one of the
//       client engine's operations, "ZelAudioApp::..." one of the other object's), as a slow server takes with one
//       kind of request; "reportAnswerMs": the same for "sendReport";
//   "deviceLevel": the level the own microphone and the speakers report while someone speaks (without it, a
//       random one each time: a test that compares pictures gives one); "videoFrameNumbers": the camera's
//       and the live video's frames show their number, so that no two frames in a row look alike;
//   "networkDelayMs", "videoPort", "liveStartText": what the live-video operations answer;
//   "gate": {"hosts": [two texts], "ports": [two numbers]}: the gate addresses of the own user record;
//   "accounts": people who can sign in ("account", "password", "userId", "nickname", "sex", "age", "level",
//       "experience", "signature", "location", "birthDate", "popularity", "charm", "flowers",
//       "pictureExtension", "pictureId", "savedZones", "recentZones", "micCard" ({"pictures": [up to five
//       picture numbers], "level", "level2", "empty": [numbers of those with no picture yet]}), "awards" ([[award id,
//       kind]]));
//   "users": the simulated people, with the same fields except account, password and zone lists, and
//       "privateReplies" (texts the user answers private messages with, in turn, a "chatScriptPaceMs" later);
//       a user's picture is the application directory's "data/userimg/<user id>.<pictureExtension>";
//   "zones": "zoneId", "serverId" (0: found by a search, then "foundServerId"), "name", "description",
//       "welcome", "entryText", "cardFormat", "password", "pictureExtension", "mode", "members",
//       "experience", "owner", "public", "managers" ([{"userId", "identity"}]), the enter refusals
//       "blockedUsers", "addressBlockedUsers", "kickedUsers" (user ids) and "minPlatformVersion", and
//       "groups" ("groupId" (the zone's own group has the zone id), "parentId", "name", "password",
//       "notice", "appMode", "micMode", "micTime", "userLimit", "default", "membersOnly", "users", "micQueue", and
//       "video": {"fps", "width", "height"}, the frames of an app-mode-2 group; "liveUsers", who may go live there; an
//       anchor of the world's "anchors" in such a group goes live there at the world's pace);
//   "gifts" ("giftId", "name", "count", "waitSeconds"), "anchors" ("userId", "zoneId", "groupId",
//       "followers", "model"), "filteredWords" and the live room's "chatLines";
//   "chatScript": [{"kind": "line", "tip", "broadcast", "private", "signOut" (no text) or "leave" (no text: "from"
//       leaves the group at once, and the room is told a "chatScriptPaceMs" later, as over a slow network), "from": a
//       user id, "text", "group"}], played one step
//       a "chatScriptPaceMs" (default 500) after each group entry; a step with a "group" plays only in that group; a
//       group's "chatRules" is an array of its eleven chat rules in the group record's order;
//   "update": {"version", "forced"}: the engine answers an update check (without it, it refuses);
//   "devices": {"microphones": [{"name", "testLevel"}], "speakers": [names], "cameras": [{"name", "video":
//       {"fps", "width", "height"}}]}: the devices the engine lists (without it, one of each, no camera frames);
//   "sysPops": system pop-up messages sent after the first channel list of every session ("id", "type",
//       "content" and "format", an object or its JSON text);
//   "signedInElsewhere": the notice that the account was signed in elsewhere (2000, or 6001 of the second gate),
//       sent after the pop-ups of every session (without it, never).
// Ids and counts are whole numbers from 0 up, or their decimal texts; in a list of ids, 0 and an id that comes again
// are left out. A field of another kind, a number its field cannot hold, a person, zone or group without its id or
// with the id of another, and a world without "accounts" make the world unusable.
struct SimWorld
{
    int answerDelayMs = 100;
    // The answer delay of the operations that take longer, by operation name as the world gives it.
    QHash<QString, int> slowAnswers;
    int livePaceMs = 0; // 0: the rooms stay still
    int deviceLevel = -1; // -1: random
    bool videoFrameNumbers = false;
    int networkDelayMs = 40; // the live video's network delay, give or take a little
    int32_t videoPort = 9200;
    QByteArray liveStartText; // the text a started live broadcast hands the clipboard
    QByteArray gateHosts[2] = { QByteArrayLiteral("127.0.0.1"), QByteArrayLiteral("127.0.0.1") };
    uint16_t gatePorts[2] = { 9101, 9102 };
    QList<SimUser> users;
    QList<SimZone> zones;
    QList<SimGift> gifts;
    QList<SimAnchor> anchors;
    SimUpdate update;
    QStringList filteredWords;
    QStringList chatLines;
    QList<SimChatScriptStep> chatScript;
    int chatScriptPaceMs = 500;
    QList<SimSysPop> sysPops;
    uint32_t signedInElsewhere = 0;
    SimDevices devices;
    // Positions in `zones`, kept by parse, so that a zone is found by its id, and the public list by its
    // index, in constant time whatever the size of the world.
    QHash<uint32_t, int> zoneAt;
    QHash<uint64_t, int> userAt; // positions in `users`, by user id
    QList<int> publicZones;

    // The most a world file may hold: far beyond a world of a million users, short of what would exhaust memory.
    static constexpr qint64 kMaxFileBytes = qint64(512) * 1024 * 1024;

    // Parses a world; false with the reason when the text is not a usable world. The reason says where: the line
    // and column of a syntax error, or the place of the field at fault ("zones[1].groups[0].groupId", lists
    // counted from 0), and what is wrong there. Once `stop` is set the parse ends soon, wherever it is, with false
    // and kStopped as the reason.
    static bool parse(const QByteArray &json, SimWorld *world, QString *error, const std::atomic<bool> *stop = nullptr);
    // Reads and parses a world file, opened only when it is a regular file and read up to kMaxFileBytes; false with
    // the reason, which names the file.
    static bool read(const QString &path, SimWorld *world, QString *error, const std::atomic<bool> *stop = nullptr);
    static constexpr const char *kStopped = "the read was stopped";

    const SimUser *user(uint64_t userId) const;
    const SimUser *account(const QString &name) const;
    const SimZone *zone(uint32_t zoneId) const;
    // The zone, for a change. Named apart from the lookup so that no lookup copies the zones a copy of the world
    // still shares (the group list written ahead holds one).
    SimZone *zoneToChange(uint32_t zoneId);
    // The group of the zone, for a change; null when the zone has none of that id.
    SimGroup *group(uint32_t zoneId, uint64_t groupId);
    const SimZone *zoneOfGroup(uint64_t groupId) const;
    // The public zone at an index of the public list, in the world's order; null past its end.
    const SimZone *publicZone(uint32_t index) const;
};

} // namespace zelsim
