// The chat message a page sends: the record built from the page's properties, and the room's chat rules.
#include "chat/chatLogic.h"

#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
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
#include "framework/LinkText.h"
#include "framework/Util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstring>

namespace {

constexpr const char *kInfoColour = "#6d9495";
// Two messages closer than this are one too many, whoever sends them.
constexpr uint32_t kFloodGuardMs = 500;
// Refusal texts formatted with a number are cut here.
constexpr int kRefusalUnits = 255;

// A non-null value as an unsigned 64-bit id: a number or a digit string; 0 otherwise.
uint64_t idValue(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d >= 0 && d < 18446744073709551616.0 ? uint64_t(d) : 0;
    }
    if (value.isString())
        return value.toString().toULongLong();
    return 0;
}

// A non-null value read as an integer; anything that is not a number reads 0.
int32_t intValue(const QJsonValue &value)
{
    if (value.isDouble())
        return int32_t(qint64(value.toDouble()));
    if (value.isString())
        return value.toString().toInt();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

uint32_t rule(const GroupRecord &group, int offset)
{
    return NoticeReader(&group, int(sizeof group)).value<uint32_t>(GroupRecord::kChatRulesOffset + offset);
}

} // namespace

const char *const chatLogic::kPalette[chatLogic::kPaletteSize]
    = { "#425354", "#DE5B21", "#F9A80B", "#F41D0C", "#FF0099", "#CB0CF4", "#0065FE", "#017F9F", "#09970C" };

uint32_t chatLogic::rgb_to_colorref(const QString &rgb)
{
    if (rgb.size() != 7 || rgb.at(0) != QLatin1Char('#'))
        return 0;
    // Each pair is read up to its first character that is not a hex digit.
    const auto pair = [&rgb](int at) {
        uint32_t value = 0;
        for (int i = at; i < at + 2; ++i) {
            const ushort u = rgb.at(i).unicode();
            int digit = -1;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            if (digit < 0)
                break;
            value = value * 16 + uint32_t(digit);
        }
        return value & 0xFF;
    };
    return pair(1) + pair(3) * 256 + pair(5) * 65536;
}

uint32_t chatLogic::palette_color(uint32_t index)
{
    return index < uint32_t(kPaletteSize) ? rgb_to_colorref(QLatin1String(kPalette[index])) : 0;
}

int chatLogic::color_index(const QString &rgb)
{
    for (int i = 0; i < kPaletteSize; ++i) {
        if (rgb == QLatin1String(kPalette[i]))
            return i;
    }
    return 0;
}

QString chatLogic::colorref_to_rgb(uint32_t colour)
{
    return QStringLiteral("#%1%2%3")
        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

int chatLogic::has_jump_link(const QString &body)
{
    for (const QLatin1String target : { QLatin1String("herf=\"ghop\""), QLatin1String("href=\"ghop\""),
             QLatin1String("herf=\\\"ghop\\\""), QLatin1String("href=\\\"ghop\\\"") }) {
        if (body.contains(target))
            return 1;
    }
    return 0;
}

bool chatLogic::user_has_flag(uint64_t uid, uint32_t mask)
{
    UserRoomInfo user;
    if (!readRoomUser(clientApp(), uid, &user))
        return false;
    return (NoticeReader(&user, int(sizeof user)).value<uint32_t>(UserRoomInfo::kRightsOffset) & mask) != 0;
}

void chatLogic::readMine(UserRecord *me, UserRoomInfo *mine, GroupRecord *group) const
{
    std::memset(me, 0, sizeof *me);
    ZelAudioClientApp *engine = clientApp();
    if (engine)
        engine->getMyInfo(me);
    readRoomUser(engine, NoticeReader(me, int(sizeof *me)).value<uint64_t>(UserRecord::kUserIdOffset), mine);
    readGroup(engine, m_groupId, group);
}

void chatLogic::refuse(const QString &text)
{
    emit Chat_AppendText(text, 1, QLatin1String(kInfoColour));
}

bool chatLogic::buildRecord(const QString &propery, const QString &content, ChatMsgInfoEx *record)
{
    std::memset(record, 0, sizeof *record);
    ByteWriter w(record, int(sizeof *record));
    // The properties are percent-encoded UTF-8 JSON; anything else sends nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(propery.toUtf8()));
    if (!doc.isObject())
        return false;
    const QJsonObject props = doc.object();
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
    if (present("fontcolor"))
        w.u32(ChatMsgInfoEx::kFontColorOffset,
            palette_color(uint32_t(intValue(props.value(QLatin1String("fontcolor"))))));
    if (present("fontstyle"))
        w.i32(ChatMsgInfoEx::kFontStyleOffset, intValue(props.value(QLatin1String("fontstyle"))));
    if (present("msgtype"))
        msgtype = intValue(props.value(QLatin1String("msgtype")));

    if (!content.isEmpty()) {
        QString body = content;
        if (msgtype == 1)
            body.replace(QLatin1String("\\\""), QLatin1String("\""));
        msgtype = has_jump_link(content);
        w.text16Field(ChatMsgInfoEx::kContentOffset, body, ChatMsgInfoEx::kContentUnits);
    }
    w.i32(ChatMsgInfoEx::kMsgTypeOffset, msgtype);

    // The sender is always the signed-in user, whatever the page said.
    UserRecord me;
    std::memset(&me, 0, sizeof me);
    if (ZelAudioClientApp *engine = clientApp())
        engine->getMyInfo(&me);
    const NoticeReader mine(&me, int(sizeof me));
    w.u64(ChatMsgInfoEx::kSendUserIdOffset, mine.value<uint64_t>(UserRecord::kUserIdOffset));
    w.text16Field(ChatMsgInfoEx::kSendUserNameOffset,
        mine.text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits), ChatMsgInfoEx::kNameUnits);
    return true;
}

