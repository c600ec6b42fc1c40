/*
 * Compares the field offsets and sizes declared in the engine headers with literal numbers kept
 * here, so a changed constant shows up as a failing row. A function for each record or notice
 * builds its table once, addRows turns the table into test rows, and checkField judges one row at
 * a time. A second check takes the same tables from allLayouts and looks for fields that overlap.
 * A new layout therefore needs its table function, a pair of test slots and an entry in
 * allLayouts; without the entry its overlaps go unchecked.
 */
#include "support/TestMain.h"

#include "engine/include/ChannelInfo.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateLoginRecord.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/MicCardRecord.h"
#include "engine/include/MicModeInfo.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// One field of a layout: where the header puts it, and where the engine's format has it.
struct Field
{
    // Serves as the row's name in the test output and in the overlap message, so it should be
    // distinct within its layout.
    const char *name;
    int offset;
    int size;
    // A literal, not derived from the header constants: taking it from them would make the
    // comparison pass whatever they say.
    int expectedOffset;
    int expectedSize;
};

struct Layout
{
    const char *name;
    // Upper bound for offset + size. Records use their own size; notices mostly use the minimum
    // length, so every listed field must be covered by data of that length.
    int size; // the record's bytes, or the notice data the fields must fit in
    std::vector<Field> fields;
};

// Widths in bytes of the integer fields, for which the tables take only the offset from the
// headers. Text sizes come from a header count of UTF-16 units times two.
constexpr int kU16 = 2;
constexpr int kU32 = 4;
constexpr int kU64 = 8;

// The table is a function-local static, built on the first call and kept until exit, so the
// reference returned here and the pointers held by allLayouts stay valid. The other layout
// functions work the same way.
const Layout &userRecordLayout()
{
    using R = UserRecord;
    // The tail is packed without gaps: the cookie ends at 468 + 512 = 980, the two hosts at 996
    // and 1012, and the ports at 1014 and 1016, so the record must have at least 1016 bytes. Gaps
    // elsewhere are accepted, such as bytes 292 to 295 before the location.
    static const Layout layout { "UserRecord", int(sizeof(R)),
        {
            { "user id", R::kUserIdOffset, kU64, 0, 8 },
            { "account", R::kAccountOffset, 2 * R::kAccountUnits, 8, 32 },
            { "nickname", R::kNicknameOffset, 2 * R::kNicknameUnits, 40, 32 },
            { "signature", R::kSignatureOffset, 2 * R::kSignatureUnits, 72, 128 },
            { "birth date", R::kBirthDateOffset, R::kBirthDateBytes, 200, 80 },
            { "age", R::kAgeOffset, kU32, 280, 4 },
            { "sex", R::kSexOffset, kU32, 284, 4 },
            { "experience", R::kExperienceOffset, kU32, 288, 4 },
            { "location", R::kLocationOffset, 2 * R::kLocationUnits, 296, 128 },
            { "popularity", R::kPopularityOffset, kU64, 424, 8 },
            { "charm", R::kCharmOffset, kU64, 432, 8 },
            { "picture extension", R::kPictureExtOffset, R::kPictureExtBytes, 440, 8 },
            { "picture id", R::kPictureIdOffset, kU32, 448, 4 },
            { "cookie version", R::kCookieVersionOffset, kU64, 456, 8 },
            { "cookie length", R::kCookieLengthOffset, kU32, 464, 4 },
            { "cookie", R::kCookieOffset, R::kCookieMax, 468, 512 },
            { "first gate host", R::kGateHost1Offset, R::kGateHostBytes, 980, 16 },
            { "second gate host", R::kGateHost2Offset, R::kGateHostBytes, 996, 16 },
            { "first gate port", R::kGatePort1Offset, kU16, 1012, 2 },
            { "second gate port", R::kGatePort2Offset, kU16, 1014, 2 },
        } };
    return layout;
}

