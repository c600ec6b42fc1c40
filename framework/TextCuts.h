#pragma once

#include <QByteArray>
#include <QString>

// Texts cut to the fixed fields the engine takes, never inside a character, and texts passed through the word
// filter in its own buffer.

// The text's UTF-8 bytes, at most maxBytes of them, ending on a whole character.
QByteArray cutUtf8(const QString &text, int maxBytes);
// The text as the word filter leaves it, cut to at most maxUnits units before and after the filter (the
// filter works on at most 511 units in a buffer of its own, so a bigger bound is held to 511). Without a
// filter object the text is only cut.
QString filteredText(const QString &text, int maxUnits);
