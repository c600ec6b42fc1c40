#include "LogFormatter.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// Widths and precisions above this cannot change a line of at most a few thousand units; holding them here
// keeps the arithmetic far from overflow.
constexpr int MaxFieldSize = 1000000;

enum class Size { None, Char, Short, Int32, Int64, Pointer, LongDouble, Wide };

struct Directive
{
    bool m_left = false;
    bool m_plus = false;
    bool m_space = false;
    bool m_alternate = false;
    bool m_zero = false;
    int m_width = 0;
    int m_precision = -1; // -1: none given
    Size m_size = Size::None;
    char16_t m_conversion = 0;

    bool isInteger() const { return std::u16string_view(u"diuoxX").find(m_conversion) != std::u16string_view::npos; }
    bool isSignedInteger() const { return m_conversion == u'd' || m_conversion == u'i'; }
    bool isFloat() const { return std::u16string_view(u"eEfFgGaA").find(m_conversion) != std::u16string_view::npos; }
    bool isChar() const { return m_conversion == u'c' || m_conversion == u'C'; }
    bool isText() const { return m_conversion == u's' || m_conversion == u'S'; }
    // In a wide format, lower-case s and c are wide and upper-case S and C are 8-bit; h and l/w force either.
    bool isWide() const
    {
        if (m_size == Size::Short)
            return false;
        if (m_size == Size::Int32 || m_size == Size::Wide) // "l" is kept as Int32
            return true;
        return m_conversion == u's' || m_conversion == u'c';
    }
    bool is64Bit() const { return m_size == Size::Int64 || m_size == Size::Pointer; }
};

// Where the arguments come from. next() is asked once per conversion, nextInt() once per "*".
class ArgumentSource
{
public:
    virtual ~ArgumentSource() = default;
    virtual std::optional<int> nextInt() = 0;
    virtual std::optional<LogArgument> next(const Directive &directive) = 0;
};

class VaListSource : public ArgumentSource
{
public:
    explicit VaListSource(va_list args) { va_copy(m_args, args); }
    ~VaListSource() override { va_end(m_args); }

    std::optional<int> nextInt() override { return va_arg(m_args, int); }

    std::optional<LogArgument> next(const Directive &directive) override
    {
        LogArgument arg;
        if (directive.isSignedInteger() || directive.isChar()) {
            arg.m_kind = LogArgument::Kind::Signed;
            arg.m_bits = directive.is64Bit() ? 64 : 32;
            arg.m_signed = directive.is64Bit() ? qint64(va_arg(m_args, long long)) : qint64(va_arg(m_args, int));
        } else if (directive.isInteger()) {
            arg.m_kind = LogArgument::Kind::Unsigned;
            arg.m_bits = directive.is64Bit() ? 64 : 32;
            arg.m_unsigned = directive.is64Bit() ? quint64(va_arg(m_args, unsigned long long))
                                                 : quint64(va_arg(m_args, unsigned int));
        } else if (directive.isFloat()) {
            arg.m_kind = LogArgument::Kind::Double;
            arg.m_double
                = directive.m_size == Size::LongDouble ? double(va_arg(m_args, long double)) : va_arg(m_args, double);
        } else if (directive.isText()) {
            if (directive.isWide()) {
                arg.m_kind = LogArgument::Kind::WideText;
                arg.m_wide = va_arg(m_args, const char16_t *);
            } else {
                arg.m_kind = LogArgument::Kind::Utf8Text;
                arg.m_utf8 = va_arg(m_args, const char *);
            }
        } else {
            arg.m_kind = LogArgument::Kind::Pointer;
            arg.m_pointer = va_arg(m_args, const void *);
        }
        return arg;
    }

private:
    va_list m_args;
};

class ListSource : public ArgumentSource
{
public:
    ListSource(const LogArgument *args, std::size_t count)
        : m_args(args)
        , m_count(args ? count : 0)
    { }

    std::optional<int> nextInt() override
    {
        if (m_next >= m_count)
            return std::nullopt;
        const LogArgument &arg = m_args[m_next++];
        switch (arg.m_kind) {
        case LogArgument::Kind::Signed:
            return int(std::clamp<qint64>(arg.m_signed, -MaxFieldSize, MaxFieldSize));
        case LogArgument::Kind::Unsigned:
        case LogArgument::Kind::Bool:
            return int(std::min<quint64>(arg.m_unsigned, MaxFieldSize));
        case LogArgument::Kind::Double:
            return std::isnan(arg.m_double) ? 0 : int(std::clamp<double>(arg.m_double, -MaxFieldSize, MaxFieldSize));
        default:
            return std::nullopt; // a text or pointer gives no number: the field is left as if none was asked
        }
    }

