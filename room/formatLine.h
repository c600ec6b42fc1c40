#pragma once

#include "room/RoomLines.h"

// A chat line of the room from a string-bundle text, formatted as every room line is.
template <typename... Args> QString formatLine(const char *key, int bufferUnits, const Args &...args)
{
    return formatRoomLine(key, bufferUnits, args...);
}
