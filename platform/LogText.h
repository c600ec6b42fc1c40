#pragma once

#include <QString>

// The one rule for what a message becomes in a log line, in every log of the client and of the live-video host:
// one message is one line, so every line begins with its time stamp, and what the message held reads back
// unambiguously. Line breaks at the end of a message go. A backslash is written "\\"; a line break, a carriage
// return and a tab "\n", "\r" and "\t"; any other control character (C0, DEL, C1 such as NEL) "\xNN"; a line or
// paragraph separator and half a surrogate pair "\uNNNN". Everything else is written as it is.
class LogText
{
public:
    static QString oneLine(const QString &message);
};
