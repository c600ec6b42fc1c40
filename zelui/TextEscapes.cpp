/*
 * The three escapers leave their argument alone and return a new string. jsString walks the UTF-16
 * units once, choosing a short escape, a numeric one through appendUnicodeEscape, or the unit
 * itself. The two HTML escapers run replacements over the whole text, one character kind after
 * another.
 */
#include "zelui/TextEscapes.h"

namespace {

void appendUnicodeEscape(QString &out, ushort unit)
{
    out += QLatin1String("\\u");
    out += QString::number(unit, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

QString jsString(const QString &text)
{
    QString out;
    // Only a starting capacity, 133 for 100 characters; heavier escaping still grows the string.
    out.reserve(text.size() + text.size() / 4 + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '<':
        case '>':
        case '&':
        case '%':
        case 0x2028:
        case 0x2029:
            appendUnicodeEscape(out, u);
            break;
        default:
            // Surrogate halves pass unchanged, so a character outside the BMP keeps its pair.
            if (u < 0x20 || u == 0x7F)
                appendUnicodeEscape(out, u);
            else
                out += c;
        }
    }
    return out;
}

QString escapeAngleBrackets(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString htmlEscape(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return out;
}