    std::optional<LogArgument> next(const Directive &) override
    {
        if (m_next >= m_count)
            return std::nullopt;
        return m_args[m_next++];
    }

private:
    const LogArgument *m_args;
    std::size_t m_count;
    std::size_t m_next = 0;
};

// Collects the line and refuses everything past its limit.
class LineWriter
{
public:
    explicit LineWriter(std::size_t maxUnits)
        : m_max(maxUnits)
    { }

    std::size_t remaining() const { return m_max - m_text.size(); }
    bool isFull() const { return m_text.size() >= m_max; }

    void put(const char16_t *units, std::size_t count)
    {
        const std::size_t take = std::min(count, remaining());
        m_text.append(units, take);
        m_truncated = m_truncated || take < count;
    }
    void put(char16_t unit) { put(&unit, 1); }
    void fill(char16_t unit, std::size_t count)
    {
        const std::size_t take = std::min(count, remaining());
        m_text.append(take, unit);
        m_truncated = m_truncated || take < count;
    }

    std::u16string take()
    {
        // A cut must not leave the first half of a surrogate pair at the end.
        if (m_truncated && !m_text.empty() && QChar::isHighSurrogate(m_text.back()))
            m_text.pop_back();
        return std::move(m_text);
    }

private:
    std::size_t m_max;
    std::u16string m_text;
    bool m_truncated = false;
};

std::u16string fromAscii(const char *text, std::size_t length)
{
    return std::u16string(text, text + length);
}

// Writes prefix (sign, "0x"), leading zeros and body, padded to the width: on the right with "-", else with
// zeros after the prefix when "0" allows it, else with blanks on the left.
void writeField(LineWriter &out, const Directive &directive, std::u16string_view prefix, std::size_t zeros,
    std::u16string_view body, bool zeroPadAllowed)
{
    const std::size_t length = prefix.size() + zeros + body.size();
    const std::size_t pad
        = directive.m_width > 0 && std::size_t(directive.m_width) > length ? directive.m_width - length : 0;
    if (!directive.m_left && !(directive.m_zero && zeroPadAllowed))
        out.fill(u' ', pad);
    out.put(prefix.data(), prefix.size());
    if (!directive.m_left && directive.m_zero && zeroPadAllowed)
        zeros += pad;
    out.fill(u'0', zeros);
    out.put(body.data(), body.size());
    if (directive.m_left)
        out.fill(u' ', pad);
}

void writeInteger(LineWriter &out, const Directive &directive, char16_t conversion, bool negative, quint64 magnitude)
{
    const int base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
    const char *digitSet = conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t buffer[32];
    std::size_t used = 0;
    for (quint64 v = magnitude; v != 0; v /= quint64(base))
        buffer[sizeof(buffer) / sizeof(buffer[0]) - ++used] = char16_t(digitSet[v % quint64(base)]);
    const std::u16string_view digits(buffer + sizeof(buffer) / sizeof(buffer[0]) - used, used);

    // Zero with no precision prints one digit; with precision 0 it prints none.
    const std::size_t minimum = directive.m_precision < 0 ? 1 : std::size_t(directive.m_precision);
    std::size_t zeros = minimum > digits.size() ? minimum - digits.size() : 0;
    if (directive.m_alternate && base == 8 && zeros == 0 && (digits.empty() || digits.front() != u'0'))
        zeros = 1;

    std::u16string prefix;
    const bool isSigned = conversion == u'd' || conversion == u'i';
    if (negative)
        prefix = u"-";
    else if (isSigned && directive.m_plus)
        prefix = u"+";
    else if (isSigned && directive.m_space)
        prefix = u" ";
    if (directive.m_alternate && base == 16 && magnitude != 0)
        prefix += conversion == u'X' ? u"0X" : u"0x";
    writeField(out, directive, prefix, zeros, digits, directive.m_precision < 0);
}

quint64 cutToSize(quint64 value, const Directive &directive)
{
    if (directive.m_size == Size::Char)
        return value & 0xFFu;
    if (directive.m_size == Size::Short)
        return value & 0xFFFFu;
    return value;
}

