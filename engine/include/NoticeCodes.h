/*
 * Gives a number to each kind of notice that IEventFilter::onServerMsg receives as its code
 * argument. The code decides how the data after the 8-byte DataHead is read: the layouts in
 * NoticeLayouts.h are grouped by these names, and several codes can share one layout. The same
 * offset can therefore mean different things under two codes, so a reader picks the layout by code
 * before it touches a field.
 */
#pragma once

#include <cstdint>

// The engine's notice numbers, one vocabulary for every window. Most carry the C_ prefix; a few do not.
// Codes are compared as sent: a window ignores any it does not handle.

// Room and group answers.
constexpr uint32_t C_CHANGE_GROUP_MSG = 101;
constexpr uint32_t C_REQUIRE_SPEAK_MSG = 102;
constexpr uint32_t C_CHIPIN_MSG = 104;
constexpr uint32_t C_UNCHIPIN_MSG = 105;
constexpr uint32_t C_CREATE_CHILD_ROOM_MSG = 108;
constexpr uint32_t C_DEL_GROUP_MSG = 109;
constexpr uint32_t C_CREATE_GROUP_NOTIFY = 110;
constexpr uint32_t C_DEL_GROUP_NOTIFY = 111;
constexpr uint32_t C_ALTER_IDENTITY_MSG = 112;
constexpr uint32_t C_IDENTITY_CHANGED_NOTIFY = 113;
constexpr uint32_t C_SET_DEFAULT_GROUP_MSG = 114;
constexpr uint32_t C_GROUP_LIST_NOTIFY = 115;
// The block limits how many changed properties fit: (8192 - 24) / 1032 gives 7 whole items. With a
// count of 10 but 2088 data bytes, GroupModifyNotice::itemsWithin returns (2088 - 24) / 1032 = 2.
constexpr uint32_t C_GROUP_MODIFY_NOTIFY = 117;
constexpr uint32_t C_CHAT_MSG_NOTIFY = 118;

// Requests answered by the engine.
constexpr uint32_t C_LOGIN_MSG = 1000;
constexpr uint32_t C_GATE_LOGIN_MSG = 1001;
constexpr uint32_t C_ENTER_ZOON_MSG = 1002;
constexpr uint32_t C_ENTER_GROUP_MSG = 1004;
constexpr uint32_t C_SSO_LOGIN_MSG = 1005;
constexpr uint32_t C_CHANNEL_GETLIST_MSG = 1006;
constexpr uint32_t C_CREATE_ZONE_MSG = 1007;
constexpr uint32_t C_COLLECT_ZONE_MSG = 1008;
constexpr uint32_t C_FIND_ZONE_MSG = 1009;
constexpr uint32_t C_UNCOLLECT_ZONE_MSG = 1012;
constexpr uint32_t C_SAVE_USER_DATA_MSG = 1016;
constexpr uint32_t C_DELETE_ZONE_MSG = 1018;
constexpr uint32_t C_ALTER_ROOMINFO_MSG = 1019;
constexpr uint32_t C_ZONE_USERNUM_MSG = 1020;
constexpr uint32_t C_QUERY_CREATE_ZONE_MSG = 1021;
constexpr uint32_t C_USER_IMAGE_MSG = 1022;
constexpr uint32_t C_ROOM_IMAGE_MSG = 1023;
// The head's result must be tested first, since the same bytes hold zone ids or a text. On
// success, 12 data bytes are three ids.
constexpr uint32_t C_USER_INFO_LIST_MSG = 1024;
constexpr uint32_t C_USER_INFO_MSG = 1025;
constexpr uint32_t C_USER_IMAGE_READY_MSG = 1026;
constexpr uint32_t C_ROOM_IMAGE_READY_MSG = 1027;
// Here the head's result runs against the usual reading: 0 does not mean success.
constexpr uint32_t C_VERSION_CHECK_MSG = 1028;
constexpr uint32_t C_WEB_AUTOLOGIN_MSG = 1030;
constexpr uint32_t C_SAVE_VIDEOIMG_MSG = 1031;
constexpr uint32_t C_ROOM_COVER_READY_MSG = 1032;
constexpr uint32_t C_NOTICE_INFO_MSG = 1033;
constexpr uint32_t C_SAVE_NOTICE_MSG = 1034;
constexpr uint32_t C_MICARD_INFO_NOTIFY = 1035;
constexpr uint32_t C_MICARD_AWARD_NOTIFY = 1036;
constexpr uint32_t C_MICARD_DELETE_MSG = 1037;
constexpr uint32_t C_MICARD_UPLOAD_MSG = 1038;
constexpr uint32_t C_REPORT_MSG = 1039;
constexpr uint32_t C_ANCHOR_ROOM_LIST_MSG = 1040;
constexpr uint32_t C_ANCHOR_USERNUM_MSG = 1041;

