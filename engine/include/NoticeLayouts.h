#pragma once

#include <cstdint>

// The data of the engine's notices: byte offsets from the first data byte after the 8-byte head, and the
// least data length a reader needs. The engine writes these fields and the client reads them; both take
// them from here. Integers are little-endian; texts are zero-terminated when shorter than their field.

// C_LOGIN_MSG, C_SSO_LOGIN_MSG and C_GATE_LOGIN_MSG: an accepted sign-in names the user.
struct SignInAnswer
{
    static constexpr int kUserIdOffset = 0; // uint64
};

// C_CHANNEL_GETLIST_MSG: the channel list is there; it holds this many public zones.
struct ChannelListAnswer
{
    static constexpr int kPublicCountOffset = 0; // uint32
};

// C_COLLECT_ZONE_MSG, C_UNCOLLECT_ZONE_MSG and C_FIND_ZONE_MSG: the zone the answer is about.
struct ZoneIdAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// C_START_SPEAK_NOTIFY and C_STOP_SPEAK_NOTIFY: a speaker took or left the microphone.
struct SpeakNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kUserIdOffset = 12; // uint64, the speaker
    static constexpr int kGroupIdOffset = 20; // uint64
    static constexpr int kTimedOffset = 56; // uint32, start only: 1 when the speaker's time is limited
    static constexpr int kSecondsOffset = 60; // int32, start only
    static constexpr int kStartMinLength = 0x40;
    static constexpr int kStopMinLength = 0x38;
};

// C_ENTER_GROUP_MSG: the user is in a group now.
struct EnterGroupNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kGroupIdOffset = 20; // uint64, the group entered
    static constexpr int kMinLength = 56;
};

// C_ENTER_ZOON_MSG: the answer to entering a zone; a refusal carries only the zone id.
struct EnterZoneNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kServerIdOffset = 4; // uint32
    static constexpr int kGroupIdOffset = 8; // uint64
    static constexpr int kUserIdOffset = 16; // uint64
    static constexpr int kLength = 56;
};

// C_ZONE_ENTERED_NOTIFY and C_CUR_GROUP_USER_NOTIFY: the zone's groups, then the group's users, are known.
struct ZoneGroupNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kUserCountOffset = 12; // uint32, C_CUR_GROUP_USER_NOTIFY only
};

// C_CHANGE_GROUP_MSG: the answer to the user's own move; the result says whether it was refused.
struct ChangeGroupAnswer
{
    static constexpr int kUserIdOffset = 12; // uint64
};

// C_CHANGE_GROUP_NOTIFY: a user was moved from one group into another.
struct ChangeGroupNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kFromGroupOffset = 4; // uint64
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kToGroupOffset = 64; // uint64
};

// C_USER_ENTER_NOTIFY: a user came into the current group.
struct UserEnterNotice
{
    static constexpr int kUserIdOffset = 0; // uint64
};

// C_USER_LEAVE_NOTIFY: a user left the current group.
struct UserLeaveNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kLength = 56;
};

// C_MIC_QUEUE_NOTIFY: the waiting queue, an array of uint64 user ids after a 56-byte head, first speaker
// first; the data length is 56 + 8 per id.
struct MicQueueNotice
{
    static constexpr int kIdsOffset = 56;
    static constexpr int kIdSize = 8;
    // As many as the 8192 data bytes hold after the head.
    static constexpr int kMaxIds = 1017;
};

// C_OPERATE_MSG: a refused operation on a user.
struct OperateAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kTargetIdOffset = 12; // uint64
};

// C_USER_RIGHT_NOTIFY: a user was punished or pardoned.
struct UserRightNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64, the target's group
    static constexpr int kOperatorIdOffset = 20; // uint64
    static constexpr int kTargetIdOffset = 28; // uint64
    static constexpr int kTargetNameOffset = 36; // UTF-16
    static constexpr int kTargetNameUnits = 32;
    static constexpr int kKindOffset = 100; // uint8
    static constexpr int kSecondsOffset = 104; // uint32
    static constexpr int kReasonOffset = 112; // UTF-8
    static constexpr int kReasonBytes = 512;
    static constexpr int kLength = 624;
};

// C_CHAT_MSG_NOTIFY: one chat message record, laid out as ChatMsgInfoEx.h gives it, then its extra bytes.

