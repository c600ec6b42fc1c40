/*
 * Fixes the byte layout of the plain data block that ZelAudioClientApp::initApp takes by pointer,
 * and stops the build if its size or a checked offset shifts.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The start-up parameter block handed to the client engine; texts are zero-terminated UTF-16.
// Flags are 0 or 1.
struct StartParam
{
    int32_t entranceApp;
    int32_t inaddress;
    int32_t internal;
    int32_t switchFlagA;
    int32_t webProtocalPending;
    int32_t restartswitchuser;
    int32_t switchFlagB;
    int32_t debugview;
    int32_t testvideo;
    // The nine 4-byte fields above end at byte 36, and 36 + 140 = 176, the offset asserted for
    // switchFlagC; a field carved out of this gap must shrink the array by its own size.
    uint8_t reserved1[140];
    int32_t switchFlagC;
    char16_t webProtocal[1024];
    int32_t testusernum;
    uint8_t reserved2[48];
    int32_t bRunFormPlatform;
    // 260 units take 520 bytes, terminating zero included, so the text holds at most 259 units.
    char16_t configpath[260];
    char16_t serverip[260];
    int32_t serverport;
    char16_t logdir[260];
    char16_t platver[260];
};
static_assert(sizeof(StartParam) == 4368, "StartParam is 4368 bytes");
static_assert(offsetof(StartParam, switchFlagC) == 176, "StartParam layout");
static_assert(offsetof(StartParam, webProtocal) == 180, "StartParam layout");
static_assert(offsetof(StartParam, testusernum) == 2228, "StartParam layout");
static_assert(offsetof(StartParam, bRunFormPlatform) == 2280, "StartParam layout");
static_assert(offsetof(StartParam, configpath) == 2284, "StartParam layout");
static_assert(offsetof(StartParam, serverip) == 2804, "StartParam layout");
static_assert(offsetof(StartParam, serverport) == 3324, "StartParam layout");
static_assert(offsetof(StartParam, logdir) == 3328, "StartParam layout");
static_assert(offsetof(StartParam, platver) == 3848, "StartParam layout");