const Layout &channelInfoLayout()
{
    using R = ChannelInfo;
    // From the description on, the fields follow each other directly: 320 + 512 = 832, + 12 = 844,
    // + 256 = 1100, + 512 = 1612, + 4 = 1616. Changing one unit count here breaks its size row and
    // either leaves a gap or runs into the next field.
    static const Layout layout { "ChannelInfo", int(sizeof(R)),
        {
            { "zone id", R::kZoneIdOffset, kU32, 0, 4 },
            { "name", R::kNameOffset, 2 * R::kNameUnits, 4, 256 },
            { "server id", R::kServerIdOffset, kU32, 272, 4 },
            { "mode", R::kModeOffset, kU32, 284, 4 },
            { "role", R::kRoleOffset, kU32, 292, 4 },
            { "description", R::kDescriptionOffset, 2 * R::kDescriptionUnits, 320, 512 },
            { "picture extension", R::kPictureExtOffset, 2 * R::kPictureExtUnits, 832, 12 },
            { "card format", R::kCardFormatOffset, 2 * R::kCardFormatUnits, 844, 256 },
            { "welcome", R::kWelcomeOffset, 2 * R::kWelcomeUnits, 1100, 512 },
            { "members", R::kMembersOffset, kU32, 1612, 4 },
            { "experience", R::kExperienceOffset, kU64, 1616, 8 },
        } };
    return layout;
}

const Layout &curRoomInfoLayout()
{
    using R = CurRoomInfo;
    // The group id sits at 276 + 512 = 788, which is not a multiple of 8, so it can't be assumed
    // to be aligned for a 64-bit access.
    static const Layout layout { "CurRoomInfo", int(sizeof(R)),
        {
            { "zone id", R::kZoneIdOffset, kU32, 0, 4 },
            { "name", R::kNameOffset, 2 * R::kNameUnits, 20, 256 },
            { "entry text", R::kEntryTextOffset, 2 * R::kEntryTextUnits, 276, 512 },
            { "group id", R::kGroupIdOffset, kU64, 788, 8 },
            { "group count", R::kGroupCountOffset, kU32, 796, 4 },
        } };
    return layout;
}

const Layout &groupRecordLayout()
{
    using R = GroupRecord;
    // The chat rules are one block of eleven 32-bit values, 11 * 4 = 44 bytes, from 168 up to 212.
    // Only the start and the total are checked here, not the single rules.
    static const Layout layout { "GroupRecord", int(sizeof(R)),
        {
            { "zone id", R::kZoneIdOffset, kU32, 0, 4 },
            { "group id", R::kGroupIdOffset, kU64, 4, 8 },
            { "parent id", R::kParentIdOffset, kU64, 12, 8 },
            { "name", R::kNameOffset, 2 * R::kNameUnits, 20, 128 },
            { "app mode", R::kAppModeOffset, kU32, 148, 4 },
            { "flags", R::kFlagsOffset, kU32, 156, 4 },
            { "mic time", R::kMicTimeOffset, kU32, 160, 4 },
            { "user limit", R::kUserLimitOffset, kU32, 164, 4 },
            { "chat rules", R::kChatRulesOffset, 11 * kU32, 168, 44 },
        } };
    return layout;
}

const Layout &userRoomInfoLayout()
{
    using R = UserRoomInfo;
    // The table lists selected fields, not a full cover: the nickname ends at 88 + 64 = 152 and
    // the next entry starts at 408. Neither check complains about the bytes between.
    static const Layout layout { "UserRoomInfo", int(sizeof(R)),
        {
            { "zone id", R::kZoneIdOffset, kU32, 0, 4 },
            { "group id", R::kGroupIdOffset, kU64, 4, 8 },
            { "signature", R::kSignatureOffset, 2 * R::kSignatureUnits, 16, 64 },
            { "user id", R::kUserIdOffset, kU64, 80, 8 },
            { "nickname", R::kNicknameOffset, 2 * R::kNicknameUnits, 88, 64 },
            { "identity", R::kIdentityOffset, kU32, 408, 4 },
            { "rights", R::kRightsOffset, kU32, 412, 4 },
            { "gender", R::kGenderOffset, kU32, 424, 4 },
            { "level", R::kLevelOffset, kU32, 428, 4 },
            { "flowers", R::kFlowersOffset, kU64, 436, 8 },
            { "live permission", R::kLivePermissionOffset, kU64, 452, 8 },
            { "picture id", R::kPictureIdOffset, kU32, 460, 4 },
            { "location", R::kLocationOffset, 2 * R::kLocationUnits, 464, 128 },
        } };
    return layout;
}

