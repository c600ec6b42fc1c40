/*
 * Both functions run the same pass over the UTF-16 units of the text; oneLine() only moves its end
 * forward past trailing line breaks first. Doubling the backslash keeps an escape written here
 * distinct from the same characters in a message.
 */
#include "LogText.h"

namespace {

QString hex(uint value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// The characters that set the direction of the text after them: the marks (ALM, LRM, RLM), the embeddings and
// overrides (LRE, RLE, PDF, LRO, RLO) and the isolates (LRI, RLI, FSI, PDI).
bool isDirectionControl(ushort code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

QString escapedUpTo(const QString &message, int end)
{
    QString line;
    line.reserve(end + 16);
    for (int i = 0; i < end; ++i) {
        const QChar c = message.at(i);
        const ushort code = c.unicode();
        // Tested before isSurrogate() below, which would escape both halves of a valid pair; the
        // low half is consumed here too.
        if (c.isHighSurrogate() && i + 1 < end && message.at(i + 1).isLowSurrogate()) {
            line += c;
            line += message.at(++i);
        } else if (code == '\\') {
            line += QLatin1String("\\\\");
        } else if (code == '\n') {
            line += QLatin1String("\\n");
        } else if (code == '\r') {
            line += QLatin1String("\\r");
        } else if (code == '\t') {
            line += QLatin1String("\\t");
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            // The fixed width marks where the escape ends: 0x1B followed by the text "2" gives
            // "\x1B2".
            line += QLatin1String("\\x") + hex(code, 2);
        } else if (c.isSurrogate() || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || isDirectionControl(code)) {
            line += QLatin1String("\\u") + hex(code, 4);
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace

QString LogText::oneLine(const QString &message)
{
    int end = message.size();
    // "done\r\n" has 6 units and ends at 4; a message of nothing but line breaks becomes empty.
    while (end > 0 && (message.at(end - 1) == QLatin1Char('\n') || message.at(end - 1) == QLatin1Char('\r')))
        --end;
    return escapedUpTo(message, end);
}

QString LogText::escaped(const QString &text)
{
    return escapedUpTo(text, text.size());
}
