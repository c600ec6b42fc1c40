#pragma once

#include <cstdint>

// The kinds of usage report the client hands to ZelAudioClientApp::reportEvent; the three values that
// follow the kind are the report's own.
enum UsageReportKind : int32_t {
    kReportChangeUser = 4, // the user chose to sign in as someone else: 1, 0, 0
    kReportFlashVersion = 8, // after the hall loaded: the Flash player's major and minor version, 0
    kReportEnterTimeout = 9, // a zone entry got no answer in time: 1, 0, 0
    kReportEnterTime = 11, // milliseconds from the zone entry to a complete user list, 0, 0
    kReportLiveVideoConnected = 13, // the live video connected: ticks of the host's start, of its window, now
};
