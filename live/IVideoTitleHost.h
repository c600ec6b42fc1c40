#pragma once

#include <QString>

#include <cstdint>

// What the live-video title asks of the room view it belongs to: the current group and the room's user count.
// The room view implements it; the title never reaches the room by any other road.
class IVideoTitleHost
{
public:
    virtual ~IVideoTitleHost() = default;

    virtual uint32_t titleZoneId() = 0;
    virtual uint64_t titleGroupId() = 0;
    virtual QString titleGroupName() = 0;
    // The current group's app mode (2: live video).
    virtual uint titleAppMode() = 0;
    virtual uint64_t titleMyUserId() = 0;
    // The user items under the current group's item of the user tree.
    virtual uint titleOnlineCount() = 0;
    // The room view is on the screen.
    virtual bool titleRoomShown() = 0;
    // The engine would take a new name for the current group from the own user: a group of the zone other than
    // its top group, which he manages.
    virtual bool titleMayRename() = 0;
};
