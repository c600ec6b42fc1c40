#pragma once

#include <QDataStream>

#include <cstdint>

// The message types of the client-host protocol. Types the client sends to the host program start with IPS_,
// types the host sends to the client with IPM_. Types 1, 3 and 12 have no name.
enum HostMessageType : uint32_t {
    IPS_EXIT_FULSCN = 2,
    IPS_INIT = 4,
    IPS_CLIENTWIND_CHANGED = 5,
    IPS_CLOSEFLASH_WINDOW = 6,
    IPS_FLAHS_GIFT_INFO = 7,
    IPS_ENTER_FULSCN = 8,
    IPS_SHOW_MINIMUM = 9,
    IPS_VISIBLE_STATE = 10,
    IPS_SHOW_STATE = 11,
    IPS_APP_STATE = 13,

    IPM_SEND_HWND = 1002,
    IPM_VIDEO_CONNECTED = 1003,
    IPM_FULLSCREEN = 1004,
    IPM_NET_SPEED_TEST = 1005,
    IPM_HWND_CHANGED = 1006,
    IPM_HEART_BEAT = 1007,
};

// Every payload is a QDataStream byte string of this version (big-endian), on both sides.
constexpr int kHostMessageStreamVersion = QDataStream::Qt_5_2;
