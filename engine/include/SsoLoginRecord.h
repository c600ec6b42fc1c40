#pragma once

#include <cstddef>
#include <cstdint>

// The single-sign-on record handed to the client engine; bytes the client does not fill stay zero.
// Texts are zero-terminated (UTF-16 unless said); the two byte counts never exceed their fields.
// The record is 4-byte aligned as the engine lays it out (1836 is not a multiple of 8).
#pragma pack(push, 4)
struct SsoLoginRecord
{
    uint8_t reserved1[8];
    char16_t username[16];
    uint8_t reserved2[544];
    int64_t userid;
    int32_t LaborUion;
    int32_t Experience;
    uint8_t sex;
    uint8_t reserved3[3];
    uint16_t Rate;
    uint16_t headid;
    int32_t UserFlag;
    int32_t UserFlag2;
    int32_t BirthDate;
    char16_t nickname[32];
    char16_t Province[12];
    char16_t City[16];
    char email[64]; // 8-bit text
    int32_t stlen;
    uint8_t stinfo[512];
    int32_t webstlen;
    uint8_t webstinfo[512];
};
#pragma pack(pop)
static_assert(sizeof(SsoLoginRecord) == 1836, "SsoLoginRecord is 1836 bytes");
static_assert(offsetof(SsoLoginRecord, userid) == 584, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, sex) == 600, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, Rate) == 604, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, nickname) == 620, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, Province) == 684, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, City) == 708, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, email) == 740, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, stlen) == 804, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, webstlen) == 1320, "SsoLoginRecord layout");
static_assert(offsetof(SsoLoginRecord, webstinfo) == 1324, "SsoLoginRecord layout");
