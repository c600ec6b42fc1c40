#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Helpers on narrow (8-bit) strings and wide (UTF-16) strings. Qt strings and engine buffers
// are converted to these types where they are called. Every function is re-entrant and keeps no state.

// ---- Conversions (an empty result when nothing could be converted) ----

// To the ANSI code page (GB18030). A character the code page cannot hold becomes "?"; the rest is kept.
std::string UnicodeToAnsi(const std::u16string &text);
// From the ANSI code page (GB18030); invalid bytes become U+FFFD.
std::u16string AnsiToUnicode(const std::string &text);
std::u16string Utf8ToUnicode(const std::string &text);
std::string UnicodeToUtf8(const std::u16string &text);
std::u16string IntToWStr(int value);
// "0" to "9", then "A" to "F", for the low four bits of the value.
char HexDigitChar(std::uint8_t value);

// ---- Case and comparison ----
// Narrow text folds ASCII letters only: a byte above 127 belongs to a multi-byte character.
// Wide text folds each UTF-16 unit on its own with the simple Unicode mapping; the length never changes.

std::string StrToLower(std::string &text);
std::string StrToUpper(std::string &text);
std::string StrToLowerCopy(const std::string &text);
std::string StrToUpperCopy(const std::string &text);
std::u16string WStrToLower(std::u16string &text);
std::u16string WStrToUpper(std::u16string &text);
std::u16string WStrToLowerCopy(const std::u16string &text);
std::u16string WStrToUpperCopy(const std::u16string &text);
// Negative, 0 or positive: the difference of the first pair of lower-case units that differ.
int StrICmp(const std::string &a, const std::string &b);
int WStrICmp(const std::u16string &a, const std::u16string &b);
bool IsAsciiChar(char16_t c);
bool WStrIsDigits(const std::u16string &text);

// ---- Trimming ----

enum : int { kTrimLeft = 1, kTrimRight = 2, kTrimBoth = kTrimLeft | kTrimRight };

// "\t\n\v\f\r " and the 27 wide white-space units.
const std::string &NarrowTrimSet();
const std::u16string &WideTrimSet();

// Trims the ends chosen by flags (kTrimLeft, kTrimRight) of characters in set into out. Returns the bits
// of the ends actually cut; when nothing but set characters is left, out is emptied and the result is
// flags (0 for an empty text). text and out may be the same object.
int StrTrimSet(const std::string &text, const std::string &set, int flags, std::string &out);
int WStrTrimSet(const std::u16string &text, const std::u16string &set, int flags, std::u16string &out);
int StrTrim(const std::string &text, int flags, std::string &out);
int WStrTrim(const std::u16string &text, int flags, std::u16string &out);
std::string StrTrimInPlace(std::string &text);
std::u16string WStrTrimInPlace(std::u16string &text);
std::string StrTrimmed(const std::string &text);
std::u16string WStrTrimmed(const std::u16string &text);
std::u16string WStrTrimRight(std::u16string &text);

// ---- Display width: a unit up to 127 counts 1, every other unit 2 ----

int WStrShowWidth(const char16_t *text);
int WStrShowWidth(const std::u16string &text);
// out = the longest prefix not wider than maxWidth; returns its width. A character that would overflow
// (a surrogate pair included) is left out whole. text and out may be the same object.
int WStrCutToWidth(const std::u16string &text, std::u16string &out, unsigned int maxWidth);

// ---- Replacing (inserted text is never searched again) ----

void WStrReplaceFrom(
    std::u16string &text, std::size_t start, const std::u16string &from, const std::u16string &to, bool all);
void WStrReplaceAll(std::u16string &text, const std::u16string &from, const std::u16string &to);
void WStrReplaceAll(std::u16string &text, const char16_t *from, const char16_t *to);

// ---- Splitting: every separator makes a piece, so empty pieces are kept ----

// Appends the pieces to out, each trimmed at both ends when trim is set.
void StrSplit(const std::string &text, char separator, bool trim, std::vector<std::string> &out);
void WStrSplit(const std::u16string &text, char16_t separator, bool trim, std::vector<std::u16string> &out);
std::vector<std::string> StrSplit(const std::string &text, char separator);
std::vector<std::u16string> WStrSplit(const std::u16string &text, char16_t separator);
// Splits at every occurrence of a multi-unit delimiter, trimming each piece.
std::vector<std::u16string> WStrSplitBy(const std::u16string &text, const std::u16string &delimiter);

// ---- URL encoding ----

// ASCII letters and digits stay, white space becomes "+", every other byte "%XX" (upper-case hex).
std::string UrlEncode(const std::string &text);
// Encodes the UTF-8 bytes of the text, so every character survives.
std::u16string WUrlEncode(const std::u16string &text);
