#pragma once

#include <QString>

// The one rule for what a message becomes in a log line, in every log of the client, of the live-video host and of
// the simulated engine: one message is one line, so every line begins with its time stamp, and what the message
// held reads back unambiguously and shows in the order it was written. A backslash is written "\\"; a line break, a
// carriage return and a tab "\n", "\r" and "\t"; any other control character (C0, DEL, C1 such as NEL) "\xNN"; a
// line or paragraph separator, half a surrogate pair and a control of the direction of text (the marks, embeddings,
// overrides and isolates, which would show the rest of a line reordered) "\uNNNN". Everything else is written as it
// is.
class LogText
{
public:
    // A whole message as a line of its own; line breaks at the end of the message go.
    static QString oneLine(const QString &message);
    // A text put inside a line (an argument the line quotes), every character of it kept.
    static QString escaped(const QString &text);
};
