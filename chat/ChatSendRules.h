#pragma once

#include <QString>

#include <cstdint>

struct ChatMsgInfoEx;
struct GroupRecord;
struct UserRecord;
struct UserRoomInfo;

// The one road of a chat message from a page to the engine: the record built from the page's properties and
// body, then the room's chat rules in their order (ban, guest block, guest wait and length, send interval,
// flood guard, links). The room's chat panels and the stage send through it, each with its own send state;
// where the stage differs, its options say so.
class ChatSendRules
{
public:
    // What a sender keeps between its messages. Only a message handed to the engine moves lastSendTick and
    // clears firstMsgPending; a refused or dropped one changes nothing.
    struct State
    {
        uint32_t lastSendTick = 0;
        uint32_t enterTick = 0;
        // The next message skips the interval rules.
        bool firstMsgPending = false;
    };

    // Where a sender parts from the room chat panel.
    struct Options
    {
        // The body is the properties' own string "content", kept as given; the body argument is not read.
        bool bodyInProperties = false;
        // "fontcolor" picks a palette colour; without it the record's colour stays 0 (black).
        bool paletteColour = true;
        // The link handling: plain quotes in a msgtype-1 body, msgtype from the jump-link test, and the link
        // limit of the group.
        bool linkRules = true;
        // Zone, group and rules are those of the engine's current room instead of the sender's own.
        bool currentRoom = false;
    };

    // The room chat panel's road, and the stage's.
    static Options panelOptions() { return Options(); }
    static Options stageOptions() { return Options { true, false, false, true }; }

    enum class Outcome { Sent, Refused, Dropped };

    // Builds, checks and sends one message for the zone and group (ignored with currentRoom). A refusal's
    // text goes to *refusal for the sender to show as one information tip.
    static Outcome send(const QString &propery, const QString &content, const Options &options, uint32_t zoneId,
        uint64_t groupId, State &state, QString *refusal);

    // My user record, my record in the group and the group's record; zeroed where a read fails.
    static void readMine(uint64_t groupId, UserRecord *me, UserRoomInfo *mine, GroupRecord *group);

    // Fills a zeroed record from the page's properties (percent-encoded JSON) and body, the signed-in user as
    // its sender; false when the properties are not a JSON object. The send time is the caller's.
    static bool buildRecord(const QString &propery, const QString &content, const Options &options,
        ChatMsgInfoEx *record);
};