const Layout &micModeInfoLayout()
{
    using R = MicModeInfo;
    // Mode and mic open are single bytes next to each other, at 24 and 25; reading either as a
    // wider integer would mix in its neighbours. The last field ends at 36 + 4 = 40, the size that
    // the GroupMicInfo table expects of the whole record.
    static const Layout layout { "MicModeInfo", int(sizeof(R)),
        {
            { "group id", R::kGroupIdOffset, kU64, 0, 8 },
            { "mode", R::kModeOffset, 1, 24, 1 },
            { "mic open", R::kMicOpenOffset, 1, 25, 1 },
            { "mic time", R::kMicTimeOffset, kU32, 32, 4 },
            { "change kind", R::kChangeKindOffset, kU32, 36, 4 },
        } };
    return layout;
}

const Layout &groupMicInfoLayout()
{
    // MicModeInfo is embedded as a whole, so its own offsets add to 56: its mode byte, for
    // example, is at 56 + 24 = 80. The expected 40 also pins sizeof(MicModeInfo), so growing that
    // record fails here too.
    static const Layout layout { "GroupMicInfo", int(sizeof(GroupMicInfo)),
        {
            { "mic settings", GroupMicInfo::kModeInfoOffset, int(sizeof(MicModeInfo)), 56, 40 },
        } };
    return layout;
}

const Layout &gateLoginRecordLayout()
{
    using R = GateLoginRecord;
    // The hosts have 32 bytes each here but 16 in UserRecord, so host fields can't be copied
    // between the two records with one common size. The cookie has 512 bytes in both, here from
    // 104 up to 616.
    static const Layout layout { "GateLoginRecord", int(sizeof(R)),
        {
            { "first gate host", R::kGateHost1Offset, R::kGateHostBytes, 0, 32 },
            { "second gate host", R::kGateHost2Offset, R::kGateHostBytes, 32, 32 },
            { "first gate port", R::kGatePort1Offset, kU16, 64, 2 },
            { "second gate port", R::kGatePort2Offset, kU16, 66, 2 },
            { "user id", R::kUserIdOffset, kU64, 68, 8 },
            { "gate value", R::kGateSessionOffset, kU64, 80, 8 },
            { "platform version", R::kPlatformVersionOffset, kU32, 88, 4 },
            { "cookie version", R::kCookieVersionOffset, kU64, 92, 8 },
            { "cookie length", R::kCookieLengthOffset, kU32, 100, 4 },
            { "cookie", R::kCookieOffset, R::kCookieMax, 104, 512 },
        } };
    return layout;
}

const Layout &anchorRoomRecordLayout()
{
    using R = AnchorRoomRecord;
    // The bound is the declared kSize rather than a sizeof. It must be at least 284, where the
    // model field ends (280 + 4).
    static const Layout layout { "AnchorRoomRecord", R::kSize,
        {
            { "anchor id", R::kAnchorIdOffset, kU64, 0, 8 },
            { "nick", R::kNickOffset, 2 * R::kNickUnits, 8, 128 },
            { "user number", R::kUserNumOffset, kU32, 136, 4 },
            { "zone id", R::kZoneIdOffset, kU32, 140, 4 },
            { "group id", R::kGroupIdOffset, kU64, 144, 8 },
            { "group name", R::kGroupNameOffset, 2 * R::kGroupNameUnits, 152, 128 },
            { "model", R::kModelOffset, kU32, 280, 4 },
        } };
    return layout;
}

const Layout &anchorUserNumRecordLayout()
{
    using R = AnchorUserNumRecord;
    // The user number ends at 8 + 4 = 12, so a kSize below 12 would fail its row.
    static const Layout layout { "AnchorUserNumRecord", R::kSize,
        {
            { "anchor id", R::kAnchorIdOffset, kU64, 0, 8 },
            { "user number", R::kUserNumOffset, kU32, 8, 4 },
        } };
    return layout;
}