void chatLogic::send_msg(QString propery, QString content)
{
    ChatMsgInfoEx record;
    if (!buildRecord(propery, content, &record))
        return;
    ByteWriter(&record, int(sizeof record)).u32(ChatMsgInfoEx::kSendTimeOffset, AppClock::tickCount());
    const NoticeReader fields(&record, int(sizeof record));
    const QString body = fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits);
    if (body.isEmpty())
        return;

    ZelAudioClientApp *engine = clientApp();
    UserRecord me;
    UserRoomInfo mine;
    GroupRecord group;
    readMine(&me, &mine, &group);
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    const uint32_t identity = NoticeReader(&mine, int(sizeof mine)).value<uint32_t>(UserRoomInfo::kIdentityOffset);
    const uint32_t now = AppClock::tickCount();

    const bool linkMessage = rule(group, GroupChatRules::kBlockGuestLinkOffset) != 0
        && rule(group, GroupChatRules::kBlockLinkIdentityOffset) >= identity;

    if (user_has_flag(myId, UserRoomInfo::kRightTextBarred)) {
        refuse(GetString(QStringLiteral("IDS_BEEN_FORBID_TEXT")));
        return;
    }
    const bool guestRules = identity == 0;
    if (rule(group, GroupChatRules::kBlockGuestChatOffset) != 0 && identity <= 1) {
        const uint32_t covered = rule(group, GroupChatRules::kBlockChatIdentityOffset);
        if (covered == 1) {
            refuse(GetString(QStringLiteral("IDS_LIMIT_GUESTANDVIP_TEXT")));
            return;
        }
        if (identity == 0 && covered == 0) {
            refuse(GetString(QStringLiteral("IDS_LIMIT_GUEST_TEXT")));
            return;
        }
    }
    if (guestRules) {
        const uint32_t wait = rule(group, GroupChatRules::kGuestWaitTimeOffset);
        if (rule(group, GroupChatRules::kGuestWaitAfterEnterOffset) != 0 && (now - m_enterTick) / 1000 < wait) {
            refuse(bundleLineWithin("IDS_GUEST_CHATTIME", kRefusalUnits, int32_t(wait)));
            return;
        }
        const uint32_t limit = rule(group, GroupChatRules::kGuestLengthOffset);
        if (rule(group, GroupChatRules::kLimitGuestLengthOffset) != 0 && uint32_t(body.size()) > limit) {
            refuse(bundleLineWithin("IDS_GUEST_CHATLEN", kRefusalUnits, int32_t(limit)));
            return;
        }
    }
    if (!m_firstMsgPending) {
        const uint32_t interval = rule(group, GroupChatRules::kLimitTextSendTimeOffset);
        // Tick differences are unsigned, so a wrap of the counter between two sends still measures right.
        if (identity < 4 && rule(group, GroupChatRules::kLimitTextSendOffset) != 0
            && (now - m_lastSendTick) / 1000 < interval) {
            refuse(bundleLineWithin("IDS_LIMIT_TEXTSEND", kRefusalUnits, int32_t(interval)));
            return;
        }
        if (now - m_lastSendTick < kFloodGuardMs)
            return;
    }
    if (linkMessage && mainWidget() && (isUrlText(content) || Util::isJumpLink(content))) {
        const int32_t highest = int32_t(rule(group, GroupChatRules::kBlockLinkIdentityOffset));
        if (highest <= 0)
            refuse(GetString(QStringLiteral("IDS_LIMIT_GUEST_LINKTEXT")));
        else if (highest == 1)
            refuse(GetString(QStringLiteral("IDS_LIMIT_GT_VT_LINKTEXT")));
        return;
    }

    m_lastSendTick = now;
    m_firstMsgPending = false;
    // The engine gets a clean copy: zone, group, reserved and extra length stay 0.
    ChatMsgInfoEx out;
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.bytes, record.bytes, ChatMsgInfoEx::kZoneOffset);
    if (engine)
        engine->sendChat(m_zoneId, m_groupId, &out);
}

void chatLogic::send_default_msg(QString content)
{
    const ChatFont &font = chatFont();
    const QString props = QStringLiteral("{\"fontsize\":%1,\"fontstyle\":%2,\"fontcolor\":%3,\"msgtype\":0}")
                              .arg(font.font.height)
                              .arg(get_font_style().toUInt())
                              .arg(uint32_t(font.colorIndex));
    send_msg(props, content);
}
