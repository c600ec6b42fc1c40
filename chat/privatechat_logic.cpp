/*
 * Keeps the peer of one private chat and converts between message records and the page's JSON.
 * set_friend has to come first: it stores the id that send_msg addresses and friend_detail
 * compares with, and requests the peer's record. friend_detail later picks that record up from the
 * application's curUserInfo.
 */
#include "chat/privatechat_logic.h"

#include "app/AudioApplication.h"
#include "chat/ChatLineJson.h"
#include "chat/ChatSendRules.h"
#include "chat/chatLogic.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"

#include <QJsonObject>

#include <cstring>

privatechat_logic::privatechat_logic(QObject *parent)
    : basic_logic(parent)
{
    std::memset(&m_friend, 0, sizeof m_friend);
}

privatechat_logic::~privatechat_logic() = default;

QString privatechat_logic::identity_image(uint32_t identity, uint32_t sex)
{
    // Any sex but 0 selects the male image, and the identity is matched as a whole value, not as
    // bits: 8 with sex 0 gives "1_06.png", while 24 gives an empty name.
    const bool male = sex != 0;
    switch (identity) {
    case 128:
        return QLatin1String(male ? "1_01.png" : "1_02.png");
    case 16:
        return QLatin1String(male ? "1_03.png" : "1_04.png");
    case 8:
        return QLatin1String(male ? "1_05.png" : "1_06.png");
    case 6:
        return QLatin1String(male ? "1_07.png" : "1_08.png");
    case 4:
        return QLatin1String(male ? "1_09.png" : "1_10.png");
    default:
        return QString();
    }
}

void privatechat_logic::set_friend(const UserRoomInfo &record, uint64_t peerId)
{
    m_friend = record;
    m_peerId = peerId;
    if (ZelAudioClientApp *engine = clientApp())
        engine->reqUserInfo(peerId);
    m_waitingDetail = true;
}

const UserRecord *privatechat_logic::friend_detail()
{
    // Lowered before anything is looked up, so the first call ends the waiting even when it
    // returns null.
    m_waitingDetail = false;
    // Once found, the same copy is returned each time, so the picture request below goes out only
    // once.
    if (m_friendDetail)
        return m_friendDetail.get();
    AudioApplication *app = AudioApplication::instance();
    const UserRecord *last = app ? app->curUserInfo : nullptr;
    if (!last || m_peerId == 0)
        return nullptr;
    const NoticeReader fields(last, int(sizeof *last));
    // curUserInfo may hold another user's record; the result then stays null until a later call
    // finds the peer's.
    if (fields.value<uint64_t>(UserRecord::kUserIdOffset) != m_peerId)
        return nullptr;
    // Copied so that the returned pointer stays valid when the application's record changes; this
    // object owns it.
    m_friendDetail = std::make_unique<UserRecord>(*last);
    if (ZelAudioClientApp *engine = clientApp()) {
        const QByteArray extension = fields.bytes(UserRecord::kPictureExtOffset, 8);
        // The extension may fill all 8 bytes without a terminator, so its length is bounded: "png"
        // followed by a zero gives 3.
        engine->reqUserImage(m_peerId, std::string(extension.constData(), qstrnlen(extension.constData(), 8)),
            int32_t(fields.value<uint32_t>(UserRecord::kPictureIdOffset)));
    }
    return m_friendDetail.get();
}

QString privatechat_logic::msg_to_json(const ChatMsgInfoEx &record)
{
    const NoticeReader fields(&record, int(sizeof record));
    UserRoomInfo sender;
    readRoomUser(clientApp(), fields.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset), &sender);
    const NoticeReader senderFields(&sender, int(sizeof sender));
    const uint32_t colour = fields.value<uint32_t>(ChatMsgInfoEx::kFontColorOffset);

    QJsonObject json = ChatLineJson::recordFields(fields);
    // The record holds a colour number but the page gets a palette index: 0x215BDE becomes
    // "#DE5B21" and then 1. A colour outside the palette gives 0.
    json.insert(QStringLiteral("fontcolor"), chatLogic::color_index(chatLogic::colorref_to_rgb(colour)));
    // A double holds every 32-bit unsigned value exactly; an int would turn negative from 2^31 on.
    json.insert(QStringLiteral("sendtime"), double(fields.value<uint32_t>(ChatMsgInfoEx::kSendTimeOffset)));
    json.insert(QStringLiteral("identityimg"),
        identity_image(senderFields.value<uint32_t>(UserRoomInfo::kIdentityOffset),
            senderFields.value<uint32_t>(UserRoomInfo::kGenderOffset)));
    json.insert(QStringLiteral("content"), fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits));
    return ChatLineJson::encoded(json);
}

privatechat_logic::SendOutcome privatechat_logic::send_msg(
    const QString &content, const QString &text, ChatMsgInfoEx *record)
{
    // The properties and the body are read as the room chat reads them; no room rule applies here.
    if (!ChatSendRules::buildRecord(content, text, ChatSendRules::panelOptions(), record))
        return SendOutcome::Dropped;
    const NoticeReader fields(record, int(sizeof *record));
    // Checked on the built record, since a record can be built and still hold no text.
    if (fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits).isEmpty())
        return SendOutcome::Dropped;
    UserRoomInfo peer;
    ZelAudioClientApp *engine = clientApp();
    readRoomUser(engine, m_peerId, &peer);
    const uint32_t zone = NoticeReader(&peer, int(sizeof peer)).value<uint32_t>(UserRoomInfo::kZoneIdOffset);
    // The caller's record is completed before sending, so time, recipient and zone are in it after
    // Refused as well, but not after Dropped. A missing engine also counts as Refused.
    ByteWriter w(record, int(sizeof *record));
    w.u32(ChatMsgInfoEx::kSendTimeOffset, uint32_t(quint64(AppClock::secondsSinceEpoch()) & 0xFFFFFFFFu));
    w.u64(ChatMsgInfoEx::kRecvUserIdOffset, m_peerId);
    w.u32(ChatMsgInfoEx::kZoneOffset, zone);
    // The engine gets the stored part: the group stays 0, the reserved word and the extra length too.
    ChatMsgInfoEx out;
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.bytes, record->bytes, ChatMsgInfoEx::kReservedOffset);
    // The engine refuses a message to a peer who is gone (it may know before the client hears of it).
    if (!engine || !engine->sendChat(zone, m_peerId, &out))
        return SendOutcome::Refused;
    return SendOutcome::Sent;
}
