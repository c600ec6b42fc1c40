/*
 * Turns a page's chat properties and body into a fixed-layout record, judges it by the group's
 * rules and hands it to the engine. The sending path builds the record first, then reads the
 * sender and the group afresh for each message, so a changed rule applies to the next one. The
 * caller's send state supplies the ticks for the time checks and is updated only once every check
 * has passed. All record fields are read and written by byte offset.
 */
#include "chat/ChatSendRules.h"

#include "chat/chatLogic.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupChatRules.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/LinkText.h"
#include "framework/OwnUser.h"
#include "framework/Util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstring>

namespace {

// Two messages closer than this are one too many, whoever sends them.
constexpr uint32_t kFloodGuardMs = 500;
// Refusal texts formatted with a number are cut here.
constexpr int kRefusalUnits = 255;

// A non-null value as an unsigned 64-bit id: a number or a digit string; 0 otherwise.
uint64_t idValue(const QJsonValue &value)
{
    // JSON numbers are doubles, exact only up to 2^53, so a larger id keeps all its digits only as
    // a string. The range test comes before the cast because converting a negative number or one
    // from 2^64 up is undefined.
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d >= 0 && d < 18446744073709551616.0 ? uint64_t(d) : 0;
    }
    // Text that is not wholly a number, or one too large for 64 bits, gives 0.
    if (value.isString())
        return value.toString().toULongLong();
    return 0;
}

// A non-null value read as an integer; anything that is not a number reads 0.
int32_t intValue(const QJsonValue &value)
{
    // The step through 64 bits lets an unsigned 32-bit value keep its bit pattern: 4294967295
    // becomes -1, and a cast back to uint32_t restores it.
    if (value.isDouble())
        return int32_t(qint64(value.toDouble()));
    // Digit strings count as numbers too: "12" reads 12, "abc" reads 0.
    if (value.isString())
        return value.toString().toInt();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

// One 32-bit chat rule of the group; the offset counts from the start of the rules block, not of
// the record.
uint32_t rule(const GroupRecord &group, int offset)
{
    return NoticeReader(&group, int(sizeof group)).value<uint32_t>(GroupRecord::kChatRulesOffset + offset);
}

// My user record, then my record in the current group.
void readSender(ZelAudioClientApp *engine, UserRecord *me, UserRoomInfo *mine)
{
    *me = OwnUser::read(engine);
    // The room record is looked up by the id just read, so the user record has to be filled first.
    readRoomUser(engine, NoticeReader(me, int(sizeof *me)).value<uint64_t>(UserRecord::kUserIdOffset), mine);
}

} // namespace

void ChatSendRules::readMine(uint64_t groupId, UserRecord *me, UserRoomInfo *mine, GroupRecord *group)
{
    ZelAudioClientApp *engine = clientApp();
    readSender(engine, me, mine);
    readGroup(engine, groupId, group);
}

