#pragma once

#include <QString>

// The one set of escapers, shared by the widget library, the client above it and the web plug-ins (which link
// Qt only, so the set is header-only). Every value from the engine, a page or another user that goes into
// script text passes jsString; every such value that goes into HTML passes htmlEscape.

namespace textescapes_detail {

inline void appendUnicodeEscape(QString &out, ushort unit)
{
    out += QLatin1String("\\u");
    out += QString::number(unit, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace textescapes_detail

// The text made safe to stand between the quotes of a JavaScript string literal, single or double:
// backslash and both quotes are escaped; line breaks (CR, LF, U+2028, U+2029), NUL and every other
// control character become escapes; "<", ">" and "&" become \u003C, \u003E and \u0026 so the text can
// never close a script element or form markup; "%" becomes \u0025 so a later QString::arg cannot
// replace anything inside it. The literal's value is exactly the text.
inline QString jsString(const QString &text)
{
    QString out;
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
            textescapes_detail::appendUnicodeEscape(out, u);
            break;
        default:
            if (u < 0x20 || u == 0x7F)
                textescapes_detail::appendUnicodeEscape(out, u);
            else
                out += c;
        }
    }
    return out;
}

// "<" to "&lt;" and ">" to "&gt;"; nothing else changes (tool tips that show a text as typed).
inline QString escapeAngleBrackets(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

// The text for HTML, in this order: "&" to "&amp;" (first, so no entity is escaped twice), the double
// quote to "&quot;", "<" to "&lt;", ">" to "&gt;", the apostrophe to "&#39;" and each space to "&nbsp;".
// Safe in element content and in quoted attribute values.
inline QString htmlEscape(const QString &text)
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