// Integer conversions of an integer argument: h and hh cut the value as C does; the rest keeps it whole.
void writeIntegerArgument(LineWriter &out, const Directive &directive, const LogArgument &arg)
{
    const bool fromSigned = arg.m_kind == LogArgument::Kind::Signed;
    if (directive.isSignedInteger()) {
        qint64 value;
        bool wholeUnsigned = false;
        if (directive.m_size == Size::Char)
            value = qint8(quint8(arg.m_unsigned));
        else if (directive.m_size == Size::Short)
            value = qint16(quint16(arg.m_unsigned));
        else if (fromSigned)
            value = arg.m_signed;
        else {
            value = 0;
            wholeUnsigned = true; // an unsigned value keeps its meaning rather than turning negative
        }
        if (wholeUnsigned)
            writeInteger(out, directive, directive.m_conversion, false, arg.m_unsigned);
        else
            writeInteger(
                out, directive, directive.m_conversion, value < 0, value < 0 ? 0 - quint64(value) : quint64(value));
        return;
    }
    quint64 value = arg.m_unsigned;
    // A negative value under an unsigned conversion shows its two's complement in the width it was passed with.
    if (fromSigned && arg.m_bits < 64)
        value &= (quint64(1) << arg.m_bits) - 1;
    writeInteger(out, directive, directive.m_conversion, false, cutToSize(value, directive));
}

void writePointer(LineWriter &out, const Directive &directive, quint64 value)
{
    char16_t digits[16];
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = char16_t("0123456789ABCDEF"[value & 0xF]);
    writeField(out, directive, {}, 0, std::u16string_view(digits, 16), false);
}

void writeFloat(LineWriter &out, const Directive &directive, char16_t conversion, double value)
{
    // Width and "0" are ours to apply; the C library gets only the flags that shape the number itself.
    char format[16];
    std::size_t f = 0;
    format[f++] = '%';
    if (directive.m_plus)
        format[f++] = '+';
    if (directive.m_space)
        format[f++] = ' ';
    if (directive.m_alternate)
        format[f++] = '#';
    format[f++] = '.';
    format[f++] = '*';
    format[f++] = char(conversion);
    format[f] = 0;
    // Digits past the line's limit cannot show, so a larger precision only costs time.
    const int precision = std::min(directive.m_precision, int(LogFormatter::MaxLineUnits) + 16);
    const int needed = std::snprintf(nullptr, 0, format, precision, value);
    if (needed <= 0)
        return;
    std::string text(std::size_t(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.resize(std::size_t(needed));

    std::size_t prefixLength = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' '))
        prefixLength = 1;
    if ((conversion == u'a' || conversion == u'A') && text.size() >= prefixLength + 2 && text[prefixLength] == '0'
        && (text[prefixLength + 1] == 'x' || text[prefixLength + 1] == 'X'))
        prefixLength += 2;
    const std::u16string prefix = fromAscii(text.data(), prefixLength);
    const std::u16string body = fromAscii(text.data() + prefixLength, text.size() - prefixLength);
    writeField(out, directive, prefix, 0, body, std::isfinite(value));
}

// The units of a UTF-16 text, read no further than limit (nor past its zero unit when its length is unknown).
std::u16string_view wideText(const LogArgument &arg, std::size_t limit)
{
    if (arg.m_length >= 0)
        return std::u16string_view(arg.m_wide, std::min(std::size_t(arg.m_length), limit));
    std::size_t length = 0;
    while (length < limit && arg.m_wide[length] != 0)
        ++length;
    return std::u16string_view(arg.m_wide, length);
}

