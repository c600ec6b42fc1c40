#include "app/CBase64.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPad = '=';
// 19 groups of 4 characters make a line of 76.
const int kGroupsPerLine = 19;

bool isCodeChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == kPad;
}

std::uint32_t sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0; // padding
}

// Walks the groups of the text as Decode does; writes them only when out is given.
int decodeText(const char *text, unsigned char *out)
{
    if (!text)
        return 0;
    char group[4];
    int filled = 0;
    int total = 0;
    for (const char *p = text; *p; ++p) {
        if (!isCodeChar(*p))
            continue;
        group[filled++] = *p;
        if (filled < 4)
            continue;
        filled = 0;
        unsigned char bytes[3];
        const int count = CBase64::DecodeGroup(group, bytes);
        if (out)
            std::memcpy(out + total, bytes, static_cast<std::size_t>(count));
        total += count;
    }
    return total;
}

// The value of an alphabet character; -1 for any other character, padding included.
int alphabetValue(char c)
{
    return isCodeChar(c) && c != kPad ? static_cast<int>(sextet(c)) : -1;
}

// Whether the text is what Encode writes for some bytes, line breaks aside.
bool isStrict(const char *text)
{
    int characters = 0;
    int padding = 0;
    int lastValue = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n')
            continue;
        if (*p == kPad) {
            // Padding closes the text: at most two, in the last group, after at least two characters of it.
            if (++padding > 2 || characters % 4 < 2)
                return false;
        } else {
            const int value = alphabetValue(*p);
            if (value < 0 || padding > 0)
                return false;
            lastValue = value;
        }
        ++characters;
    }
    if (characters % 4 != 0)
        return false;
    // The bits below the last byte of a padded group are zero in the text Encode writes.
    const int unusedBits = padding == 2 ? 4 : padding == 1 ? 2 : 0;
    return (lastValue & ((1 << unusedBits) - 1)) == 0;
}

} // namespace

int CBase64::EncodedSize(int n)
{
    const long long bytes = std::max(n, 0);
    const long long length = 4 * ((bytes + 2) / 3);
    const long long size = length + 2 * (length / 76) + 1;
    return size > INT_MAX ? -1 : static_cast<int>(size);
}

int CBase64::AllocEncoded(int n, char **out)
{
    if (!out)
        return 0;
    *out = nullptr;
    const int size = EncodedSize(n);
    if (size <= 0)
        return 0;
    *out = static_cast<char *>(std::calloc(static_cast<std::size_t>(size), 1));
    return *out ? size : 0;
}

int CBase64::DecodedSize(const char *text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    long long size = static_cast<long long>(length / 4 * 3);
    if (length >= 2 && text[length - 1] == kPad && text[length - 2] == kPad)
        size -= 2;
    else if (length >= 1 && text[length - 1] == kPad)
        size -= 1;
    // Padding that does not close a complete group (or foreign characters before it) would make the
    // count above smaller than what Decode writes; the buffer must never be too small for it.
    return static_cast<int>(std::max<long long>(size, decodeText(text, nullptr)));
}

int CBase64::AllocDecoded(const char *text, unsigned char **out)
{
    if (!out)
        return 0;
    const int size = DecodedSize(text);
    *out = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(std::max(size, 1)), 1));
    return *out ? size : 0;
}

void CBase64::Encode(const unsigned char *data, int n, char *buffer, bool noLineBreaks)
{
    const int size = EncodedSize(n);
    if (!buffer || size <= 0)
        return;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    if (!data || n <= 0)
        return;

    char *out = buffer;
    int groupsOnLine = 0;
    int i = 0;
    for (; n - i >= 3; i += 3) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        *out++ = kAlphabet[(v >> 18) & 0x3F];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = kAlphabet[(v >> 6) & 0x3F];
        *out++ = kAlphabet[v & 0x3F];
        if (!noLineBreaks && ++groupsOnLine == kGroupsPerLine) {
            *out++ = '\r';
            *out++ = '\n';
            groupsOnLine = 0;
        }
    }
    if (n - i > 0)
        EncodeTail(data + i, n - i, out);
}

int CBase64::Decode(const char *text, unsigned char *buffer)
{
    if (!buffer)
        return 0;
    return decodeText(text, buffer);
}

int CBase64::DecodeStrict(const char *text, unsigned char *buffer)
{
    if (!text || !buffer)
        return -1;
    if (!isStrict(text))
        return -1;
    return decodeText(text, buffer);
}

void CBase64::EncodeTail(const unsigned char *bytes, int count, char *out)
{
    if (!bytes || !out || count < 1 || count > 2)
        return;
    std::uint32_t v = std::uint32_t(bytes[0]) << 16;
    if (count == 2)
        v |= std::uint32_t(bytes[1]) << 8;
    out[0] = kAlphabet[(v >> 18) & 0x3F];
    out[1] = kAlphabet[(v >> 12) & 0x3F];
    out[2] = count == 2 ? kAlphabet[(v >> 6) & 0x3F] : kPad;
    out[3] = kPad;
}

int CBase64::DecodeGroup(const char *group, unsigned char *out)
{
    const std::uint32_t v
        = (sextet(group[0]) << 18) | (sextet(group[1]) << 12) | (sextet(group[2]) << 6) | sextet(group[3]);
    // Only the bytes the group holds are written: the caller's buffer is sized for exactly those.
    out[0] = static_cast<unsigned char>(v >> 16);
    if (group[3] == kPad && group[2] == kPad)
        return 1;
    out[1] = static_cast<unsigned char>(v >> 8);
    if (group[3] == kPad)
        return 2;
    out[2] = static_cast<unsigned char>(v);
    return 3;
}
