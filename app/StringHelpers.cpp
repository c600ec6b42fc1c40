/*
 * Converts, compares, folds, trims, measures, replaces, splits and URL-encodes narrow and UTF-16
 * strings. Trimming and splitting each go through one template, which the public functions call
 * with the narrow or the wide white-space set. Narrow case folding touches ASCII letters only,
 * while the wide one applies Qt's Unicode mapping unit by unit. Conversions pass through QString
 * or a Qt codec. No state is kept between calls beyond constants built on first use.
 */
#include "app/StringHelpers.h"

#include <QChar>
#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// The client's ANSI code page is the Simplified-Chinese one; GB18030 is its superset that can hold
// every Unicode character, so text written by older clients still reads back.
QTextCodec *ansiCodec()
{
    // Looked up on the first call only; Qt owns the codec, so it must not be deleted.
    static QTextCodec *const codec = [] {
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        return gb ? gb : QTextCodec::codecForMib(106); // UTF-8 where the code page is not available
    }();
    return codec;
}

std::u16string fromQString(const QString &text)
{
    // Both types hold 16-bit units, so they are copied as they are; the explicit length keeps
    // embedded nulls.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// A view on the wide text without a copy; valid while text lives.
QString rawQString(const std::u16string &text)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size()));
}

int clampToInt(unsigned long long value)
{
    // Compared in the wide type before the cast, so a larger value gives INT_MAX instead of
    // wrapping.
    return value > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

char asciiLower(char c)
{
    // A plain range test, so the locale has no say and bytes above 127 stay as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds one UTF-16 unit; a unit whose mapping would leave the 16-bit range stays as it is.
char16_t unitLower(char16_t c)
{
    // Half of a surrogate pair has no case mapping, so characters stored as a pair are not folded.
    const uint folded = QChar::toLower(static_cast<uint>(c));
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : c;
}

char16_t unitUpper(char16_t c)
{
    const uint folded = QChar::toUpper(static_cast<uint>(c));
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : c;
}

int unitWidth(char16_t c)
{
    // ASCII takes one column and any other unit two, so a surrogate pair measures four.
    return c <= 127 ? 1 : 2;
}

// Copies what lies between the first and the last character outside the set, and returns which
// ends lost something: " ab" trimmed on both sides gives "ab" and kTrimLeft alone.
template <typename S> int trimSet(const S &text, const S &set, int flags, S &out)
{
    if (text.empty()) {
        out.clear();
        return 0;
    }
    // The text is not empty here, so the subtraction cannot wrap.
    const std::size_t last = text.size() - 1;
    const std::size_t left = (flags & kTrimLeft) ? text.find_first_not_of(set) : 0;
    const std::size_t right = (flags & kTrimRight) ? text.find_last_not_of(set) : last;
    // The text consists of set characters only: out becomes empty and the requested flags come
    // back as passed.
    if (left == S::npos || right == S::npos) {
        out.clear();
        return flags;
    }
    int cut = 0;
    if (left != 0)
        cut |= kTrimLeft;
    if (right != last)
        cut |= kTrimRight;
    out = text.substr(left, right - left + 1); // a temporary first, so out may be text itself
    return cut;
}

// Appends to out and keeps empty pieces: "a, ,b" split at the comma with trimming gives "a", ""
// and "b". Empty text gives one empty piece.
template <typename S, typename C> void split(const S &text, C separator, bool trim, const S &set, std::vector<S> &out)
{
    // Collected apart first: text may be one of the strings already in out.
    std::vector<S> pieces;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        S piece = text.substr(begin, end == S::npos ? S::npos : end - begin);
        if (trim)
            trimSet(piece, set, kTrimBoth, piece);
        pieces.push_back(std::move(piece));
        if (end == S::npos)
            break;
        // After a separator at the very end, begin equals the size, which substr accepts, so "a,"
        // gives "a" and an empty piece.
        begin = end + 1;
    }
    out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

} // namespace

// ---- Conversions ----

std::string UnicodeToAnsi(const std::u16string &text)
{
    if (text.empty())
        return {};
    // Stateless conversion: an unmappable unit (a lone surrogate) becomes "?" instead of failing the text.
    const QByteArray bytes
        = ansiCodec()->fromUnicode(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size()));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u16string AnsiToUnicode(const std::string &text)
{
    if (text.empty())
        return {};
    // No decoder state is carried between calls, so a character whose bytes are divided between
    // two texts is not put together.
    return fromQString(ansiCodec()->toUnicode(text.data(), static_cast<int>(text.size())));
}

std::u16string Utf8ToUnicode(const std::string &text)
{
    if (text.empty())
        return {};
    // Qt may replace or drop invalid UTF-8, so malformed input need not convert back to the same
    // bytes.
    return fromQString(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

std::string UnicodeToUtf8(const std::u16string &text)
{
    if (text.empty())
        return {};
    const QByteArray bytes = rawQString(text).toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u16string IntToWStr(int value)
{
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so each char widens to the matching UTF-16 unit.
    return std::u16string(digits.begin(), digits.end());
}

char HexDigitChar(std::uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    // The mask keeps the index within the sixteen digits; 0x2F gives "F".
    return digits[value & 0x0F];
}

// ---- Case and comparison ----

std::string StrToLower(std::string &text)
{
    // Changes the caller's string itself; the returned string is a copy of the result.
    std::transform(text.begin(), text.end(), text.begin(), asciiLower);
    return text;
}

std::string StrToUpper(std::string &text)
{
    std::transform(text.begin(), text.end(), text.begin(), asciiUpper);
    return text;
}

std::string StrToLowerCopy(const std::string &text)
{
    std::string copy = text;
    return StrToLower(copy);
}

std::string StrToUpperCopy(const std::string &text)
{
    std::string copy = text;
    return StrToUpper(copy);
}

std::u16string WStrToLower(std::u16string &text)
{
    // One unit replaces one unit, so the length never changes.
    std::transform(text.begin(), text.end(), text.begin(), unitLower);
    return text;
}

std::u16string WStrToUpper(std::u16string &text)
{
    std::transform(text.begin(), text.end(), text.begin(), unitUpper);
    return text;
}

std::u16string WStrToLowerCopy(const std::u16string &text)
{
    std::u16string copy = text;
    return WStrToLower(copy);
}

std::u16string WStrToUpperCopy(const std::u16string &text)
{
    std::u16string copy = text;
    return WStrToUpper(copy);
}

int StrICmp(const std::string &a, const std::string &b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Through unsigned char, so bytes above 127 sort after ASCII instead of as negative
        // numbers.
        const int ca = static_cast<unsigned char>(asciiLower(a[i]));
        const int cb = static_cast<unsigned char>(asciiLower(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // The shorter text ends first, as its terminator would compare below any character.
    if (a.size() == b.size())
        return 0;
    // Equal sizes are ruled out above, so the index lies inside the longer text; "ab" against
    // "abC" gives -99, the folded "c" negated.
    return a.size() < b.size() ? -static_cast<unsigned char>(asciiLower(b[common]))
                               : static_cast<unsigned char>(asciiLower(a[common]));
}

int WStrICmp(const std::u16string &a, const std::u16string &b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Units are ordered by their lower-case value, not by locale: "_" (95) against "A" (folded
        // to 97) gives -2, while upper-case folding would turn the order round.
        const int ca = unitLower(a[i]);
        const int cb = unitLower(b[i]);
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -static_cast<int>(unitLower(b[common])) : static_cast<int>(unitLower(a[common]));
}

bool IsAsciiChar(char16_t c)
{
    return c < 128;
}

bool WStrIsDigits(const std::u16string &text)
{
    // all_of is true for an empty range, hence the separate test. Signs and full-width digits are
    // refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// ---- Trimming ----

const std::string &NarrowTrimSet()
{
    // UrlEncode also uses this set to choose what becomes "+", so a change here alters its output.
    static const std::string set("\t\n\v\f\r ");
    return set;
}

const std::u16string &WideTrimSet()
{
    static const char16_t units[] = {
        0x0009,
        0x000A,
        0x000B,
        0x000C,
        0x000D,
        0x0020,
        0x0085,
        0x00A0,
        0x1680,
        0x180E,
        0x2000,
        0x2001,
        0x2002,
        0x2003,
        0x2004,
        0x2005,
        0x2006,
        0x2007,
        0x2008,
        0x2009,
        0x200A,
        0x200C,
        0x2028,
        0x2029,
        0x202F,
        0x205F,
        0x3000,
    };
    // Adding or removing a unit stops the build until this count is changed too.
    static_assert(sizeof(units) / sizeof(units[0]) == 27, "the wide white-space set has 27 units");
    static const std::u16string set(units, sizeof(units) / sizeof(units[0]));
    return set;
}

int StrTrimSet(const std::string &text, const std::string &set, int flags, std::string &out)
{
    // With an empty set nothing is cut, so the text is copied whole and the result is 0.
    return trimSet(text, set, flags, out);
}

int WStrTrimSet(const std::u16string &text, const std::u16string &set, int flags, std::u16string &out)
{
    return trimSet(text, set, flags, out);
}

int StrTrim(const std::string &text, int flags, std::string &out)
{
    return trimSet(text, NarrowTrimSet(), flags, out);
}

int WStrTrim(const std::u16string &text, int flags, std::u16string &out)
{
    return trimSet(text, WideTrimSet(), flags, out);
}

std::string StrTrimInPlace(std::string &text)
{
    StrTrim(text, kTrimBoth, text);
    return text;
}

std::u16string WStrTrimInPlace(std::u16string &text)
{
    WStrTrim(text, kTrimBoth, text);
    return text;
}

std::string StrTrimmed(const std::string &text)
{
    std::string out;
    StrTrim(text, kTrimBoth, out);
    return out;
}

std::u16string WStrTrimmed(const std::u16string &text)
{
    std::u16string out;
    WStrTrim(text, kTrimBoth, out);
    return out;
}

std::u16string WStrTrimRight(std::u16string &text)
{
    // Leading blanks stay, yet text of nothing but white space ends up empty.
    WStrTrim(text, kTrimRight, text);
    return text;
}

// ---- Display width ----

int WStrShowWidth(const char16_t *text)
{
    // This overload stops at the first null unit; the one for strings counts embedded nulls as one
    // column each.
    if (!text)
        return 0;
    unsigned long long width = 0;
    for (; *text; ++text)
        width += unitWidth(*text);
    return clampToInt(width);
}

int WStrShowWidth(const std::u16string &text)
{
    unsigned long long width = 0;
    for (char16_t c : text)
        width += unitWidth(c);
    return clampToInt(width);
}

// Keeps the longest run of whole characters from the start that fits and returns its width. For
// "a", a two-column character and "b" with maxWidth 2, the second character would make 3, so out
// is "a" and the result 1.
int WStrCutToWidth(const std::u16string &text, std::u16string &out, unsigned int maxWidth)
{
    unsigned long long width = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        // A surrogate pair is one character: it goes in or stays out as a whole, never as half a character.
        std::size_t units = 1;
        if (QChar::isHighSurrogate(text[end]) && end + 1 < text.size() && QChar::isLowSurrogate(text[end + 1]))
            units = 2;
        unsigned long long charWidth = 0;
        for (std::size_t i = 0; i < units; ++i)
            charWidth += unitWidth(text[end + i]);
        if (width + charWidth > maxWidth)
            break;
        width += charWidth;
        end += units;
    }
    // substr builds a temporary first, so out may be text itself.
    out = text.substr(0, end);
    return clampToInt(width);
}

// ---- Replacing ----

void WStrReplaceFrom(
    std::u16string &text, std::size_t start, const std::u16string &from, const std::u16string &to, bool all)
{
    // An empty search text would match at each position, and with all set the loop would not end.
    if (start >= text.size() || from.empty())
        return;
    // Copies, since from or to may be the text that is being changed.
    const std::u16string what = from;
    const std::u16string with = to;
    std::size_t pos = text.find(what, start);
    while (pos != std::u16string::npos) {
        text.replace(pos, what.size(), with);
        if (!all)
            break;
        // Resumes behind the inserted text, so a replacement that contains the search text is not
        // replaced again: "a" to "aa" turns "aba" into "aabaa".
        pos = text.find(what, pos + with.size());
    }
}

void WStrReplaceAll(std::u16string &text, const std::u16string &from, const std::u16string &to)
{
    WStrReplaceFrom(text, 0, from, to, true);
}

void WStrReplaceAll(std::u16string &text, const char16_t *from, const char16_t *to)
{
    if (!from)
        return;
    // A null replacement counts as empty and so deletes each match.
    WStrReplaceFrom(text, 0, std::u16string(from), to ? std::u16string(to) : std::u16string(), true);
}

// ---- Splitting ----

void StrSplit(const std::string &text, char separator, bool trim, std::vector<std::string> &out)
{
    split(text, separator, trim, NarrowTrimSet(), out);
}

void WStrSplit(const std::u16string &text, char16_t separator, bool trim, std::vector<std::u16string> &out)
{
    split(text, separator, trim, WideTrimSet(), out);
}

std::vector<std::string> StrSplit(const std::string &text, char separator)
{
    std::vector<std::string> pieces;
    // Trimming is on and empty pieces are kept, so " a,,b" split at the comma gives "a", "" and
    // "b".
    StrSplit(text, separator, true, pieces);
    return pieces;
}

std::vector<std::u16string> WStrSplit(const std::u16string &text, char16_t separator)
{
    std::vector<std::u16string> pieces;
    WStrSplit(text, separator, true, pieces);
    return pieces;
}

std::vector<std::u16string> WStrSplitBy(const std::u16string &text, const std::u16string &delimiter)
{
    // Each delimiter becomes one control unit, so a plain one-unit split does the rest.
    const char16_t mark = 0x0001;
    std::u16string marked = text;
    // An empty delimiter replaces nothing, so the text comes back as one trimmed piece unless it
    // holds the mark itself.
    WStrReplaceAll(marked, delimiter, std::u16string(1, mark));
    return WStrSplit(marked, mark);
}

// ---- URL encoding ----

std::string UrlEncode(const std::string &text)
{
    std::string out;
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(text.size() * 3);
    for (char c : text) {
        // Taken as unsigned, so 0xE4 shifts down to 0x0E and is written as "%E4".
        const auto byte = static_cast<unsigned char>(c);
        // Punctuation does not pass unchanged; "-" becomes "%2D".
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            out += c;
        } else if (NarrowTrimSet().find(c) != std::string::npos) {
            // Tabs and line breaks are in the set too and are written just like a space.
            out += '+';
        } else {
            out += '%';
            out += HexDigitChar(byte >> 4);
            out += HexDigitChar(byte & 0x0F);
        }
    }
    return out;
}

std::u16string WUrlEncode(const std::u16string &text)
{
    // UTF-8 rather than the ANSI code page, so no character is lost on the way.
    const std::string encoded = UrlEncode(UnicodeToUtf8(text));
    // The encoded text is pure ASCII, so widening each char is exact; U+4E2D, three bytes in
    // UTF-8, becomes "%E4%B8%AD".
    return std::u16string(encoded.begin(), encoded.end());
}