// An 8-bit text is UTF-8; a limit that falls inside a character drops that character.
QString utf8Text(const LogArgument &arg, std::size_t limit)
{
    std::size_t length = 0;
    if (arg.m_length >= 0) {
        length = std::min(std::size_t(arg.m_length), limit);
    } else {
        while (length < limit && arg.m_utf8[length] != 0)
            ++length;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(arg.m_utf8);
    // Reading bytes[length] is safe: the scan stopped at the limit, before the text's own zero byte.
    const bool cut = arg.m_length >= 0 ? length < std::size_t(arg.m_length) : length == limit && bytes[length] != 0;
    if (cut && length > 0) {
        std::size_t start = length;
        while (start > 0 && length - start < 4 && (bytes[start - 1] & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const unsigned char lead = bytes[start - 1];
            const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (expected > length - (start - 1))
                length = start - 1;
        }
    }
    return QString::fromUtf8(arg.m_utf8, int(std::min<std::size_t>(length, INT_MAX)));
}

void writeText(LineWriter &out, const Directive &directive, std::u16string_view text)
{
    writeField(out, directive, {}, 0, text, true);
}

// Prints a text argument under the given directive; precision limits it only under %s.
void writeTextArgument(LineWriter &out, const Directive &directive, const LogArgument &arg)
{
    const bool isWide = arg.m_kind == LogArgument::Kind::WideText;
    if (isWide ? arg.m_wide == nullptr : arg.m_utf8 == nullptr) {
        writeText(out, directive, u"(null)");
        return;
    }
    // Only what can still show is read: beyond the line's room and the width nothing changes the output.
    // One unit more than the room lets the writer see the cut (and drop half a surrogate pair).
    std::size_t limit = std::max(out.remaining() + 1, std::size_t(std::max(directive.m_width, 0)));
    if (directive.isText() && directive.m_precision >= 0)
        limit = std::min(limit, std::size_t(directive.m_precision));
    if (isWide) {
        writeText(out, directive, wideText(arg, limit));
    } else {
        // UTF-8 may take up to three bytes for one unit; the precision still counts bytes.
        std::size_t byteLimit
            = directive.isText() && directive.m_precision >= 0 ? std::size_t(directive.m_precision) : limit * 3;
        const QString text = utf8Text(arg, byteLimit);
        writeText(out, directive, std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), text.size()));
    }
}

void writeChar(LineWriter &out, const Directive &directive, quint64 value)
{
    if (directive.isWide()) {
        const char16_t unit = char16_t(value & 0xFFFF);
        writeText(out, directive, unit ? std::u16string_view(&unit, 1) : std::u16string_view());
        return;
    }
    const char byte = char(value & 0xFF);
    const QString text = byte ? QString::fromUtf8(&byte, 1) : QString();
    writeText(out, directive, std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), text.size()));
}

