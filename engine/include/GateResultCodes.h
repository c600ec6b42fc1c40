#pragma once

#include <cstdint>

// The engine's gate result codes and the string-bundle key of each text. Codes are signed 32-bit values;
// 0x80000001 and up are the same bit patterns as negative numbers.

struct GateResultKey
{
    int32_t code;
    const char *key;
};

// -15 is shown as its hexadecimal code; every code not listed here takes the undefined-error text.
constexpr int32_t GATE_RES_HEX_ONLY = -15;

// Codes the client and the engine name in their own code.
constexpr int32_t TIME_OUT = 0x1000002;
// An enter result the engine gives without a name; the hall and the room do nothing more for it.
constexpr int32_t kEnterResultUnnamed = 0x1000004;
// The login's answer when the platform version is too old for the server; it has no text of its own here.
constexpr int32_t kLoginPlatformTooOld = static_cast<int32_t>(0x80000009u);
constexpr int32_t GATE_RES_ERROR_COOKIE = 0x4000002;
constexpr int32_t GATE_DST_GROUP_ERROR = 0x4000003;
constexpr int32_t GATE_OPERATE_ERROR = 0x4000005;
constexpr int32_t GATE_DST_IS_SRC = 0x4000006;
constexpr int32_t GATE_USER_NOT_IN_GROUP = 0x4000009;
constexpr int32_t GATE_NO_PERMISSIONS = 0x400000c;
constexpr int32_t GATE_ERROR_ID_IN_BLACK = 0x400000f;
constexpr int32_t GATE_ERROR_ENTER_NEED_PASS_WORD = 0x4000016;
constexpr int32_t GATE_ERROR_GROUP_FULL = 0x4000018;
// The zone has as many holders of the asked identity as it may.
constexpr int32_t TOOMUCH_MEMBER = 0x400001b;
constexpr int32_t IDS_ROOM_NOEXISTED = 0x400001d;
constexpr int32_t IDS_SERVERID_ERR = 0x400001e;
constexpr int32_t IDS_ENTERROOM_GROUPID_ERR = 0x400001f;
constexpr int32_t GATE_ERROR_KICKED = 0x4000010;
constexpr int32_t GATE_ERROR_IP_IN_BLACK = 0x4000014;
constexpr int32_t IDS_ENTERROOM_VERSION_ERR = 0x4000020;
// Answer codes of a gift the user sent: an unknown gift, a count the user does not have, a receiver who is no
// anchor.
constexpr int32_t GATE_GIFT_ID_ERROR = 0x4000021;
constexpr int32_t GATE_GIFT_NUM_ERROR = 0x4000022;
constexpr int32_t GATE_GIFT_ANCHOR_ERROR = 0x4000023;
constexpr int32_t GATE_ERROR_USER_LOGIN_FAILED = 0x5000002;
constexpr int32_t GATE_RES_ERROR_VER = static_cast<int32_t>(0x80000005u);
// The simulated engine's answer to a sign-in while it has no world: its world file could not be read or used.
constexpr int32_t SIM_WORLD_NOT_LOADED = 0x7000001;
// The simulated engine's word that a sign-in waits for its world, which is still being read; the sign-in's own
// answers follow once the world is in place.
constexpr int32_t SIM_WORLD_READING = 0x7000002;

