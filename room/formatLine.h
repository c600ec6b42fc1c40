#pragma once

#include "app/LogFormatter.h"
#include "framework/GetString.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <string>

// A chat line of the room from a string-bundle text: the bundle text of the key is the format, the arguments
// are only ever arguments (never a format of their own), and the line is cut to what a buffer of bufferUnits
// UTF-16 units holds with its NUL.
template <typename... Args> QString formatLine(const char *key, int bufferUnits, const Args &...args)
{
    const QString format = GetString(QLatin1String(key));
    const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
    const std::u16string line = LogFormatter::formatArgs(
        reinterpret_cast<const char16_t *>(format.utf16()), list.data(), list.size(), size_t(bufferUnits - 1));
    return QString::fromStdU16String(line);
}