// C_ZONE_USERNUM_MSG: pairs of uint32 zone id and uint32 user number.
struct ZoneUserNumNotice
{
    static constexpr int kPairSize = 8;
    static constexpr int kZoneIdOffset = 0; // in a pair
    static constexpr int kUserNumOffset = 4; // in a pair
};

// C_USER_IMAGE_READY_MSG: a user's picture was fetched into the application directory's "img/user/".
struct UserImageReadyNotice
{
    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kLength = 8;
};

// C_CREATE_ZONE_MSG: the new room.
struct CreateZoneAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// C_WEB_AUTOLOGIN_MSG: the page kind (3 manager page, 4 dark-list page), then the address as UTF-16 filling the
// rest of the data, without a terminator.
struct WebAutoLoginAnswer
{
    static constexpr int kKindOffset = 0; // uint32
    static constexpr int kAddressOffset = 4;
};

// C_QUERY_CREATE_ZONE_MSG: the room id offered for a new room, then how many rooms the user may still create.
struct QueryCreateZoneAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kAllowedOffset = 4; // uint32
};

// C_VERSION_CHECK_MSG: a result that is not 0 means the check was answered.
struct VersionCheckAnswer
{
    static constexpr int kForcedOffset = 0; // uint32, not 0: the update is forced
    static constexpr int kVersionOffset = 4; // 8-bit text, "0" when the client is the newest
    static constexpr int kVersionChars = 19; // in a field of 20 bytes
};

// C_ZONE_INFO_NOTIFY: a user's score in the zone changed.
struct ZoneInfoNotice
{
    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kExperienceOffset = 8; // uint64
    static constexpr int kHeadImageOffset = 16; // uint32, the head image's id
    static constexpr int kFlowersOffset = 28; // uint64, the user's flower total
    static constexpr int kLivePermissionOffset = 44; // uint32, not 0: the user may go live in the group
    static constexpr int kFlagsOffset = 52; // uint32
    static constexpr uint32_t kFlagFlowersChanged = 1;
    static constexpr uint32_t kFlagLivePermissionChanged = 2;
    static constexpr uint32_t kFlagScoreChanged = 4;
    static constexpr uint32_t kFlagHeadImageChanged = 8;
    static constexpr int kMinLength = 60;
};

// C_OPEN_MODEL_MIC_NOTIFY and C_CLOSE_MODEL_MIC_NOTIFY: a user opened or closed the live mic.
struct LiveMicNotice
{
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kMinLength = 56;
};

// C_FLASH_CTRL_NOTIFY: the server's live-video control.
struct FlashCtrlNotice
{
    static constexpr int kCommandOffset = 32; // uint32
    static constexpr int kValueOffset = 36; // uint32
    static constexpr int kMinLength = 56;

    static constexpr uint32_t kAskMic = 10;
    static constexpr uint32_t kStartPublishing = 11;
    static constexpr uint32_t kStopPublishing = 12;
    static constexpr uint32_t kOpenSpeedTest = 13;
    static constexpr uint32_t kSpeakerMute = 15;
};

// C_NETSPEED_RESULT_NOTIFY: a speed test's result. The two texts are NUL-terminated UTF-8 inside the notice's
// data, found at the offsets their fields hold.
struct NetSpeedResultNotice
{
    static constexpr int kAdvisedOffset = 8; // uint32
    static constexpr int kDownloadOffset = 32; // uint32
    static constexpr int kUploadOffset = 36; // uint32
    static constexpr int kIpTextOffset = 40; // uint32, where the IP address's text starts
    static constexpr int kAddressTextOffset = 48; // uint32, where the test address's text starts
    static constexpr int kMinLength = 56;
};

// C_ORDER_STATUS_NOTIFY and the two codes after it: 6103 subscribed and 6104 unsubscribed carry the anchor's
// subscriber count; 6105, one anchor's status, carries the anchor, the own subscription and the count.
struct OrderStatusNotice
{
    static constexpr int kCountOffset = 0; // uint64, 6103 and 6104
    static constexpr int kMinLength = 8;
    static constexpr int kAnchorIdOffset = 0; // uint64, 6105
    static constexpr int kSubscribedOffset = 8; // uint64, 6105
    static constexpr int kStatusCountOffset = 16; // uint64, 6105
    static constexpr int kStatusMinLength = 24;
};