bool ChatSendRules::buildRecord(
    const QString &propery, const QString &content, const Options &options, ChatMsgInfoEx *record)
{
    // Properties that are absent or of the wrong type are skipped below, so their fields keep this
    // 0.
    std::memset(record, 0, sizeof *record);
    ByteWriter w(record, int(sizeof *record));
    // The properties are percent-encoded UTF-8 JSON; anything else sends nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(propery.toUtf8()));
    if (!doc.isObject())
        return false;
    const QJsonObject props = doc.object();
    // A JSON null counts as absent, so it leaves the field alone instead of passing through the
    // conversions.
    const auto present = [&props](const char *key) {
        const QJsonValue value = props.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    int32_t msgtype = 0;
    if (props.value(QLatin1String("sendusername")).isString())
        w.text16Field(ChatMsgInfoEx::kSendUserNameOffset, props.value(QLatin1String("sendusername")).toString(),
            ChatMsgInfoEx::kNameUnits);
    if (present("senduserid"))
        w.u64(ChatMsgInfoEx::kSendUserIdOffset, idValue(props.value(QLatin1String("senduserid"))));
    if (props.value(QLatin1String("recvusername")).isString())
        w.text16Field(ChatMsgInfoEx::kRecvUserNameOffset, props.value(QLatin1String("recvusername")).toString(),
            ChatMsgInfoEx::kNameUnits);
    if (present("recvuserid"))
        w.u64(ChatMsgInfoEx::kRecvUserIdOffset, idValue(props.value(QLatin1String("recvuserid"))));
    if (present("fontsize"))
        w.i32(ChatMsgInfoEx::kFontSizeOffset, intValue(props.value(QLatin1String("fontsize"))));
    if (props.value(QLatin1String("fontname")).isString())
        w.text16Field(ChatMsgInfoEx::kFontNameOffset, props.value(QLatin1String("fontname")).toString(),
            ChatMsgInfoEx::kFontNameUnits);
    if (options.paletteColour && present("fontcolor"))
        w.u32(ChatMsgInfoEx::kFontColorOffset,
            chatLogic::palette_color(uint32_t(intValue(props.value(QLatin1String("fontcolor"))))));
    if (present("fontstyle"))
        w.i32(ChatMsgInfoEx::kFontStyleOffset, intValue(props.value(QLatin1String("fontstyle"))));
    if (present("msgtype"))
        msgtype = intValue(props.value(QLatin1String("msgtype")));

    QString body = content;
    if (options.bodyInProperties) {
        const QJsonValue inner = props.value(QLatin1String("content"));
        body = inner.isString() ? inner.toString() : QString();
    }
    // With an empty body the msgtype given by the page stays as it is, even under the link rules.
    if (!body.isEmpty()) {
        if (options.linkRules) {
            // Turns \"jump\" into "jump". This has to look at the page's msgtype, which the next
            // step overwrites.
            if (msgtype == 1)
                body.replace(QLatin1String("\\\""), QLatin1String("\""));
            // The test runs on the body argument as it was passed in, not on the unescaped copy.
            msgtype = chatLogic::has_jump_link(content);
        }
        w.text16Field(ChatMsgInfoEx::kContentOffset, body, ChatMsgInfoEx::kContentUnits);
    }
    w.i32(ChatMsgInfoEx::kMsgTypeOffset, msgtype);

    // The sender is always the signed-in user, whatever the page said.
    const UserRecord me = OwnUser::read(clientApp());
    const NoticeReader mine(&me, int(sizeof me));
    // Written after the page's senduserid and sendusername, so these values replace them.
    w.u64(ChatMsgInfoEx::kSendUserIdOffset, mine.value<uint64_t>(UserRecord::kUserIdOffset));
    w.text16Field(ChatMsgInfoEx::kSendUserNameOffset,
        mine.text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits), ChatMsgInfoEx::kNameUnits);
    return true;
}

