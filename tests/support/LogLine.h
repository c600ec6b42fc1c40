#pragma once

#include <QChar>
#include <QString>

namespace halvi::test {

// A message as a log line holds it, read back into what the message held: the inverse of LogText::oneLine. A null
// string for text that no message gives (a raw line break, an unknown or cut escape).
inline QString messageOfLogLine(const QString &line)
{
    QString message(QLatin1String(""));
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return QString();
        if (c != QLatin1Char('\\')) {
            message += c;
            continue;
        }
        const QChar kind = i + 1 < line.size() ? line.at(++i) : QChar();
        if (kind == QLatin1Char('\\') || kind == QLatin1Char('n') || kind == QLatin1Char('r')
            || kind == QLatin1Char('t')) {
            message += kind == QLatin1Char('n') ? QChar('\n')
                : kind == QLatin1Char('r')      ? QChar('\r')
                : kind == QLatin1Char('t')      ? QChar('\t')
                                                : kind;
            continue;
        }
        const int digits = kind == QLatin1Char('x') ? 2 : kind == QLatin1Char('u') ? 4 : 0;
        const QString hex = line.mid(i + 1, digits);
        bool ok = false;
        const uint code = hex.toUInt(&ok, 16);
        if (digits == 0 || hex.size() != digits || !ok)
            return QString();
        message += QChar(ushort(code));
        i += digits;
    }
    return message;
}

// The message a log line holds, or the line's text as it is where it holds none.
inline QString messageOrText(const QString &line)
{
    const QString message = messageOfLogLine(line);
    return message.isNull() ? line : message;
}

} // namespace halvi::test
