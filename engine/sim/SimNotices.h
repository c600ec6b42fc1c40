#pragma once

#include "engine/include/AnchorRoomInfo.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/UserRecord.h"
#include "engine/sim/SimNotice.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

// One builder for each notice the simulated engine sends, laid out as NoticeLayouts.h gives it. Tests
// build the notices they hand to the client the same way.
namespace zelsim {

// A refusal whose data is the engine's reason as zero-terminated UTF-16 text.
inline SimNotice textRefusal(uint32_t code, int32_t result, const QString &text)
{
    SimNotice notice(code, result);
    notice.data().text16Field(0, text, text.size() + 1);
    return notice;
}

// An accepted account, sign-on or gate login (code) of the user.
inline SimNotice signInAnswer(uint32_t code, uint64_t userId)
{
    SimNotice notice(code, 0);
    notice.data().u64(SignInAnswer::kUserIdOffset, userId);
    return notice;
}

// The channel list is there (result 0) or was refused; it carries the number of public zones either way.
inline SimNotice channelListAnswer(int32_t result, uint32_t publicZones)
{
    SimNotice notice(C_CHANNEL_GETLIST_MSG, result);
    notice.data().u32(ChannelListAnswer::kPublicCountOffset, publicZones);
    return notice;
}

// The message server took the login.
inline SimNotice msgsrvLoginNotice()
{
    return SimNotice(C_MSGSRV_LOGIN_NOTIFY, 0);
}

// The update check answered (a result that is not 0): whether the update is forced, and the newest version.
inline SimNotice versionCheckAnswer(bool forced, const QByteArray &version)
{
    SimNotice notice(C_VERSION_CHECK_MSG, 1);
    ByteWriter data = notice.data();
    data.u32(VersionCheckAnswer::kForcedOffset, forced ? 1 : 0);
    data.text8(VersionCheckAnswer::kVersionOffset, version, VersionCheckAnswer::kVersionChars + 1);
    return notice;
}

// An anchor subscribed to (on) or unsubscribed from, with his subscribers now.
inline SimNotice orderStatusNotice(bool on, uint64_t count)
{
    SimNotice notice(on ? C_ORDER_STATUS_NOTIFY : C_ORDER_CANCEL_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(OrderStatusNotice::kCountOffset, count);
    data.reach(OrderStatusNotice::kMinLength);
    return notice;
}

// The answer about one zone (saved, no longer saved, found), refused or not.
inline SimNotice zoneIdAnswer(uint32_t code, int32_t result, uint32_t zoneId)
{
    SimNotice notice(code, result);
    notice.data().u32(ZoneIdAnswer::kZoneIdOffset, zoneId);
    return notice;
}

// Pairs of zone id and user number; a notice holds as many pairs as fit its block, so many take several.
// No pairs still give one empty notice.
inline QList<SimNotice> zoneUserNumNotices(const QList<QPair<uint32_t, uint32_t>> &numbers)
{
    QList<SimNotice> notices;
    int offset = kNoticeDataMax;
    for (const auto &number : numbers) {
        if (offset + ZoneUserNumNotice::kPairSize > kNoticeDataMax) {
            notices.append(SimNotice(C_ZONE_USERNUM_MSG, 0));
            offset = 0;
        }
        ByteWriter data = notices.last().data();
        data.u32(offset + ZoneUserNumNotice::kZoneIdOffset, number.first);
        data.u32(offset + ZoneUserNumNotice::kUserNumOffset, number.second);
        offset += ZoneUserNumNotice::kPairSize;
    }
    if (notices.isEmpty())
        notices.append(SimNotice(C_ZONE_USERNUM_MSG, 0));
    return notices;
}

// The room id offered for a new room, and how many rooms the user may still create.
inline SimNotice queryCreateZoneAnswer(uint32_t zoneId, uint32_t allowed)
{
    SimNotice notice(C_QUERY_CREATE_ZONE_MSG, 0);
    ByteWriter data = notice.data();
    data.u32(QueryCreateZoneAnswer::kZoneIdOffset, zoneId);
    data.u32(QueryCreateZoneAnswer::kAllowedOffset, allowed);
    return notice;
}

inline SimNotice startSpeakNotice(uint32_t zoneId, uint64_t userId, uint64_t groupId, uint32_t timed, int32_t seconds)
{
    SimNotice notice(C_START_SPEAK_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(SpeakNotice::kZoneIdOffset, zoneId);
    data.u64(SpeakNotice::kUserIdOffset, userId);
    data.u64(SpeakNotice::kGroupIdOffset, groupId);
    data.u32(SpeakNotice::kTimedOffset, timed);
    data.i32(SpeakNotice::kSecondsOffset, seconds);
    data.reach(SpeakNotice::kStartMinLength);
    return notice;
}

inline SimNotice stopSpeakNotice(uint32_t zoneId, uint64_t userId, uint64_t groupId)
{
    SimNotice notice(C_STOP_SPEAK_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(SpeakNotice::kZoneIdOffset, zoneId);
    data.u64(SpeakNotice::kUserIdOffset, userId);
    data.u64(SpeakNotice::kGroupIdOffset, groupId);
    data.reach(SpeakNotice::kStopMinLength);
    return notice;
}

inline SimNotice enterGroupNotice(uint32_t zoneId, uint64_t userId, uint64_t groupId)
{
    SimNotice notice(C_ENTER_GROUP_MSG, 0);
    ByteWriter data = notice.data();
    data.u32(EnterGroupNotice::kZoneIdOffset, zoneId);
    data.u64(EnterGroupNotice::kUserIdOffset, userId);
    data.u64(EnterGroupNotice::kGroupIdOffset, groupId);
    data.reach(EnterGroupNotice::kMinLength);
    return notice;
}

inline SimNotice enterZoneNotice(uint32_t zoneId, uint32_t serverId, uint64_t groupId, uint64_t userId)
{
    SimNotice notice(C_ENTER_ZOON_MSG, 0);
    ByteWriter data = notice.data();
    data.u32(EnterZoneNotice::kZoneIdOffset, zoneId);
    data.u32(EnterZoneNotice::kServerIdOffset, serverId);
    data.u64(EnterZoneNotice::kGroupIdOffset, groupId);
    data.u64(EnterZoneNotice::kUserIdOffset, userId);
    data.reach(EnterZoneNotice::kLength);
    return notice;
}

// A refused zone entry carries only the zone id.
inline SimNotice enterZoneRefusal(uint32_t zoneId, int32_t result)
{
    SimNotice notice(C_ENTER_ZOON_MSG, result);
    notice.data().u32(EnterZoneNotice::kZoneIdOffset, zoneId);
    return notice;
}

inline SimNotice zoneEnteredNotice(uint32_t zoneId, uint64_t groupId)
{
    SimNotice notice(C_ZONE_ENTERED_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(ZoneGroupNotice::kZoneIdOffset, zoneId);
    data.u64(ZoneGroupNotice::kGroupIdOffset, groupId);
    return notice;
}

inline SimNotice groupUsersNotice(uint32_t zoneId, uint64_t groupId, uint32_t userCount)
{
    SimNotice notice(C_CUR_GROUP_USER_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(ZoneGroupNotice::kZoneIdOffset, zoneId);
    data.u64(ZoneGroupNotice::kGroupIdOffset, groupId);
    data.u32(ZoneGroupNotice::kUserCountOffset, userCount);
    return notice;
}

// The engine asks the client to follow another user into a zone.
inline SimNotice followEnterNotice(uint32_t zoneId, uint64_t groupId, bool password)
{
    SimNotice notice(C_FOLLOW_ENTER_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(FollowEnterNotice::kZoneIdOffset, zoneId);
    data.u64(FollowEnterNotice::kGroupIdOffset, groupId);
    data.u8(FollowEnterNotice::kPasswordOffset, password ? 1 : 0);
    data.reach(FollowEnterNotice::kMinLength);
    return notice;
}

inline SimNotice changeGroupAnswer(int32_t result, uint64_t userId)
{
    SimNotice notice(C_CHANGE_GROUP_MSG, result);
    notice.data().u64(ChangeGroupAnswer::kUserIdOffset, userId);
    return notice;
}

inline SimNotice changeGroupNotice(uint32_t zoneId, uint64_t fromGroup, uint64_t userId, uint64_t toGroup)
{
    SimNotice notice(C_CHANGE_GROUP_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(ChangeGroupNotice::kZoneIdOffset, zoneId);
    data.u64(ChangeGroupNotice::kFromGroupOffset, fromGroup);
    data.u64(ChangeGroupNotice::kUserIdOffset, userId);
    data.u64(ChangeGroupNotice::kToGroupOffset, toGroup);
    return notice;
}

inline SimNotice userEnterNotice(uint64_t userId)
{
    SimNotice notice(C_USER_ENTER_NOTIFY, 0);
    notice.data().u64(UserEnterNotice::kUserIdOffset, userId);
    return notice;
}

inline SimNotice userLeaveNotice(uint32_t zoneId, uint64_t groupId, uint64_t userId)
{
    SimNotice notice(C_USER_LEAVE_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(UserLeaveNotice::kZoneIdOffset, zoneId);
    data.u64(UserLeaveNotice::kGroupIdOffset, groupId);
    data.u64(UserLeaveNotice::kUserIdOffset, userId);
    data.reach(UserLeaveNotice::kLength);
    return notice;
}

// The waiting queue, first speaker first; ids past the block are dropped.
inline SimNotice micQueueNotice(const QList<uint64_t> &queue)
{
    SimNotice notice(C_MIC_QUEUE_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.reach(MicQueueNotice::kIdsOffset);
    for (int i = 0; i < queue.size() && i < MicQueueNotice::kMaxIds; ++i)
        data.u64(MicQueueNotice::kIdsOffset + MicQueueNotice::kIdSize * i, queue.at(i));
    return notice;
}

inline SimNotice operateRefusal(int32_t result, uint32_t zoneId, uint64_t groupId, uint64_t targetId)
{
    SimNotice notice(C_OPERATE_MSG, result);
    ByteWriter data = notice.data();
    data.u32(OperateAnswer::kZoneIdOffset, zoneId);
    data.u64(OperateAnswer::kGroupIdOffset, groupId);
    data.u64(OperateAnswer::kTargetIdOffset, targetId);
    return notice;
}

struct UserRightFields
{
    uint32_t zoneId = 0;
    uint64_t groupId = 0;
    uint64_t operatorId = 0;
    uint64_t targetId = 0;
    QString targetName;
    uint8_t kind = 0;
    uint32_t seconds = 0;
    QByteArray reason; // UTF-8
};

inline SimNotice userRightNotice(const UserRightFields &fields)
{
    SimNotice notice(C_USER_RIGHT_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(UserRightNotice::kZoneIdOffset, fields.zoneId);
    data.u64(UserRightNotice::kGroupIdOffset, fields.groupId);
    data.u64(UserRightNotice::kOperatorIdOffset, fields.operatorId);
    data.u64(UserRightNotice::kTargetIdOffset, fields.targetId);
    data.text16Field(UserRightNotice::kTargetNameOffset, fields.targetName, UserRightNotice::kTargetNameUnits);
    data.u8(UserRightNotice::kKindOffset, fields.kind);
    data.u32(UserRightNotice::kSecondsOffset, fields.seconds);
    data.text8(UserRightNotice::kReasonOffset, fields.reason, UserRightNotice::kReasonBytes);
    data.reach(UserRightNotice::kLength);
    return notice;
}

struct ChatFields
{
    QString senderName;
    uint64_t senderId = 0;
    uint64_t receiverId = 0; // 0: the whole group
    int32_t kind = 0;
    int32_t fontSize = 12;
    uint32_t colour = 0; // 0x00BBGGRR
    uint32_t time = 0;
    QString text;
    uint32_t zoneId = 0;
    uint64_t groupId = 0;
};

// One chat message record with no extra bytes.
inline SimNotice chatNotice(const ChatFields &fields)
{
    SimNotice notice(C_CHAT_MSG_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.text16Field(ChatMsgInfoEx::kSendUserNameOffset, fields.senderName, ChatMsgInfoEx::kNameUnits);
    data.u64(ChatMsgInfoEx::kSendUserIdOffset, fields.senderId);
    data.u64(ChatMsgInfoEx::kRecvUserIdOffset, fields.receiverId);
    data.i32(ChatMsgInfoEx::kMsgKindOffset, fields.kind);
    data.i32(ChatMsgInfoEx::kFontSizeOffset, fields.fontSize);
    data.u32(ChatMsgInfoEx::kFontColorOffset, fields.colour);
    data.u32(ChatMsgInfoEx::kSendTimeOffset, fields.time);
    data.text16Field(ChatMsgInfoEx::kContentOffset, fields.text, ChatMsgInfoEx::kContentUnits);
    data.u32(ChatMsgInfoEx::kZoneOffset, fields.zoneId);
    data.u64(ChatMsgInfoEx::kGroupOffset, fields.groupId);
    data.u32(ChatMsgInfoEx::kExtraLengthOffset, 0);
    data.reach(int(sizeof(ChatMsgInfoEx)));
    return notice;
}

// A system pop-up: the content is cut at its 2048-byte field and the format at its 1024-byte field, and the
// notice carries its whole layout whatever the texts' lengths.
inline SimNotice sysPopNotice(uint32_t id, uint32_t type, const QByteArray &content, const QByteArray &format)
{
    SimNotice notice(C_SYS_POP_NOTIFY, 0);
    ByteWriter data = notice.data();
    const QByteArray usedContent = content.left(SysPopNotice::kContentField);
    const QByteArray usedFormat = format.left(SysPopNotice::kFormatField);
    data.u32(SysPopNotice::kMessageIdOffset, id);
    data.u32(SysPopNotice::kMessageTypeOffset, type);
    data.u32(SysPopNotice::kContentLengthOffset, uint32_t(usedContent.size()));
    data.bytes(SysPopNotice::kContentOffset, usedContent.constData(), usedContent.size());
    data.u32(SysPopNotice::kFormatLengthOffset, uint32_t(usedFormat.size()));
    data.bytes(SysPopNotice::kFormatOffset, usedFormat.constData(), usedFormat.size());
    data.reach(SysPopNotice::kLength);
    return notice;
}

inline SimNotice anchorIdsNotice(const QList<uint64_t> &ids)
{
    SimNotice notice(C_ANCHOR_IDS_NOTIFY, 0);
    ByteWriter data = notice.data();
    for (int i = 0; i < ids.size() && AnchorIdsNotice::kIdSize * (i + 1) <= kNoticeDataMax; ++i)
        data.u64(AnchorIdsNotice::kIdSize * i, ids.at(i));
    return notice;
}

// The anchor rooms one after another; rooms past the block are dropped.
inline SimNotice anchorRoomListNotice(const QList<AnchorRoomInfo> &rooms)
{
    SimNotice notice(C_ANCHOR_ROOM_LIST_MSG, 0);
    ByteWriter data = notice.data();
    int offset = 0;
    for (const AnchorRoomInfo &room : rooms) {
        if (offset + AnchorRoomInfo::kRecordSize > kNoticeDataMax)
            break;
        room.write(data, offset);
        offset += AnchorRoomInfo::kRecordSize;
    }
    data.reach(offset);
    return notice;
}

// Pairs of anchor id and user number; pairs past the block are dropped.
inline SimNotice anchorUserNumNotice(const QList<QPair<uint64_t, uint32_t>> &numbers)
{
    SimNotice notice(C_ANCHOR_USERNUM_MSG, 0);
    ByteWriter data = notice.data();
    int offset = 0;
    for (const auto &number : numbers) {
        if (offset + AnchorUserNumRecord::kSize > kNoticeDataMax)
            break;
        data.u64(offset + AnchorUserNumRecord::kAnchorIdOffset, number.first);
        data.u32(offset + AnchorUserNumRecord::kUserNumOffset, number.second);
        offset += AnchorUserNumRecord::kSize;
    }
    return notice;
}

// A group's notice: the kind (the request's flag), the zone, the group and the text.
inline SimNotice noticeInfoNotice(uint32_t kind, uint32_t zoneId, uint64_t groupId, const QString &text)
{
    SimNotice notice(C_NOTICE_INFO_MSG, 0);
    ByteWriter data = notice.data();
    data.u32(NoticeInfoNotice::kKindOffset, kind);
    data.u32(NoticeInfoNotice::kZoneIdOffset, zoneId);
    data.u64(NoticeInfoNotice::kGroupIdOffset, groupId);
    data.text16Field(NoticeInfoNotice::kTextOffset, text, NoticeInfoNotice::kTextUnits);
    data.reach(NoticeInfoNotice::kLength);
    return notice;
}

// The group's mic record changed (mode, open byte, change kind): the data is the 96-byte record the client
// reads again with getGroupMicInfo.
inline SimNotice micModeNotice(const GroupMicInfo &info)
{
    SimNotice notice(C_MIC_MODE_NOTIFY, 0);
    notice.data().bytes(0, &info, int(sizeof info));
    return notice;
}

// A gift count (the answer to a gift, or the counts after a wait): a code, the gift, the gifts held and the
// seconds to the next one.
inline SimNotice giftCountNotice(uint32_t noticeCode, uint32_t code, uint64_t giftId, uint64_t count, uint64_t seconds)
{
    SimNotice notice(noticeCode, 0);
    ByteWriter data = notice.data();
    data.u32(GiftCountNotice::kCodeOffset, code);
    data.u64(GiftCountNotice::kGiftIdOffset, giftId);
    data.u64(GiftCountNotice::kCountOffset, count);
    data.u64(GiftCountNotice::kSecondsOffset, seconds);
    data.reach(GiftCountNotice::kMinLength);
    return notice;
}

inline SimNotice sendGiftAnswer(uint32_t code, uint64_t giftId, uint64_t count, uint64_t seconds)
{
    return giftCountNotice(C_SEND_GIFT_MSG, code, giftId, count, seconds);
}

// Another user's record (1025).
inline SimNotice userInfoAnswer(const UserRecord &record)
{
    SimNotice notice(C_USER_INFO_MSG, 0);
    notice.data().bytes(0, &record, int(sizeof record));
    return notice;
}

// A refused user record: the engine's reason as zero-terminated UTF-16 text.
inline SimNotice userInfoRefusal(int32_t result, const QString &reason)
{
    return textRefusal(C_USER_INFO_MSG, result, reason);
}

// The answer to a saved notice: only its result is read.
inline SimNotice saveNoticeAnswer(int32_t result)
{
    return SimNotice(C_SAVE_NOTICE_MSG, result);
}

// A group's notice changed; every client in the group asks for it again.
inline SimNotice noticeChangeNotice(uint32_t zoneId, uint64_t groupId, uint32_t kind)
{
    SimNotice notice(C_NOTICE_CHANGE_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(NoticeChangeNotice::kZoneIdOffset, zoneId);
    data.u64(NoticeChangeNotice::kGroupIdOffset, groupId);
    data.u32(NoticeChangeNotice::kKindOffset, kind);
    return notice;
}

// A user's picture is ready in the client's picture folder.
inline SimNotice userImageReadyNotice(uint64_t userId)
{
    SimNotice notice(C_USER_IMAGE_READY_MSG, 0);
    ByteWriter data = notice.data();
    data.u64(UserImageReadyNotice::kUserIdOffset, userId);
    data.reach(UserImageReadyNotice::kLength);
    return notice;
}

// A user's voice started (on) or stopped.
inline SimNotice voiceNotice(bool on, uint32_t zoneId, uint64_t groupId, uint64_t userId)
{
    SimNotice notice(on ? C_USER_VOICE_ON_NOTIFY : C_USER_VOICE_OFF_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(VoiceNotice::kZoneIdOffset, zoneId);
    data.u64(VoiceNotice::kGroupIdOffset, groupId);
    data.u64(VoiceNotice::kUserIdOffset, userId);
    data.reach(VoiceNotice::kMinLength);
    return notice;
}

inline SimNotice delGroupNotice(uint64_t groupId, const QString &name, uint64_t operatorId)
{
    SimNotice notice(C_DEL_GROUP_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(DelGroupNotice::kGroupIdOffset, groupId);
    data.text16Field(DelGroupNotice::kNameOffset, name, DelGroupNotice::kNameUnits);
    data.u64(DelGroupNotice::kOperatorIdOffset, operatorId);
    data.reach(DelGroupNotice::kMinLength);
    return notice;
}

// The answer of an operation that carries only its result (a group deleted, users moved, a mic request
// refused, control of the mic taken or given up, a default group set).
inline SimNotice resultAnswer(uint32_t code, int32_t result)
{
    return SimNotice(code, result);
}

inline SimNotice kickoutNotice(uint32_t zoneId, uint64_t kind)
{
    SimNotice notice(C_KICKOUT_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(KickoutNotice::kZoneIdOffset, zoneId);
    data.u64(KickoutNotice::kKindOffset, kind);
    data.reach(KickoutNotice::kMinLength);
    return notice;
}

// The zones a user belongs to, or on failure the engine's text.
inline SimNotice userInfoListAnswer(const QList<uint32_t> &zoneIds)
{
    SimNotice notice(C_USER_INFO_LIST_MSG, 0);
    ByteWriter data = notice.data();
    const int count = qMin(zoneIds.size(), kNoticeDataMax / UserInfoListAnswer::kZoneIdSize);
    for (int i = 0; i < count; ++i)
        data.u32(i * UserInfoListAnswer::kZoneIdSize, zoneIds.at(i));
    return notice;
}

inline SimNotice userInfoListRefusal(int32_t result, const QString &text)
{
    SimNotice notice(C_USER_INFO_LIST_MSG, result);
    ByteWriter data = notice.data();
    const int units = kNoticeDataMax / 2;
    data.text16Field(0, text, units);
    data.reach(2 * (qMin(int(text.size()), units - 1) + 1));
    return notice;
}

// A gift reached the user at the head of the queue: the giver, the receiver, the gift, how many and the
// receiver's total of that gift.
inline SimNotice recvGiftNotice(uint64_t giverId, uint64_t receiverId, uint64_t giftId, uint64_t count, uint64_t total)
{
    SimNotice notice(C_RECV_GIFT_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(RecvGiftNotice::kGiverIdOffset, giverId);
    data.u64(RecvGiftNotice::kReceiverIdOffset, receiverId);
    data.u64(RecvGiftNotice::kKindOffset, giftId);
    data.u64(RecvGiftNotice::kCountOffset, count);
    data.u64(RecvGiftNotice::kTotalOffset, total);
    data.reach(RecvGiftNotice::kMinLength);
    return notice;
}

// The user's gifts after a wait: the gift, how many are held and the seconds to the next one.
inline SimNotice giftUpdateNotice(uint64_t giftId, uint64_t count, uint64_t seconds)
{
    return giftCountNotice(C_GIFT_UPDATE_NOTIFY, 0, giftId, count, seconds);
}

// A manager's operation on the microphone queue: who did it, to whom, and the operation's code.
inline SimNotice micQueueOperateNotice(uint64_t operatorId, uint64_t targetId, uint8_t code)
{
    SimNotice notice(C_MICQUEUE_OPERATE_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(MicQueueOperateNotice::kOperatorIdOffset, operatorId);
    data.u64(MicQueueOperateNotice::kTargetIdOffset, targetId);
    data.u8(MicQueueOperateNotice::kOperationOffset, code);
    data.reach(MicQueueOperateNotice::kMinLength);
    return notice;
}

// The answer to a mic-mode change the engine refused.
inline SimNotice micModeRefusal(int32_t result)
{
    return SimNotice(C_CHANGE_MICMODE_MSG, result);
}

// A user's system information: UTF-8 text, the whole data.
inline SimNotice sysInfoNotice(const QByteArray &text)
{
    SimNotice notice(C_SYSINFO_NOTIFY, 0);
    ByteWriter data = notice.data();
    const int length = qMin(text.size(), kNoticeDataMax);
    for (int i = 0; i < length; ++i)
        data.u8(i, uint8_t(text.at(i)));
    data.reach(length);
    return notice;
}

// A user's mic card (the record's layout).
inline SimNotice micardInfoNotice(const QByteArray &record)
{
    SimNotice notice(C_MICARD_INFO_NOTIFY, 0);
    ByteWriter data = notice.data();
    for (int i = 0; i < record.size() && i < kNoticeDataMax; ++i)
        data.u8(i, uint8_t(record.at(i)));
    data.reach(qMax(record.size(), MicardInfoNotice::kMinLength));
    return notice;
}

// A user's changed attributes: the user and one code byte each; count says how many codes follow, and may
// claim more than the codes given.
inline SimNotice micUserAwardNotice(uint64_t userId, uint32_t count, const QByteArray &codes)
{
    SimNotice notice(C_MIC_USER_AWARD_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(MicUserAwardNotice::kUserIdOffset, userId);
    data.u32(MicUserAwardNotice::kCountOffset, count);
    for (int i = 0; i < codes.size() && MicUserAwardNotice::kCodesOffset + i < kNoticeDataMax; ++i)
        data.u8(MicUserAwardNotice::kCodesOffset + i, uint8_t(codes.at(i)));
    data.reach(MicUserAwardNotice::kMinLength);
    return notice;
}

// A user's experience, flower total, head image and live permission; flags say what changed.
inline SimNotice zoneInfoNotice(uint64_t userId, uint64_t experience, uint64_t flowers, uint32_t flags,
    uint32_t headImageId = 0, uint32_t livePermission = 0)
{
    SimNotice notice(C_ZONE_INFO_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(ZoneInfoNotice::kUserIdOffset, userId);
    data.u64(ZoneInfoNotice::kExperienceOffset, experience);
    data.u32(ZoneInfoNotice::kHeadImageOffset, headImageId);
    data.u64(ZoneInfoNotice::kFlowersOffset, flowers);
    data.u32(ZoneInfoNotice::kLivePermissionOffset, livePermission);
    data.u32(ZoneInfoNotice::kFlagsOffset, flags);
    data.reach(ZoneInfoNotice::kMinLength);
    return notice;
}

// A user opened (C_OPEN_MODEL_MIC_NOTIFY) or closed (C_CLOSE_MODEL_MIC_NOTIFY) the live mic.
inline SimNotice liveMicNotice(uint32_t code, uint64_t userId)
{
    SimNotice notice(code, 0);
    ByteWriter data = notice.data();
    data.u64(LiveMicNotice::kUserIdOffset, userId);
    data.reach(LiveMicNotice::kMinLength);
    return notice;
}

inline SimNotice flashCtrlNotice(uint32_t command, uint32_t value)
{
    SimNotice notice(C_FLASH_CTRL_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(FlashCtrlNotice::kCommandOffset, command);
    data.u32(FlashCtrlNotice::kValueOffset, value);
    data.reach(FlashCtrlNotice::kMinLength);
    return notice;
}

// The texts follow the fixed part, each with its NUL, and the fixed part names where they start.
inline SimNotice netSpeedResultNotice(
    uint32_t advised, uint32_t download, uint32_t upload, const QByteArray &ip, const QByteArray &address)
{
    using N = NetSpeedResultNotice;
    SimNotice notice(C_NETSPEED_RESULT_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(N::kAdvisedOffset, advised);
    data.u32(N::kDownloadOffset, download);
    data.u32(N::kUploadOffset, upload);
    const int ipAt = N::kMinLength;
    const int addressAt = ipAt + ip.size() + 1;
    data.u32(N::kIpTextOffset, uint32_t(ipAt));
    data.u32(N::kAddressTextOffset, uint32_t(addressAt));
    data.bytes(ipAt, ip.constData(), ip.size());
    data.bytes(addressAt, address.constData(), address.size());
    data.reach(addressAt + address.size() + 1);
    return notice;
}

// One anchor's subscription status: the anchor, whether the own user follows him, his subscribers.
inline SimNotice anchorOrderStatusNotice(uint64_t anchorId, uint64_t subscribed, uint64_t count)
{
    SimNotice notice(C_ORDER_ANCHOR_STATUS_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u64(OrderStatusNotice::kAnchorIdOffset, anchorId);
    data.u64(OrderStatusNotice::kSubscribedOffset, subscribed);
    data.u64(OrderStatusNotice::kStatusCountOffset, count);
    data.reach(OrderStatusNotice::kStatusMinLength);
    return notice;
}

// A chat message record as the engine passes it on: the sender's fixed part with the room and the time set.
inline SimNotice chatRecordNotice(const ChatMsgInfoEx &record, uint32_t zoneId, uint64_t groupId, uint32_t time)
{
    SimNotice notice(C_CHAT_MSG_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.bytes(0, reinterpret_cast<const char *>(record.bytes), int(sizeof record.bytes));
    data.u32(ChatMsgInfoEx::kSendTimeOffset, time);
    data.u32(ChatMsgInfoEx::kZoneOffset, zoneId);
    data.u64(ChatMsgInfoEx::kGroupOffset, groupId);
    data.u32(ChatMsgInfoEx::kReservedOffset, 0);
    data.u32(ChatMsgInfoEx::kExtraLengthOffset, 0);
    return notice;
}

// The answer to the user's own room broadcast.
inline SimNotice broadcastAnswer(int32_t result)
{
    return SimNotice(C_BROADCAST_MSG, result);
}

// A control code of the room with its payload; a payload past the block is cut.
inline SimNotice broadcastCtrlNotice(uint32_t code, const QByteArray &payload)
{
    SimNotice notice(C_BROADCAST_CTRL_NOTIFY, 0);
    ByteWriter data = notice.data();
    const int room = kNoticeDataMax - BroadcastCtrlNotice::kPayloadOffset;
    const QByteArray used = payload.left(room);
    data.u32(BroadcastCtrlNotice::kCodeOffset, code);
    data.u32(BroadcastCtrlNotice::kPayloadLengthOffset, uint32_t(used.size()));
    data.bytes(BroadcastCtrlNotice::kPayloadOffset, used.constData(), used.size());
    data.reach(BroadcastCtrlNotice::kPayloadOffset + used.size());
    return notice;
}

// A room broadcast as this engine encodes it: the magic, the sender, the zone, the text's length in units,
// then the UTF-16 text; nothing may follow. SimEngine::decodeRoomBroadcast reads it back.
constexpr char kBroadcastMagic[4] = { 'Z', 'S', 'R', 'B' };
constexpr int kBroadcastHeader = 4 + 8 + 4 + 4;
constexpr int kBroadcastMaxUnits = 1024;

inline QByteArray roomBroadcastPayload(uint64_t senderId, uint32_t zoneId, const QString &text)
{
    const QString used = text.left(kBroadcastMaxUnits);
    QByteArray raw(kBroadcastHeader + 2 * used.size(), '\0');
    ByteWriter data(raw.data(), raw.size());
    data.bytes(0, kBroadcastMagic, 4);
    data.u64(4, senderId);
    data.u32(12, zoneId);
    data.u32(16, uint32_t(used.size()));
    for (int i = 0; i < used.size(); ++i)
        data.u16(kBroadcastHeader + 2 * i, used.at(i).unicode());
    return raw;
}

// The room broadcast of the sender as the room hears it.
inline SimNotice roomBroadcastNotice(uint64_t senderId, uint32_t zoneId, const QString &text)
{
    return broadcastCtrlNotice(BroadcastCtrlNotice::kRoomBroadcast, roomBroadcastPayload(senderId, zoneId, text));
}

inline SimNotice alterIdentityAnswer(int32_t result)
{
    return SimNotice(C_ALTER_IDENTITY_MSG, result);
}

struct IdentityChangeFields
{
    uint32_t zoneId = 0;
    uint64_t groupId = 0;
    uint64_t userId = 0;
    uint16_t oldIdentity = 0;
    uint16_t newIdentity = 0;
    uint64_t operatorId = 0;
};

inline SimNotice identityChangedNotice(const IdentityChangeFields &fields)
{
    SimNotice notice(C_IDENTITY_CHANGED_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(IdentityChangedNotice::kZoneIdOffset, fields.zoneId);
    data.u64(IdentityChangedNotice::kGroupIdOffset, fields.groupId);
    data.u64(IdentityChangedNotice::kUserIdOffset, fields.userId);
    data.u16(IdentityChangedNotice::kOldIdentityOffset, fields.oldIdentity);
    data.u16(IdentityChangedNotice::kNewIdentityOffset, fields.newIdentity);
    data.u64(IdentityChangedNotice::kOperatorIdOffset, fields.operatorId);
    data.reach(IdentityChangedNotice::kLength);
    return notice;
}

// The group's mic mode changed; the client reads the new mode from the engine.
inline SimNotice micModeNotice()
{
    return SimNotice(C_MIC_MODE_NOTIFY, 0);
}

// A new group (result 0) or the refusal of the user's own request.
inline SimNotice createGroupNotice(
    int32_t result, uint64_t groupId, const QString &name, uint64_t creatorId, uint64_t afterGroupId)
{
    SimNotice notice(C_CREATE_GROUP_NOTIFY, result);
    if (result != 0)
        return notice;
    ByteWriter data = notice.data();
    data.u64(CreateGroupNotice::kGroupIdOffset, groupId);
    data.text16Field(CreateGroupNotice::kNameOffset, name, CreateGroupNotice::kNameUnits);
    data.u64(CreateGroupNotice::kCreatorIdOffset, creatorId);
    data.u64(CreateGroupNotice::kAfterGroupIdOffset, afterGroupId);
    data.reach(CreateGroupNotice::kLength);
    return notice;
}

// C_GROUP_MODIFY_NOTIFY: the group and its (property, value) items. The head's count is the number of items
// unless claimedCount is given.
inline SimNotice groupModifyNotice(
    uint64_t groupId, const QList<QPair<uint32_t, uint32_t>> &items, int64_t claimedCount = -1, int32_t result = 0)
{
    using N = GroupModifyNotice;
    SimNotice notice(C_GROUP_MODIFY_NOTIFY, result);
    ByteWriter data = notice.data();
    data.u64(N::kGroupIdOffset, groupId);
    data.u32(N::kCountOffset, uint32_t(claimedCount < 0 ? items.size() : claimedCount));
    int offset = N::kItemsOffset;
    for (const auto &item : items) {
        data.u32(offset + N::kPropertyOffset, item.first);
        data.u32(offset + N::kValueOffset, item.second);
        offset += N::kItemSize;
    }
    data.reach(offset);
    return notice;
}

// The answer to a change of the room's information (1019): the changed zone, or a refusal without data.
inline SimNotice alterRoomInfoAnswer(int32_t result, uint32_t zoneId)
{
    SimNotice notice(C_ALTER_ROOMINFO_MSG, result);
    if (result == 0)
        notice.data().u32(AlterRoomInfoNotice::kZoneIdOffset, zoneId);
    return notice;
}

// The web sign-in answer (1030): the page kind, then the signed-in address filling the rest of the data, no
// terminator.
inline SimNotice webAutoLoginAnswer(int32_t result, uint32_t kind, const QString &address)
{
    SimNotice notice(C_WEB_AUTOLOGIN_MSG, result);
    ByteWriter data = notice.data();
    data.u32(WebAutoLoginAnswer::kKindOffset, kind);
    for (int i = 0; i < address.size(); ++i)
        data.u16(WebAutoLoginAnswer::kAddressOffset + 2 * i, address.at(i).unicode());
    return notice;
}

// The create-room answer (1007): the new zone's id, or a refusal without data.
inline SimNotice createZoneAnswer(int32_t result, uint32_t zoneId)
{
    SimNotice notice(C_CREATE_ZONE_MSG, result);
    if (result == 0)
        notice.data().u32(CreateZoneAnswer::kZoneIdOffset, zoneId);
    return notice;
}

// C_NETSPEED_RESULT_NOTIFY: the speeds and, after the fixed fields, the two texts at the offsets named there.
inline SimNotice netSpeedNotice(
    uint32_t advised, uint32_t download, uint32_t upload, const QByteArray &ip, const QByteArray &address)
{
    using N = NetSpeedNotice;
    SimNotice notice(C_NETSPEED_RESULT_NOTIFY, 0);
    ByteWriter data = notice.data();
    data.u32(N::kAdvisedOffset, advised);
    data.u32(N::kDownloadOffset, download);
    data.u32(N::kUploadOffset, upload);
    const int ipBytes = qMin(ip.size(), N::kTextBytes - 1) + 1;
    const int addressAt = N::kTextsOffset + ipBytes;
    data.u32(N::kIpTextOffset, uint32_t(N::kTextsOffset));
    data.u32(N::kAddressTextOffset, uint32_t(addressAt));
    data.text8(N::kTextsOffset, ip, ipBytes);
    const int addressBytes = qMin(address.size(), N::kTextBytes - 1) + 1;
    data.text8(addressAt, address, addressBytes);
    data.reach(addressAt + addressBytes);
    return notice;
}

// The answer to a change of the own profile (1016): only its result.
inline SimNotice saveUserDataAnswer(int32_t result)
{
    return SimNotice(C_SAVE_USER_DATA_MSG, result);
}

// The answer to leaving a member room (1018): the zone.
inline SimNotice deleteZoneAnswer(int32_t result, uint32_t zoneId)
{
    SimNotice notice(C_DELETE_ZONE_MSG, result);
    notice.data().u32(DeleteZoneAnswer::kZoneIdOffset, zoneId);
    return notice;
}

// The answer to a user's picture upload (1022): the user.
inline SimNotice userImageAnswer(int32_t result, uint64_t userId)
{
    SimNotice notice(C_USER_IMAGE_MSG, result);
    notice.data().u64(UserImageAnswer::kUserIdOffset, userId);
    return notice;
}

// The answer to a room's picture upload (1023): the zone.
inline SimNotice roomImageAnswer(int32_t result, uint32_t zoneId)
{
    SimNotice notice(C_ROOM_IMAGE_MSG, result);
    notice.data().u32(RoomImageAnswer::kZoneIdOffset, zoneId);
    return notice;
}

// The public list's cover of a room is ready in the picture folder.
inline SimNotice roomCoverReadyNotice(uint32_t zoneId)
{
    SimNotice notice(C_ROOM_COVER_READY_MSG, 0);
    notice.data().u32(RoomCoverReadyNotice::kZoneIdOffset, zoneId);
    return notice;
}

// The answer about one mic-card picture: code C_MICARD_DELETE_MSG or C_MICARD_UPLOAD_MSG.
inline SimNotice micardPictureAnswer(uint32_t code, int32_t result, uint32_t pictureId)
{
    SimNotice notice(code, result);
    ByteWriter data = notice.data();
    data.u32(MicardPictureAnswer::kPictureOffset, pictureId);
    data.reach(MicardPictureAnswer::kMinLength);
    return notice;
}

// The answer to a report (1039): only its result.
inline SimNotice reportAnswer(int32_t result)
{
    return SimNotice(C_REPORT_MSG, result);
}

} // namespace zelsim