ChatSendRules::Outcome ChatSendRules::send(const QString &propery, const QString &content, const Options &options,
    uint32_t zoneId, uint64_t groupId, State &state, QString *refusal)
{
    // The refusal pointer may be null; the outcome is then the only answer.
    const auto refuse = [refusal](const QString &text) {
        if (refusal)
            *refusal = text;
        return Outcome::Refused;
    };
    ChatMsgInfoEx record;
    if (!buildRecord(propery, content, options, &record))
        return Outcome::Dropped;
    ByteWriter(&record, int(sizeof record)).u32(ChatMsgInfoEx::kSendTimeOffset, AppClock::tickCount());
    const NoticeReader fields(&record, int(sizeof record));
    // Read back from the record, so the emptiness and length checks judge the text that would
    // really be sent.
    const QString body = fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits);
    if (body.isEmpty())
        return Outcome::Dropped;

    ZelAudioClientApp *engine = clientApp();
    UserRecord me;
    UserRoomInfo mine;
    readSender(engine, &me, &mine);
    if (options.currentRoom) {
        // A failed read sends to zone 0 and group 0 under that group's rules.
        CurRoomInfo room;
        readCurRoom(engine, &room);
        const NoticeReader current(&room, int(sizeof room));
        zoneId = current.value<uint32_t>(CurRoomInfo::kZoneIdOffset);
        groupId = current.value<uint64_t>(CurRoomInfo::kGroupIdOffset);
    }
    GroupRecord group;
    readGroup(engine, groupId, &group);
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    const uint32_t identity = NoticeReader(&mine, int(sizeof mine)).value<uint32_t>(UserRoomInfo::kIdentityOffset);
    // One tick serves all time checks and becomes the new lastSendTick, so they agree on the
    // moment of sending.
    const uint32_t now = AppClock::tickCount();

    // The limit names the highest identity still blocked: with 1, identities 0 and 1 are covered
    // and 2 is not.
    const bool linkMessage = options.linkRules && rule(group, GroupChatRules::kBlockGuestLinkOffset) != 0
        && rule(group, GroupChatRules::kBlockLinkIdentityOffset) >= identity;

    if (chatLogic::user_has_flag(myId, UserRoomInfo::kRightTextBarred))
        return refuse(GetString(QStringLiteral("IDS_BEEN_FORBID_TEXT")));
    // A covered value of 1 stops identities 0 and 1, a value of 0 stops identity 0 alone, and any
    // other value stops nobody here.
    if (rule(group, GroupChatRules::kBlockGuestChatOffset) != 0 && identity <= 1) {
        const uint32_t covered = rule(group, GroupChatRules::kBlockChatIdentityOffset);
        if (covered == 1)
            return refuse(GetString(QStringLiteral("IDS_LIMIT_GUESTANDVIP_TEXT")));
        if (identity == 0 && covered == 0)
            return refuse(GetString(QStringLiteral("IDS_LIMIT_GUEST_TEXT")));
    }
    if (identity == 0) {
        // Whole seconds are compared: with a wait of 10, a guest who entered 9999 ms ago counts as
        // 9 and is refused, and at 10000 ms passes.
        const uint32_t wait = rule(group, GroupChatRules::kGuestWaitTimeOffset);
        if (rule(group, GroupChatRules::kGuestWaitAfterEnterOffset) != 0 && (now - state.enterTick) / 1000 < wait)
            return refuse(bundleLineWithin("IDS_GUEST_CHATTIME", kRefusalUnits, int32_t(wait)));
        const uint32_t limit = rule(group, GroupChatRules::kGuestLengthOffset);
        // Length is counted in UTF-16 units and the limit itself is allowed: with 20, a body of 20
        // passes and 21 is refused.
        if (rule(group, GroupChatRules::kLimitGuestLengthOffset) != 0 && uint32_t(body.size()) > limit)
            return refuse(bundleLineWithin("IDS_GUEST_CHATLEN", kRefusalUnits, int32_t(limit)));
    }
    // A pending first message skips both the group's interval and the flood guard, since
    // lastSendTick does not yet describe an earlier message.
    if (!state.firstMsgPending) {
        const uint32_t interval = rule(group, GroupChatRules::kLimitTextSendTimeOffset);
        // Tick differences are unsigned, so a wrap of the counter between two sends still measures right.
        if (identity < 4 && rule(group, GroupChatRules::kLimitTextSendOffset) != 0
            && (now - state.lastSendTick) / 1000 < interval)
            return refuse(bundleLineWithin("IDS_LIMIT_TEXTSEND", kRefusalUnits, int32_t(interval)));
        // Applies to every identity, also where the group sets no interval. It drops without a
        // text: 499 ms is too soon, 500 ms passes.
        if (now - state.lastSendTick < kFloodGuardMs)
            return Outcome::Dropped;
    }
    if (linkMessage && mainWidget() && (isUrlText(content) || Util::isJumpLink(content))) {
        // The limit picks the text: 0 speaks to guests, 1 has its own wording, and a higher one
        // drops the message silently.
        const int32_t highest = int32_t(rule(group, GroupChatRules::kBlockLinkIdentityOffset));
        if (highest <= 0)
            return refuse(GetString(QStringLiteral("IDS_LIMIT_GUEST_LINKTEXT")));
        if (highest == 1)
            return refuse(GetString(QStringLiteral("IDS_LIMIT_GT_VT_LINKTEXT")));
        return Outcome::Dropped;
    }

    // Reached only after the last check, so a refused attempt does not restart the sender's
    // interval.
    state.lastSendTick = now;
    state.firstMsgPending = false;
    // The engine gets a clean copy: zone, group, reserved and extra length stay 0.
    ChatMsgInfoEx out;
    std::memset(&out, 0, sizeof out);
    // Copies just the bytes before the zone field; zone and group travel as arguments instead.
    std::memcpy(out.bytes, record.bytes, ChatMsgInfoEx::kZoneOffset);
    if (engine)
        engine->sendChat(zoneId, groupId, &out);
    return Outcome::Sent;
}
