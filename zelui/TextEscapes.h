#pragma once

#include <QString>

// The one set of escapers, shared by the widget library and the client above it. Every value from the engine,
// a page or another user that goes into script text passes jsString; every such value that goes into HTML
// passes htmlEscape.

// The text made safe to stand between the quotes of a JavaScript string literal, single or double:
// backslash and both quotes are escaped; line breaks (CR, LF, U+2028, U+2029), NUL and every other
// control character become escapes; "<", ">" and "&" become \u003C, \u003E and \u0026 so the text can
// never close a script element or form markup; "%" becomes \u0025 so a later QString::arg cannot
// replace anything inside it. The literal's value is exactly the text.
QString jsString(const QString &text);

// "<" to "&lt;" and ">" to "&gt;"; nothing else changes (tool tips that show a text as typed).
QString escapeAngleBrackets(const QString &text);

// The text for HTML, in this order: "&" to "&amp;" (first, so no entity is escaped twice), the double
// quote to "&quot;", "<" to "&lt;", ">" to "&gt;", the apostrophe to "&#39;" and each space to "&nbsp;".
// Safe in element content and in quoted attribute values.
QString htmlEscape(const QString &text);