// C_FOLLOW_ENTER_NOTIFY: follow another user into a zone.
struct FollowEnterNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kPasswordOffset = 276; // uint8, not 0: the zone asks for a password
    static constexpr int kMinLength = 280;
};

// C_SYS_POP_NOTIFY: a system pop-up message. The notice always carries its whole layout.
struct SysPopNotice
{
    static constexpr int kMessageIdOffset = 0; // uint32
    static constexpr int kMessageTypeOffset = 4; // uint32
    static constexpr int kContentLengthOffset = 8; // uint32, bytes used of the content field
    static constexpr int kContentOffset = 12; // UTF-8 text or an address
    static constexpr int kContentField = 2048;
    static constexpr int kFormatLengthOffset = 2060; // uint32, bytes used of the format field
    static constexpr int kFormatOffset = 2064; // JSON object text
    static constexpr int kFormatField = 1024;
    static constexpr int kLength = kFormatOffset + kFormatField;
};
static_assert(SysPopNotice::kContentOffset + SysPopNotice::kContentField == SysPopNotice::kFormatLengthOffset,
    "the format follows the content");

// C_ANCHOR_IDS_NOTIFY: an array of uint64 anchor user ids.
struct AnchorIdsNotice
{
    static constexpr int kIdSize = 8;
};

// C_ANCHOR_ROOM_LIST_MSG: an array of anchor room records.
struct AnchorRoomRecord
{
    static constexpr int kSize = 284;
    static constexpr int kAnchorIdOffset = 0; // uint64
    static constexpr int kNickOffset = 8; // UTF-16
    static constexpr int kNickUnits = 64;
    static constexpr int kUserNumOffset = 136; // uint32, users in the anchor's room
    static constexpr int kZoneIdOffset = 140; // uint32
    static constexpr int kGroupIdOffset = 144; // uint64
    static constexpr int kGroupNameOffset = 152; // UTF-16
    static constexpr int kGroupNameUnits = 64;
    static constexpr int kModelOffset = 280; // uint32
};

// C_ANCHOR_USERNUM_MSG: an array of anchor user numbers.
struct AnchorUserNumRecord
{
    static constexpr int kSize = 12;
    static constexpr int kAnchorIdOffset = 0; // uint64
    static constexpr int kUserNumOffset = 8; // uint32
};

// C_ALTER_ROOMINFO_MSG: a room's information changed.
struct AlterRoomInfoNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// C_NOTICE_INFO_MSG: a group's notice, answering the request for it. The text fills the block to its end.
struct NoticeInfoNotice
{
    static constexpr int kKindOffset = 0; // uint32, the request's flag: 1 when the notice changed
    static constexpr int kZoneIdOffset = 4; // uint32
    static constexpr int kGroupIdOffset = 8; // uint64
    static constexpr int kTextOffset = 16; // UTF-16
    static constexpr int kLength = 0x1810;
    static constexpr int kTextUnits = (kLength - kTextOffset) / 2;
};

// C_MICARD_INFO_NOTIFY, C_MICARD_AWARD_NOTIFY, C_MIC_USER_AWARD_NOTIFY: the mic card's data, read by the card.
struct MicardInfoNotice
{
    static constexpr int kMinLength = 72;
};
struct MicardAwardNotice
{
    static constexpr int kUserIdOffset = 0; // uint64, the user whose card changed
    static constexpr int kMinLength = 12;
};
struct MicUserAwardNotice
{
    static constexpr int kUserIdOffset = 0; // uint64
    static constexpr int kCountOffset = 8; // uint32, the codes that follow
    static constexpr int kCodesOffset = 12; // one byte per changed attribute
    static constexpr int kMinLength = 0x10c;
};

// C_MICARD_DELETE_MSG and C_MICARD_UPLOAD_MSG: the answer about one mic-card picture.
struct MicardPictureAnswer
{
    static constexpr int kPictureOffset = 0; // uint32, the picture's number
    static constexpr int kMinLength = 4;
};

// C_DELETE_ZONE_MSG: the member room the user left.
struct DeleteZoneAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// C_USER_IMAGE_MSG: the user whose picture changed.
struct UserImageAnswer
{
    static constexpr int kUserIdOffset = 0; // uint64
};