// Notice data: offsets from the first byte after the 8-byte head (a field given as block offset N is at N - 8).
const Layout &startSpeakNoticeLayout()
{
    using N = SpeakNotice;
    // The expected values keep the block offset visible: 64 - 8 = 56 for timed and 68 - 8 = 60 for
    // seconds. The last ends at 64, the least that kStartMinLength may be.
    static const Layout layout { "start speak", N::kStartMinLength,
        {
            { "speaker id", N::kUserIdOffset, kU64, 20 - 8, 8 },
            { "group id", N::kGroupIdOffset, kU64, 28 - 8, 8 },
            { "timed", N::kTimedOffset, kU32, 64 - 8, 4 },
            { "seconds", N::kSecondsOffset, kU32, 68 - 8, 4 },
        } };
    return layout;
}

const Layout &stopSpeakNoticeLayout()
{
    using N = SpeakNotice;
    // Uses the same user id constant as the start notice but a bound of its own: the id covers
    // data bytes 12 to 19, so kStopMinLength must be at least 20.
    static const Layout layout { "stop speak", N::kStopMinLength,
        {
            { "speaker id", N::kUserIdOffset, kU64, 20 - 8, 8 },
        } };
    return layout;
}

const Layout &enterGroupNoticeLayout()
{
    using N = EnterGroupNotice;
    // The offset is already counted from the data, with no 8 to take off; the id ends at 28, which
    // the minimum length must reach.
    static const Layout layout { "enter group", N::kMinLength,
        {
            { "group id", N::kGroupIdOffset, kU64, 20, 8 },
        } };
    return layout;
}

const Layout &sysPopNoticeLayout()
{
    using N = SysPopNotice;
    // Each length stands directly before its text: 8 + 4 = 12 for the content, then 12 + 2048 =
    // 2060 for the format length and 2064 for the format. The two field sizes are in bytes, so
    // they are not doubled. The end, 2064 + 1024 = 3088, must fit in kLength.
    static const Layout layout { "system pop-up", N::kLength,
        {
            { "message id", N::kMessageIdOffset, kU32, 0, 4 },
            { "message type", N::kMessageTypeOffset, kU32, 4, 4 },
            { "content length", N::kContentLengthOffset, kU32, 8, 4 },
            { "content", N::kContentOffset, N::kContentField, 12, 2048 },
            { "format length", N::kFormatLengthOffset, kU32, 2060, 4 },
            { "format", N::kFormatOffset, N::kFormatField, 2064, 1024 },
        } };
    return layout;
}

const Layout &zoneInfoNoticeLayout()
{
    using N = ZoneInfoNotice;
    // The flags end at 52 + 4 = 56, which sets the least value of kMinLength. The flowers start at
    // 28, which is not aligned for a 64-bit value.
    static const Layout layout { "zone info", N::kMinLength,
        {
            { "user id", N::kUserIdOffset, kU64, 0, 8 },
            { "experience", N::kExperienceOffset, kU64, 8, 8 },
            { "flowers", N::kFlowersOffset, kU64, 28, 8 },
            { "flags", N::kFlagsOffset, kU32, 52, 4 },
        } };
    return layout;
}

const Layout &followEnterNoticeLayout()
{
    using N = FollowEnterNotice;
    // The password is entered with one byte, so the minimum length has to reach only its first
    // byte, 276 + 1 = 277. How far the password runs after that is not checked here.
    static const Layout layout { "follow enter", N::kMinLength,
        {
            { "zone id", N::kZoneIdOffset, kU32, 0, 4 },
            { "group id", N::kGroupIdOffset, kU64, 4, 8 },
            { "password", N::kPasswordOffset, 1, 276, 1 },
        } };
    return layout;
}

const Layout &noticeInfoNoticeLayout()
{
    using N = NoticeInfoNotice;
    // 0x1810 is 6160, so the text takes 6160 - 16 = 6144 bytes, or 3072 UTF-16 units, and kLength
    // must be at least 6160.
    static const Layout layout { "notice info", N::kLength,
        {
            { "kind", N::kKindOffset, kU32, 0, 4 },
            { "zone id", N::kZoneIdOffset, kU32, 4, 4 },
            { "group id", N::kGroupIdOffset, kU64, 8, 8 },
            { "text", N::kTextOffset, 2 * N::kTextUnits, 16, 0x1810 - 16 },
        } };
    return layout;
}

