#pragma once

#include <QString>

// Text tests of the chat and notice code: white space, where a web address ends, and whether a text
// is a web address.

// True for the 27 white-space units of the wide trim set (U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+180E, U+2000 to U+200A, U+200C, U+2028, U+2029, U+202F, U+205F, U+3000).
bool isSpaceChar(char16_t unit);

// True where a web address ends: at the end of the text (NUL), at white space, at a unit outside ASCII,
// where "&nbsp;" begins (any case) and where "<" begins. A null position counts as the end.
bool isLinkBoundary(const char16_t *position);
// The same at an index of a text; an index at or past the end is the end.
bool isLinkBoundary(const QString &text, int index);

// Whether a chat text counts as a web address: false for an empty or blank text. Otherwise the trimmed
// text has every "http://www." and then every "https://www." reduced to "www.", then every "www." written
// as "http://www."; the text from the first place where "http://" or "https://" begins (any case) must
// start with a URL scheme. No such place: false.
bool isUrlText(const QString &text);