// C_ROOM_IMAGE_MSG: the room whose picture changed.
struct RoomImageAnswer
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// C_ROOM_COVER_READY_MSG: the room whose cover picture of the public list is ready.
struct RoomCoverReadyNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
};

// UPDATE_ZONE_INFO_NOTIFY: a zone's information changed.
struct UpdateZoneInfoNotice
{
    static constexpr int kValueOffset = 4; // uint32
    static constexpr int kMinLength = 8;
};

// C_SEND_GIFT_MSG and C_GIFT_UPDATE_NOTIFY: the answer to a gift the user sent, and a change of the user's
// gifts. The answer's own code decides, not the head's result.
struct GiftCountNotice
{
    static constexpr int kCodeOffset = 8; // uint32, C_SEND_GIFT_MSG only
    static constexpr int kGiftIdOffset = 56; // uint64
    static constexpr int kCountOffset = 64; // uint64, gifts left
    static constexpr int kSecondsOffset = 72; // uint64, to the next gift
    static constexpr int kMinLength = 80;
};

// C_RECV_GIFT_NOTIFY: a user received a gift.
struct RecvGiftNotice
{
    static constexpr int kGiverIdOffset = 56; // uint64
    static constexpr int kReceiverIdOffset = 64; // uint64
    static constexpr int kKindOffset = 72; // uint64, 1 flowers
    static constexpr int kCountOffset = 80; // uint64
    static constexpr int kTotalOffset = 88; // uint64, the receiver's flower total
    static constexpr int kMinLength = 104;
};

// C_NOTICE_CHANGE_NOTIFY: a group's notice changed.
struct NoticeChangeNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kKindOffset = 12; // uint32, 1 the notice text
    static constexpr int kMinLength = 16;
};

// C_MICQUEUE_OPERATE_NOTIFY: a manager operated on the microphone queue.
struct MicQueueOperateNotice
{
    static constexpr int kOperatorIdOffset = 20; // uint64
    static constexpr int kTargetIdOffset = 28; // uint64
    static constexpr int kOperationOffset = 36; // uint8
    static constexpr int kMinLength = 40;
};

// C_MEDIA_CTRL_INFO: a media control text, shown or sent on as a chat line.
struct MediaControlNotice
{
    static constexpr int kSendAsChatOffset = 60; // uint8, not 0: sent on as the user's chat tip
    static constexpr int kTextOffset = 61; // UTF-8, NUL-terminated, to the end of the data
};

// C_GROUP_MODIFY_NOTIFY: an operator changed properties of a group; count items follow the head.
struct GroupModifyNotice
{
    static constexpr int kGroupIdOffset = 4; // uint64, the changed group
    static constexpr int kCountOffset = 20; // uint32, items that follow
    static constexpr int kItemsOffset = 24;
    static constexpr int kItemSize = 1032;
    static constexpr int kPropertyOffset = 0; // uint32, in an item
    static constexpr uint32_t kPropertyReEnter = 2; // the group must be entered again
    static constexpr uint32_t kPropertyMicTime = 6; // the value is the new mic time in seconds
    static constexpr uint32_t kPropertyName = 12; // the group's name changed
    static constexpr int kValueOffset = 1028; // uint32, in an item
    static constexpr int kMinLength = kItemsOffset;

    // How many items to read of a notice of length bytes whose count says count: only those wholly inside the
    // data, as the count may claim more than the engine sent.
    static constexpr uint32_t itemsWithin(uint32_t count, int length)
    {
        const int fitting = length < kItemsOffset ? 0 : (length - kItemsOffset) / kItemSize;
        return count < uint32_t(fitting) ? count : uint32_t(fitting);
    }
    // Where the index-th item starts.
    static constexpr int itemOffset(uint32_t index) { return kItemsOffset + int(index) * kItemSize; }
};

// C_DIVERT_NOTIFY: an operator moves the user to another group.
struct DivertNotice
{
    static constexpr int kGroupIdOffset = 4; // uint64, the group moved to
    static constexpr int kOperatorIdOffset = 16; // uint64
    static constexpr int kPasswordOffset = 24; // 8-bit text, NUL-terminated, the group's password
    static constexpr int kPasswordBytes = 256;
    static constexpr int kMinLength = kPasswordOffset + kPasswordBytes;
};

