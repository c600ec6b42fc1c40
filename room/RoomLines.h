#pragma once

#include "app/LogFormatter.h"
#include "framework/GetString.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <string>

// A room line from a bundle text: the text of the key is the format, the arguments are only ever arguments
// (a name with "%s" in it stays text), and the line is cut to what a buffer of bufferUnits holds with its NUL.
template <typename... Args> QString formatRoomLine(const char *key, int bufferUnits, const Args &...args)
{
    const QString format = GetString(QLatin1String(key));
    const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
    const std::u16string line = LogFormatter::formatArgs(
        reinterpret_cast<const char16_t *>(format.utf16()), list.data(), list.size(), size_t(bufferUnits - 1));
    return QString::fromStdU16String(line);
}