const Layout &noticeChangeNoticeLayout()
{
    using N = NoticeChangeNotice;
    // The group id starts at 4, right after the 32-bit zone id, with no padding to an 8-byte
    // boundary; the kind follows at 4 + 8 = 12 and ends at 16.
    static const Layout layout { "notice change", N::kMinLength,
        {
            { "zone id", N::kZoneIdOffset, kU32, 0, 4 },
            { "group id", N::kGroupIdOffset, kU64, 4, 8 },
            { "kind", N::kKindOffset, kU32, 12, 4 },
        } };
    return layout;
}

const Layout &giftCountNoticeLayout()
{
    using N = GiftCountNotice;
    // The answer code lies inside the first 56 bytes, ahead of the three 64-bit values that run
    // from 56 to 80.
    static const Layout layout { "gift count", N::kMinLength,
        {
            { "answer code", N::kCodeOffset, kU32, 8, 4 },
            { "gift id", N::kGiftIdOffset, kU64, 56, 8 },
            { "count", N::kCountOffset, kU64, 64, 8 },
            { "seconds", N::kSecondsOffset, kU64, 72, 8 },
        } };
    return layout;
}

const Layout &recvGiftNoticeLayout()
{
    using N = RecvGiftNotice;
    // Five 64-bit values in a row from 56, ending at 88 + 8 = 96. Offsets 56 and 64 hold the gift
    // id and count in the gift count notice but the giver and receiver here, so the two notices
    // can't share a reader of these offsets.
    static const Layout layout { "received gift", N::kMinLength,
        {
            { "giver id", N::kGiverIdOffset, kU64, 56, 8 },
            { "receiver id", N::kReceiverIdOffset, kU64, 64, 8 },
            { "kind", N::kKindOffset, kU64, 72, 8 },
            { "count", N::kCountOffset, kU64, 80, 8 },
            { "total", N::kTotalOffset, kU64, 88, 8 },
        } };
    return layout;
}

const Layout &micCardRecordLayout()
{
    using R = MicCardRecord;
    // The expected 20 bytes fix kSlots at five 32-bit values for both arrays. With a sixth slot
    // the pictures would end at 8 + 24 = 32, past the checksums' start at 28.
    static const Layout layout { "MicCardRecord", int(sizeof(R)),
        {
            { "user id", R::kUserIdOffset, kU64, 0, 8 },
            { "pictures", R::kPictureOffset, R::kSlots * kU32, 8, 20 },
            { "checksums", R::kChecksumOffset, R::kSlots * kU32, 28, 20 },
            { "level", R::kLevelOffset, kU64, 48, 8 },
            { "second level", R::kLevel2Offset, kU64, 64, 8 },
        } };
    return layout;
}

const Layout &micUserAwardNoticeLayout()
{
    using N = MicUserAwardNotice;
    // The size of the codes is taken from the minimum length, so this row pins that length too: 12
    // + 256 = 268. Changing kMinLength alone makes the size check fail.
    static const Layout layout { "MicUserAwardNotice", N::kMinLength,
        {
            { "user id", N::kUserIdOffset, kU64, 0, 8 },
            { "count", N::kCountOffset, kU32, 8, 4 },
            { "codes", N::kCodesOffset, N::kMinLength - N::kCodesOffset, 12, 256 },
        } };
    return layout;
}

const Layout &micQueueOperateNoticeLayout()
{
    using N = MicQueueOperateNotice;
    // The operation is a single byte after the two ids, so kMinLength must be at least 36 + 1 =
    // 37.
    static const Layout layout { "mic queue operation", N::kMinLength,
        {
            { "operator id", N::kOperatorIdOffset, kU64, 20, 8 },
            { "target id", N::kTargetIdOffset, kU64, 28, 8 },
            { "operation", N::kOperationOffset, 1, 36, 1 },
        } };
    return layout;
}

// The first two chat rules, read apart from the rest.
const Layout &groupTextPacingLayout()
{
    using R = GroupRecord;
    // These two values are the first eight bytes of the chat rules, 168 to 175. They need a table
    // of their own, since in the GroupRecord table they would count as overlapping that block.
    static const Layout layout { "GroupRecord text pacing", int(sizeof(R)),
        {
            { "text pacing", R::kLimitTextSendOffset, kU32, 168, 4 },
            { "text pacing seconds", R::kLimitTextSendTimeOffset, kU32, 172, 4 },
        } };
    return layout;
}