// Room notices.
constexpr uint32_t C_RELOGIN_NOTIFY = 2000;
// Start needs 64 data bytes and stop only 56, because the time limit fields at 56 and 60 belong to
// start alone.
constexpr uint32_t C_START_SPEAK_NOTIFY = 2001;
constexpr uint32_t C_STOP_SPEAK_NOTIFY = 2002;
constexpr uint32_t C_USER_ENTER_NOTIFY = 2003;
constexpr uint32_t C_USER_LEAVE_NOTIFY = 2004;
constexpr uint32_t C_ZONE_ENTERED_NOTIFY = 2005;
constexpr uint32_t C_MIC_MODE_NOTIFY = 2006;
constexpr uint32_t C_CUR_GROUP_USER_NOTIFY = 2007;
constexpr uint32_t C_CHANGE_GROUP_NOTIFY = 2008;
// Three waiting users make 56 + 3 * 8 = 80 data bytes; the largest queue, 1017 ids, fills all
// 8192.
constexpr uint32_t C_MIC_QUEUE_NOTIFY = 2009;
constexpr uint32_t UPDATE_ZONE_INFO_NOTIFY = 2010;
constexpr uint32_t C_USER_VOICE_ON_NOTIFY = 2011;
constexpr uint32_t C_USER_VOICE_OFF_NOTIFY = 2012;
constexpr uint32_t C_ZONE_INFO_NOTIFY = 2200;
constexpr uint32_t C_SEND_GIFT_MSG = 2201;
constexpr uint32_t C_RECV_GIFT_NOTIFY = 2202;
constexpr uint32_t C_GIFT_UPDATE_NOTIFY = 2203;
constexpr uint32_t C_SYSINFO_NOTIFY = 2206;
constexpr uint32_t C_NOTICE_CHANGE_NOTIFY = 2207;
constexpr uint32_t C_MIC_USER_AWARD_NOTIFY = 2208;

// Mic, video and operation notices.
constexpr uint32_t C_LIVE_START_MSG = 4001;
constexpr uint32_t C_OPEN_MODEL_MIC_NOTIFY = 4002;
constexpr uint32_t C_CLOSE_MODEL_MIC_NOTIFY = 4004;
constexpr uint32_t C_MICQUEUE_OPERATE_NOTIFY = 4006;
constexpr uint32_t C_OPERATE_MSG = 4009;
constexpr uint32_t C_USER_RIGHT_NOTIFY = 4010;
constexpr uint32_t C_DIVERT_MSG = 4014;
constexpr uint32_t C_CHANGE_MICMODE_MSG = 4016;
constexpr uint32_t C_DIVERT_NOTIFY = 4017;
constexpr uint32_t C_VIDEO_DATA_START = 4018;
constexpr uint32_t C_VIDEO_DATA_STOP = 4019;
constexpr uint32_t C_MEDIA_CTRL_INFO = 4021;
constexpr uint32_t C_FLASH_CTRL_NOTIFY = 4022;
constexpr uint32_t C_DEFAULT_MSG_NOTIFY = 4023;
constexpr uint32_t C_NETSPEED_RESULT_NOTIFY = 4024;
constexpr uint32_t C_VIDEO_FRAME_LOST_NOTIFY = 4025;

// Broadcasts, cookies and kicks.
constexpr uint32_t C_FOLLOW_ENTER_NOTIFY = 5000;
// The values 5001 to 5004 are also Qt event types in CustomEvents.h. The two sets are unrelated,
// so a notice code must not be compared with an event type.
constexpr uint32_t C_BROADCAST_MSG = 5001;
constexpr uint32_t C_BROADCAST_CTRL_NOTIFY = 5002;
constexpr uint32_t C_COOKIE_NOTIFY = 5003;
constexpr uint32_t C_KICKOUT_NOTIFY = 5004;

// Gate, message server and anchors.
constexpr uint32_t C_MSGSRV_LOGIN_NOTIFY = 6000;
constexpr uint32_t C_GATE_RELOGIN_NOTIFY = 6001;
constexpr uint32_t C_EXIT_BTN_NOTIFY = 6002;
constexpr uint32_t C_SYS_POP_NOTIFY = 6102;
constexpr uint32_t C_ORDER_STATUS_NOTIFY = 6103; // 6103 subscribed, 6104 unsubscribed, 6105 status of one anchor
constexpr uint32_t C_ORDER_CANCEL_NOTIFY = 6104;
// Offset 0 holds the anchor's id here, but the subscriber count in 6103 and 6104; the count moves
// to offset 16.
constexpr uint32_t C_ORDER_ANCHOR_STATUS_NOTIFY = 6105;
constexpr uint32_t C_ANCHOR_IDS_NOTIFY = 6106;