constexpr GateResultKey kGateResultKeys[] = {
    { 0, "GATE_RES_SUCC" },
    { TIME_OUT, "TIME_OUT" },
    { -1, "GATE_RES_SYSTEM_ERROR" },
    { 0x4000001, "GATE_RES_USER_REPAET" },
    { GATE_RES_ERROR_COOKIE, "GATE_RES_ERROR_COOKIE" },
    { GATE_DST_GROUP_ERROR, "GATE_DST_GROUP_ERROR" },
    { 0x4000004, "GATE_DST_GROUP_LOCKED" },
    { GATE_OPERATE_ERROR, "GATE_OPERATE_ERROR" },
    { GATE_DST_IS_SRC, "GATE_DST_IS_SRC" },
    { 0x4000007, "GATE_MIC_MODE_ERROR" },
    { 0x4000008, "GATE_USER_IDENTITY_ERROR" },
    { GATE_USER_NOT_IN_GROUP, "GATE_USER_NOT_IN_GROUP" },
    { 0x400000a, "GATE_ZONE_FULL" },
    { 0x400000b, "GATE_TEMP_ZOON_ACTIVITY_ERROR" },
    { GATE_NO_PERMISSIONS, "GATE_NO_PERMISSIONS" },
    { 0x400000d, "GATE_UPDATE_DATABASE_ERROR" },
    { 0x400000e, "GATE_NO_DC_ERROR" },
    { GATE_ERROR_ID_IN_BLACK, "GATE_ERROR_ID_IN_BLACK" },
    { GATE_ERROR_KICKED, "GATE_ERROR_KICKED" },
    { 0x4000011, "GATE_ERROR_ENTER_GROUP" },
    { 0x4000012, "GATE_ERROR_GROUP_IS_DEFAULT" },
    { 0x4000013, "GATE_ERROR_DEL_GROUP_TOO_MANY_USER" },
    { GATE_ERROR_IP_IN_BLACK, "GATE_ERROR_IP_IN_BLACK" },
    { 0x4000015, "GATE_ERROR_CAN_NOT_SPEAK" },
    { GATE_ERROR_ENTER_NEED_PASS_WORD, "GATE_ERROR_ENTER_NEED_PASS_WORD" },
    { 0x4000017, "GATE_ERROR_ENTER_NEED_GT" },
    { GATE_ERROR_GROUP_FULL, "GATE_ERROR_GROUP_FULL" },
    { 0x4000019, "GATE_ERROR_SET_PASS_WORD" },
    { TOOMUCH_MEMBER, "TOOMUCH_MEMBER" },
    { IDS_ROOM_NOEXISTED, "IDS_ROOM_NOEXISTED" },
    { IDS_SERVERID_ERR, "IDS_SERVERID_ERR" },
    { IDS_ENTERROOM_GROUPID_ERR, "IDS_ENTERROOM_GROUPID_ERR" },
    { IDS_ENTERROOM_VERSION_ERR, "IDS_ENTERROOM_VERSION_ERR" },
    { 0x2000001, "GATE_SWITCH_HAVE_USER" },
    { 0x2000002, "GATE_GROUP_NOT_EXIST" },
    { 0x2000003, "GATE_HANDLE_SHAKE_TIMEOUT" },
    { 0x2000004, "GATE_CREATE_AUDIO_CHANNEL_FAIL" },
    { 0x2000005, "GATE_SWITCH_PING_TIMEOUT" },
    { 0x2000006, "GATE_ROUTER_EXCEPTION" },
    { 0x5000001, "GATE_ERROR_USER_LOGIN_EXIST" },
    { GATE_ERROR_USER_LOGIN_FAILED, "GATE_ERROR_USER_LOGIN_FAILED" },
    { 0x5000003, "GATE_ERROR_USER_RELOGIN_FAILED" },
    { static_cast<int32_t>(0x80000001u), "GATE_RES_USER_NOT_EXIST" },
    { static_cast<int32_t>(0x80000002u), "GATE_RES_BLACK_IP" },
    { static_cast<int32_t>(0x80000003u), "GATE_RES_BLACK_USER" },
    { static_cast<int32_t>(0x80000004u), "GATE_RES_NO_HAVE_GATE" },
    { GATE_RES_ERROR_VER, "GATE_RES_ERROR_VER" },
    { static_cast<int32_t>(0x80000006u), "GATE_RES_NOSUPPORTUDP" },
    { static_cast<int32_t>(0x80000007u), "GATE_RES_NODCENTER" },
    { 0x60000001, "GATE_DONOT_HAS_TEMP_GROUP" },
    { 0x60000002, "GATE_RES_DONOT_HAS_GROUP_SERVER" },
    { 0x60000003, "GATE_RES_CKECK_ERROR" },
    { 0x60000004, "GATE_RES_APPID_ERROR" },
    { 0x60500001, "GATE_RES_SERVER_ID_ERROR" },
    { 0x60500002, "GATE_RES_NO_GROUP_SERVER" },
    { SIM_WORLD_NOT_LOADED, "SIM_WORLD_NOT_LOADED" },
    { SIM_WORLD_READING, "SIM_WORLD_READING" },
};