const Layout &groupModifyNoticeLayout()
{
    using N = GroupModifyNotice;
    // The bound covers exactly one item, as the table describes only the first. Its property is at
    // the item's start and its value 1028 bytes in, at 24 + 1028 = 1052, so an item must have at
    // least 1032 bytes.
    static const Layout layout { "group modify", N::kItemsOffset + N::kItemSize,
        {
            { "group id", N::kGroupIdOffset, kU64, 4, 8 },
            { "item count", N::kCountOffset, kU32, 20, 4 },
            { "first property", N::kItemsOffset + N::kPropertyOffset, kU32, 24, 4 },
            { "first value", N::kItemsOffset + N::kValueOffset, kU32, 24 + 1028, 4 },
        } };
    return layout;
}

const Layout &divertNoticeLayout()
{
    using N = DivertNotice;
    // The password follows the operator id directly, 16 + 8 = 24, and its 256 bytes end at 280,
    // all of which kMinLength must cover.
    static const Layout layout { "divert", N::kMinLength,
        {
            { "group id", N::kGroupIdOffset, kU64, 4, 8 },
            { "operator id", N::kOperatorIdOffset, kU64, 16, 8 },
            { "password", N::kPasswordOffset, N::kPasswordBytes, 24, 256 },
        } };
    return layout;
}

const Layout &defaultMsgNoticeLayout()
{
    using N = DefaultMsgNotice;
    // The whole text field counts toward the minimum, 64 + 2048 = 2112 bytes, however short the
    // text in it is.
    static const Layout layout { "default message", N::kMinLength,
        {
            { "text length", N::kLengthOffset, kU32, 60, 4 },
            { "text", N::kTextOffset, N::kTextBytes, 64, 2048 },
        } };
    return layout;
}

const Layout &movedUserNoticeLayout()
{
    using N = MovedUserNotice;
    // The two ids lie apart: the user id ends at 20 and the new group id starts at 64, ending at
    // 72.
    static const Layout layout { "moved user", N::kMinLength,
        {
            { "user id", N::kUserIdOffset, kU64, 12, 8 },
            { "new group id", N::kToGroupOffset, kU64, 64, 8 },
        } };
    return layout;
}

const Layout &voiceNoticeLayout()
{
    using N = VoiceNotice;
    // Packed without padding: 0 + 4 = 4, 4 + 8 = 12, 12 + 8 = 20, so both 64-bit ids start off an
    // 8-byte boundary.
    static const Layout layout { "voice on or off", N::kMinLength,
        {
            { "zone id", N::kZoneIdOffset, kU32, 0, 4 },
            { "group id", N::kGroupIdOffset, kU64, 4, 8 },
            { "user id", N::kUserIdOffset, kU64, 12, 8 },
        } };
    return layout;
}

const Layout &delGroupNoticeLayout()
{
    using N = DelGroupNotice;
    // The name has 64 units, 128 bytes, between the two ids: 8 + 128 = 136, and the operator id
    // ends at 144.
    static const Layout layout { "group deleted", N::kMinLength,
        {
            { "group id", N::kGroupIdOffset, kU64, 0, 8 },
            { "name", N::kNameOffset, 2 * N::kNameUnits, 8, 128 },
            { "operator id", N::kOperatorIdOffset, kU64, 136, 8 },
        } };
    return layout;
}

const Layout &kickoutNoticeLayout()
{
    using N = KickoutNotice;
    // The kind is read as a 64-bit value here, while the notice info and notice change tables have
    // a 32-bit kind. It ends at 40 + 8 = 48.
    static const Layout layout { "kicked out", N::kMinLength,
        {
            { "zone id", N::kZoneIdOffset, kU32, 28, 4 },
            { "kind", N::kKindOffset, kU64, 40, 8 },
        } };
    return layout;
}

// The queue's ids start after a 56-byte head: the first at 64 of the block, the last that fits at 8192.
const Layout &micQueueNoticeLayout()
{
    using N = MicQueueNotice;
    // Checking the first and last id covers the array between them: 56 + 8 * (kMaxIds - 1) must be
    // 8184, which gives 1017 ids. The last one ends at 8192, the end of the data, so one more
    // would not fit.
    static const Layout layout { "mic queue", N::kIdsOffset + N::kIdSize * N::kMaxIds,
        {
            { "first id", N::kIdsOffset, kU64, 64 - 8, 8 },
            { "last id", N::kIdsOffset + N::kIdSize * (N::kMaxIds - 1), kU64, 8192 - 8, 8 },
        } };
    return layout;
}

