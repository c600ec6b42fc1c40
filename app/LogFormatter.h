#pragma once

#include "LogArgument.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <string>

// Formats one log line from a printf-style wide format, read as the Windows wide printf reads it, with our
// own code: glibc's wide printf reads "%s" as a wide text and knows no "%I64u", so no format ever reaches it.
//
// Conversions: %s %ls %ws (UTF-16 text), %S %hs (UTF-8 text), %c %lc %wc (UTF-16 unit), %C %hc (byte),
// %d %i %u %o %x %X, %e %E %f %F %g %G %a %A, %p (16 upper-case hex digits) and %%. Sizes: hh, h (8 and 16
// bits), none, l, I32 (32 bits, as on Windows), ll, I64, j (64 bits), I, z, t (pointer size), L (long double
// for the floating conversions). Flags - + 0 space #, width and precision as digits or "*". A null text prints
// "(null)". A conversion we do not know (and %n, which would write to memory) ends the formatting: the rest of
// the format is copied as it stands and no further argument is read, since its type can no longer be known.
//
// Both entry points share one core; they differ only in where the arguments come from.
class LogFormatter
{
public:
    // The longest line, in UTF-16 units; longer output is cut.
    static constexpr std::size_t MaxLineUnits = 2047;

    // Reads each argument from the list with the C type its specifier names, as the C library would.
    static std::u16string formatV(const char16_t *format, va_list args, std::size_t maxUnits = MaxLineUnits);

    // Takes the arguments in order, one per specifier (and one per "*"), and never more than there are: a
    // specifier without an argument prints nothing. A value that does not fit its specifier is converted:
    // numbers between integer and floating conversions, a text prints as text under any conversion, a number
    // under %s prints as under %d or %g, bool as "true"/"false" under %s and as 1/0 elsewhere. Integers keep
    // their full value whatever the size given, except that h and hh cut them as C does.
    static std::u16string formatArgs(
        const char16_t *format, const LogArgument *args, std::size_t count, std::size_t maxUnits = MaxLineUnits);

    template <typename... Args> static std::u16string format(const char16_t *format, const Args &...args)
    {
        const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
        return formatArgs(format, list.data(), list.size());
    }
};