// C_DEFAULT_MSG_NOTIFY: a text the client sends as the user's chat message in the live-video chat.
struct DefaultMsgNotice
{
    static constexpr int kLengthOffset = 60; // uint32, bytes of the text
    static constexpr int kTextOffset = 64; // UTF-8
    static constexpr int kTextBytes = 2048;
    static constexpr int kMinLength = kTextOffset + kTextBytes;
};

// C_CHANGE_GROUP_NOTIFY read by the room: the moved user and the group he is in now.
struct MovedUserNotice
{
    static constexpr int kUserIdOffset = ChangeGroupNotice::kUserIdOffset; // uint64
    static constexpr int kToGroupOffset = ChangeGroupNotice::kToGroupOffset; // uint64
    static constexpr int kMinLength = 72;
};

// C_USER_VOICE_ON_NOTIFY and C_USER_VOICE_OFF_NOTIFY: a user's voice started or stopped.
struct VoiceNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kMinLength = 56;
};

// C_DEL_GROUP_NOTIFY: a group of the zone was deleted.
struct DelGroupNotice
{
    static constexpr int kGroupIdOffset = 0; // uint64
    static constexpr int kNameOffset = 8; // UTF-16, NUL-terminated
    static constexpr int kNameUnits = 64;
    static constexpr int kOperatorIdOffset = 136; // uint64
    static constexpr int kMinLength = 152;
};

// C_KICKOUT_NOTIFY: the own user was put out of the zone.
struct KickoutNotice
{
    static constexpr int kZoneIdOffset = 28; // uint32
    static constexpr int kKindOffset = 40; // uint64, 2: the zone leaves the user's lists too
    static constexpr int kMinLength = 56;
};

// C_USER_INFO_LIST_MSG: on success an array of uint32 zone ids (the user's rooms); on failure a UTF-16 text.
struct UserInfoListAnswer
{
    static constexpr int kZoneIdSize = 4;
};

// C_BROADCAST_CTRL_NOTIFY: a control code of the room and its payload (a room broadcast as the engine encodes
// it for code kRoomBroadcast).
struct BroadcastCtrlNotice
{
    static constexpr int kCodeOffset = 56; // uint32
    static constexpr int kPayloadLengthOffset = 60; // uint32 n
    static constexpr int kPayloadOffset = 64; // n bytes
    static constexpr uint32_t kLeaveRoom = 0x40004;
    static constexpr uint32_t kRoomBroadcast = 0xF400003A;
};

// C_IDENTITY_CHANGED_NOTIFY: an operator changed a user's identity in a group or (group id = zone id) the zone.
struct IdentityChangedNotice
{
    static constexpr int kZoneIdOffset = 0; // uint32
    static constexpr int kGroupIdOffset = 4; // uint64
    static constexpr int kUserIdOffset = 12; // uint64
    static constexpr int kOldIdentityOffset = 20; // uint16
    static constexpr int kNewIdentityOffset = 22; // uint16
    static constexpr int kOperatorIdOffset = 24; // uint64
    static constexpr int kLength = 32;
};

// C_CREATE_GROUP_NOTIFY: a group was created.
struct CreateGroupNotice
{
    static constexpr int kGroupIdOffset = 0; // uint64
    static constexpr int kNameOffset = 8; // UTF-16
    static constexpr int kNameUnits = 64;
    static constexpr int kCreatorIdOffset = 136; // uint64
    static constexpr int kAfterGroupIdOffset = 144; // uint64, the group the new one is listed after
    static constexpr int kLength = 152;
};

// C_NETSPEED_RESULT_NOTIFY: the network speed test's result. Its two texts (the tested IP address and the
// test server's address) are NUL-terminated UTF-8 inside the data, each found at the offset its field holds.
struct NetSpeedNotice
{
    static constexpr int kAdvisedOffset = 8; // uint32, the advised speed
    static constexpr int kDownloadOffset = 32; // uint32, bytes a second
    static constexpr int kUploadOffset = 36; // uint32, bytes a second
    static constexpr int kIpTextOffset = 40; // uint32, where the IP address text starts in the data
    static constexpr int kAddressTextOffset = 48; // uint32, where the address text starts in the data
    static constexpr int kTextsOffset = 56; // where the engine puts the two texts
    static constexpr int kTextBytes = 256; // the most of one text, its NUL included
    static constexpr int kMinLength = 56;
};