// The columns are declared on each call because every test function has its own data table. Their
// names and the int type must match the fetches in checkField.
void addRows(const Layout &layout)
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedOffset");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("layoutSize");
    for (const Field &field : layout.fields)
        QTest::newRow(field.name) << field.offset << field.size << field.expectedOffset << field.expectedSize
                                  << layout.size;
}

// The order fixes the index that fieldsDoNotOverlap uses to find its layout again. Pointers are
// enough, as the layouts are statics that are not destroyed during the run.
const std::vector<const Layout *> &allLayouts()
{
    static const std::vector<const Layout *> layouts { &userRecordLayout(), &channelInfoLayout(), &curRoomInfoLayout(),
        &groupRecordLayout(), &userRoomInfoLayout(), &micModeInfoLayout(), &groupMicInfoLayout(),
        &gateLoginRecordLayout(), &anchorRoomRecordLayout(), &anchorUserNumRecordLayout(), &startSpeakNoticeLayout(),
        &stopSpeakNoticeLayout(), &enterGroupNoticeLayout(), &sysPopNoticeLayout(), &zoneInfoNoticeLayout(),
        &followEnterNoticeLayout(), &noticeInfoNoticeLayout(), &noticeChangeNoticeLayout(), &giftCountNoticeLayout(),
        &recvGiftNoticeLayout(), &micQueueOperateNoticeLayout(), &groupModifyNoticeLayout(), &divertNoticeLayout(),
        &defaultMsgNoticeLayout(), &groupTextPacingLayout(), &micQueueNoticeLayout(), &movedUserNoticeLayout(),
        &voiceNoticeLayout(), &delGroupNoticeLayout(), &kickoutNoticeLayout(), &micCardRecordLayout(),
        &micUserAwardNoticeLayout() };
    return layouts;
}

} // namespace

