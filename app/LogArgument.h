#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <string>
#include <type_traits>

// One value handed to the type-safe log formatter, described by what it is rather than by what the format
// expects of it. Texts are referenced, not copied: an argument lives only as long as the call that made it.
struct LogArgument
{
    enum class Kind { Signed, Unsigned, Double, Bool, WideText, Utf8Text, Pointer };

    Kind m_kind = Kind::Signed;
    union {
        qint64 m_signed;
        quint64 m_unsigned;
        double m_double;
        const char16_t *m_wide;
        const char *m_utf8;
        const void *m_pointer;
    };
    // Texts: the number of units (bytes for UTF-8), or -1 when the text ends at its first zero unit.
    qint64 m_length = -1;
    // Integers: the width the value was passed with; smaller types count as 32 bits, as C promotes them.
    int m_bits = 32;

    LogArgument()
        : m_signed(0)
    { }

    template <typename T> static LogArgument from(const T &value)
    {
        using Plain = std::remove_cv_t<T>;
        LogArgument arg;
        if constexpr (std::is_same_v<Plain, bool>) {
            arg.m_kind = Kind::Bool;
            arg.m_unsigned = value ? 1 : 0;
        } else if constexpr (std::is_enum_v<Plain>) {
            return from(static_cast<std::underlying_type_t<Plain>>(value));
        } else if constexpr (std::is_integral_v<Plain>) {
            arg.m_bits = sizeof(Plain) * 8 < 32 ? 32 : int(sizeof(Plain) * 8);
            if constexpr (std::is_signed_v<Plain>) {
                arg.m_kind = Kind::Signed;
                arg.m_signed = qint64(value);
            } else {
                arg.m_kind = Kind::Unsigned;
                arg.m_unsigned = quint64(value);
            }
        } else if constexpr (std::is_floating_point_v<Plain>) {
            arg.m_kind = Kind::Double;
            arg.m_double = double(value);
        } else if constexpr (std::is_same_v<Plain, QString>) {
            arg.m_kind = Kind::WideText;
            arg.m_wide = reinterpret_cast<const char16_t *>(value.utf16());
            arg.m_length = value.size();
        } else if constexpr (std::is_same_v<Plain, std::u16string>) {
            arg.m_kind = Kind::WideText;
            arg.m_wide = value.data();
            arg.m_length = qint64(value.size());
        } else if constexpr (std::is_array_v<Plain>) {
            using Unit = std::remove_cv_t<std::remove_extent_t<Plain>>;
            // A text in an array ends at its first zero unit or at the end of the array, whichever comes first.
            constexpr std::size_t size = std::extent_v<Plain>;
            if constexpr (std::is_same_v<Unit, char16_t> || std::is_same_v<Unit, char>) {
                std::size_t length = 0;
                while (length < size && value[length] != 0)
                    ++length;
                arg = from(static_cast<const Unit *>(value));
                arg.m_length = qint64(length);
            } else {
                arg = from(static_cast<const Unit *>(value));
            }
        } else if constexpr (std::is_pointer_v<Plain>) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<Plain>>;
            if constexpr (std::is_same_v<Pointee, char16_t>) {
                arg.m_kind = Kind::WideText;
                arg.m_wide = value;
            } else if constexpr (std::is_same_v<Pointee, char>) {
                arg.m_kind = Kind::Utf8Text;
                arg.m_utf8 = value;
            } else {
                arg.m_kind = Kind::Pointer;
                arg.m_pointer = reinterpret_cast<const void *>(value);
            }
        } else if constexpr (std::is_null_pointer_v<Plain>) {
            arg.m_kind = Kind::Pointer;
            arg.m_pointer = nullptr;
        } else {
            static_assert(sizeof(T) == 0,
                "log arguments are integers, bool, floating point, QString, std::u16string, "
                "const char16_t *, const char * (UTF-8) or pointers");
        }
        return arg;
    }
};