qint64 truncatedDouble(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// Converts what does not fit: every pairing of conversion and argument kind ends in one of the writers.
void writeArgument(LineWriter &out, const Directive &directive, LogArgument arg)
{
    using Kind = LogArgument::Kind;
    if (arg.m_kind == Kind::WideText || arg.m_kind == Kind::Utf8Text) {
        writeTextArgument(out, directive, arg);
        return;
    }
    if (arg.m_kind == Kind::Double && !directive.isFloat()) {
        if (directive.isText()) {
            Directive general = directive;
            general.m_precision = -1;
            writeFloat(out, general, u'g', arg.m_double);
            return;
        }
        if (directive.m_conversion == u'p') {
            writeFloat(out, directive, u'g', arg.m_double);
            return;
        }
        const qint64 value = truncatedDouble(arg.m_double);
        arg.m_kind = Kind::Signed;
        arg.m_bits = 64;
        arg.m_signed = value;
    }

    if (directive.isText()) {
        Directive plain = directive;
        plain.m_precision = -1;
        if (arg.m_kind == Kind::Bool)
            writeText(out, plain, arg.m_unsigned ? u"true" : u"false");
        else if (arg.m_kind == Kind::Pointer && arg.m_pointer == nullptr)
            writeText(out, plain, u"(null)");
        else if (arg.m_kind == Kind::Pointer)
            writePointer(out, plain, quint64(reinterpret_cast<std::uintptr_t>(arg.m_pointer)));
        else {
            // A number under %s prints as it would under %d (or %u when it is unsigned).
            plain.m_conversion = arg.m_kind == Kind::Signed ? u'd' : u'u';
            writeIntegerArgument(out, plain, arg);
        }
        return;
    }
    if (arg.m_kind == Kind::Pointer) {
        const quint64 address = quint64(reinterpret_cast<std::uintptr_t>(arg.m_pointer));
        if (directive.isInteger()) {
            LogArgument number;
            number.m_kind = Kind::Unsigned;
            number.m_bits = 64;
            number.m_unsigned = address;
            writeIntegerArgument(out, directive, number);
        } else {
            writePointer(out, directive, address);
        }
        return;
    }
    // From here the argument is a number: Signed, Unsigned, Bool or Double.
    if (directive.isFloat()) {
        const double value = arg.m_kind == Kind::Double ? arg.m_double
            : arg.m_kind == Kind::Signed                ? double(arg.m_signed)
                                                        : double(arg.m_unsigned);
        writeFloat(out, directive, directive.m_conversion, value);
    } else if (directive.isChar()) {
        writeChar(out, directive, arg.m_unsigned);
    } else if (directive.m_conversion == u'p') {
        quint64 value = arg.m_unsigned;
        if (arg.m_kind == Kind::Signed && arg.m_bits < 64)
            value &= (quint64(1) << arg.m_bits) - 1;
        writePointer(out, directive, value);
    } else {
        writeIntegerArgument(out, directive, arg);
    }
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int readNumber(const char16_t *&p)
{
    int value = 0;
    for (; isDigit(*p); ++p)
        value = std::min(value * 10 + int(*p - u'0'), MaxFieldSize);
    return value;
}

// Reads the size prefix; false when it is malformed.
Size readSize(const char16_t *&p)
{
    switch (*p) {
    case u'h':
        ++p;
        if (*p == u'h') {
            ++p;
            return Size::Char;
        }
        return Size::Short;
    case u'l':
        ++p;
        if (*p == u'l') {
            ++p;
            return Size::Int64;
        }
        return Size::Int32; // long is 32 bits in the formats this client was written with
    case u'w':
        ++p;
        return Size::Wide;
    case u'L':
        ++p;
        return Size::LongDouble;
    case u'j':
        ++p;
        return Size::Int64;
    case u'z':
    case u't':
        ++p;
        return Size::Pointer;
    case u'I':
        ++p;
        if (p[0] == u'6' && p[1] == u'4') {
            p += 2;
            return Size::Int64;
        }
        if (p[0] == u'3' && p[1] == u'2') {
            p += 2;
            return Size::Int32;
        }
        return Size::Pointer;
    default:
        return Size::None;
    }
}

std::u16string formatWith(const char16_t *format, ArgumentSource &source, std::size_t maxUnits)
{
    LineWriter out(maxUnits);
    if (!format)
        return out.take();
    const char16_t *p = format;
    while (*p && !out.isFull()) {
        if (*p != u'%') {
            const char16_t *start = p;
            while (*p && *p != u'%')
                ++p;
            out.put(start, std::size_t(p - start));
            continue;
        }
        const char16_t *specStart = p++;
        if (*p == u'%') {
            out.put(u'%');
            ++p;
            continue;
        }
        Directive directive;
        for (;; ++p) {
            if (*p == u'-')
                directive.m_left = true;
            else if (*p == u'+')
                directive.m_plus = true;
            else if (*p == u' ')
                directive.m_space = true;
            else if (*p == u'#')
                directive.m_alternate = true;
            else if (*p == u'0')
                directive.m_zero = true;
            else
                break;
        }
        if (*p == u'*') {
            ++p;
            if (const std::optional<int> width = source.nextInt()) {
                // A negative width from an argument means left-justified, as in C.
                if (*width < 0)
                    directive.m_left = true;
                directive.m_width
                    = std::min(*width < 0 ? (*width == INT_MIN ? INT_MAX : -*width) : *width, MaxFieldSize);
            }
        } else {
            directive.m_width = readNumber(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                ++p;
                const std::optional<int> precision = source.nextInt();
                directive.m_precision = precision && *precision >= 0 ? std::min(*precision, MaxFieldSize) : -1;
            } else {
                directive.m_precision = readNumber(p);
            }
        }
        directive.m_size = readSize(p);
        directive.m_conversion = *p;
        const bool known = directive.m_conversion != 0
            && std::u16string_view(u"diuoxXcCsSeEfFgGaAp").find(directive.m_conversion) != std::u16string_view::npos;
        if (!known) {
            const char16_t *end = specStart;
            while (*end)
                ++end;
            out.put(specStart, std::size_t(end - specStart));
            break;
        }
        ++p;
        if (const std::optional<LogArgument> arg = source.next(directive))
            writeArgument(out, directive, *arg);
    }
    return out.take();
}

} // namespace

std::u16string LogFormatter::formatV(const char16_t *format, va_list args, std::size_t maxUnits)
{
    VaListSource source(args);
    return formatWith(format, source, maxUnits);
}

std::u16string LogFormatter::formatArgs(
    const char16_t *format, const LogArgument *args, std::size_t count, std::size_t maxUnits)
{
    ListSource source(args, count);
    return formatWith(format, source, maxUnits);
}
