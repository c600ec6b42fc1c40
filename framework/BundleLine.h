#pragma once

#include "app/LogArgument.h"
#include "app/LogFormatter.h"
#include "framework/GetString.h"

#include <QLatin1String>
#include <QString>

#include <array>

// A line built printf-style from a string-bundle text: the text of the key is the format and the values are
// only ever arguments (typed, never read by the C library; a name with "%s" in it stays text). The line is
// cut to maxUnits UTF-16 units of text; a caller whose bound is a buffer with its NUL passes one unit less.
template <typename... Args> QString bundleLineWithin(const char *key, int maxUnits, const Args &...args)
{
    const QString format = GetString(QLatin1String(key));
    const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
    const std::u16string line = LogFormatter::formatArgs(reinterpret_cast<const char16_t *>(format.utf16()),
        list.data(), list.size(), size_t(maxUnits > 0 ? maxUnits : 0));
    return QString::fromStdU16String(line);
}