// Each field of each record and notice layout at the offset and with the size of the engine's format, inside
// the record (or inside the data length a reader requires).
class tst_RecordLayouts : public QObject
{
    Q_OBJECT

private:
    // Kept out of the slots so that QtTest does not run it as a test without data. It fetches from
    // the current row of whichever slot calls it. For the UserRecord cookie it compares 468 and
    // 512 with the expected pair, then requires 980 to be within the record.
    void checkField()
    {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(int, expectedOffset);
        QFETCH(int, expectedSize);
        QFETCH(int, layoutSize);
        QCOMPARE(offset, expectedOffset);
        QCOMPARE(size, expectedSize);
        // An end equal to the layout size is accepted, as the last field may fill the record
        // completely.
        QVERIFY(offset >= 0 && offset + size <= layoutSize);
    }

private slots:
    // QtTest pairs the functions by name: groupTextPacing_data fills the rows, then
    // groupTextPacing runs once for each. The pairs below follow the same pattern, and a slip in a
    // name would leave checkField without its columns.
    void groupTextPacing_data() { addRows(groupTextPacingLayout()); }
    void groupTextPacing() { checkField(); }
    void groupModifyNotice_data() { addRows(groupModifyNoticeLayout()); }
    void groupModifyNotice() { checkField(); }
    void divertNotice_data() { addRows(divertNoticeLayout()); }
    void divertNotice() { checkField(); }
    void defaultMsgNotice_data() { addRows(defaultMsgNoticeLayout()); }
    void defaultMsgNotice() { checkField(); }
    void userRecord_data() { addRows(userRecordLayout()); }
    void userRecord() { checkField(); }
    void channelInfo_data() { addRows(channelInfoLayout()); }
    void channelInfo() { checkField(); }
    void curRoomInfo_data() { addRows(curRoomInfoLayout()); }
    void curRoomInfo() { checkField(); }
    void groupRecord_data() { addRows(groupRecordLayout()); }
    void groupRecord() { checkField(); }
    void userRoomInfo_data() { addRows(userRoomInfoLayout()); }
    void userRoomInfo() { checkField(); }
    void micModeInfo_data() { addRows(micModeInfoLayout()); }
    void micModeInfo() { checkField(); }
    void groupMicInfo_data() { addRows(groupMicInfoLayout()); }
    void groupMicInfo() { checkField(); }
    void gateLoginRecord_data() { addRows(gateLoginRecordLayout()); }
    void gateLoginRecord() { checkField(); }
    void anchorRoomRecord_data() { addRows(anchorRoomRecordLayout()); }
    void anchorRoomRecord() { checkField(); }
    void anchorUserNumRecord_data() { addRows(anchorUserNumRecordLayout()); }
    void anchorUserNumRecord() { checkField(); }
    void startSpeakNotice_data() { addRows(startSpeakNoticeLayout()); }
    void startSpeakNotice() { checkField(); }
    void stopSpeakNotice_data() { addRows(stopSpeakNoticeLayout()); }
    void stopSpeakNotice() { checkField(); }
    void enterGroupNotice_data() { addRows(enterGroupNoticeLayout()); }
    void enterGroupNotice() { checkField(); }
    void sysPopNotice_data() { addRows(sysPopNoticeLayout()); }
    void sysPopNotice() { checkField(); }
    void zoneInfoNotice_data() { addRows(zoneInfoNoticeLayout()); }
    void zoneInfoNotice() { checkField(); }
    void followEnterNotice_data() { addRows(followEnterNoticeLayout()); }
    void followEnterNotice() { checkField(); }
    void noticeInfoNotice_data() { addRows(noticeInfoNoticeLayout()); }
    void noticeInfoNotice() { checkField(); }
    void noticeChangeNotice_data() { addRows(noticeChangeNoticeLayout()); }
    void noticeChangeNotice() { checkField(); }
    void giftCountNotice_data() { addRows(giftCountNoticeLayout()); }
    void giftCountNotice() { checkField(); }
    void recvGiftNotice_data() { addRows(recvGiftNoticeLayout()); }
    void recvGiftNotice() { checkField(); }
    void micQueueOperateNotice_data() { addRows(micQueueOperateNoticeLayout()); }
    void micQueueOperateNotice() { checkField(); }
    void micQueueNotice_data() { addRows(micQueueNoticeLayout()); }
    void micQueueNotice() { checkField(); }
    void movedUserNotice_data() { addRows(movedUserNoticeLayout()); }
    void movedUserNotice() { checkField(); }
    void voiceNotice_data() { addRows(voiceNoticeLayout()); }
    void voiceNotice() { checkField(); }
    void delGroupNotice_data() { addRows(delGroupNoticeLayout()); }
    void delGroupNotice() { checkField(); }
    void kickoutNotice_data() { addRows(kickoutNoticeLayout()); }
    void kickoutNotice() { checkField(); }
    void micCardRecord_data() { addRows(micCardRecordLayout()); }
    void micCardRecord() { checkField(); }
    void micUserAwardNotice_data() { addRows(micUserAwardNoticeLayout()); }
    void micUserAwardNotice() { checkField(); }

    // No two fields of a layout share a byte: a field written past its end would land in the next one.
    void fieldsDoNotOverlap_data()
    {
        // Rows carry the position in allLayouts, not the layout itself, so the test function must
        // look it up in the same list.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < allLayouts().size(); ++i)
            QTest::newRow(allLayouts()[i]->name) << int(i);
    }

    void fieldsDoNotOverlap()
    {
        QFETCH(int, index);
        // A copy, because sorting would otherwise reorder the shared table, which is const.
        std::vector<Field> fields = allLayouts()[size_t(index)]->fields;
        // The tables need not be written in offset order. Once sorted, comparing neighbours is
        // enough: if each field ends before the next one starts, no two further apart can meet.
        std::sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.offset < b.offset; });
        // Starting at 1 lets a layout with a single field pass without a comparison. Touching
        // fields are allowed: the UserRecord cookie ends at 980, where the first gate host starts,
        // while one byte more would give 981 and fail.
        for (size_t i = 1; i < fields.size(); ++i)
            QVERIFY2(fields[i - 1].offset + fields[i - 1].size <= fields[i].offset,
                qPrintable(QStringLiteral("%1 runs into %2").arg(fields[i - 1].name, fields[i].name)));
    }
};

HALVI_TEST_MAIN(tst_RecordLayouts)
#include "tst_RecordLayouts.moc"
