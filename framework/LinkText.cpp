/*
 * Tests single positions and whole texts for web addresses. The index form of isLinkBoundary
 * checks its range and hands over to the pointer form, which combines the white-space set with the
 * entity test; isUrlText rewrites a copy of the text and checks the scheme of what it finds.
 */
#include "framework/LinkText.h"

#include "app/StringHelpers.h"

#include <algorithm>

namespace {

bool startsWithNbsp(const char16_t *p)
{
    static const char16_t kNbsp[] = u"&nbsp;";
    for (int i = 0; kNbsp[i]; ++i) {
        char16_t c = p[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kNbsp[i])
            return false; // also stops at the text's NUL
    }
    return true;
}

// The shell's URL test: a scheme of at least two characters (a letter, then letters, digits, "+", "-"
// or "."), followed by ":".
bool hasUrlScheme(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // A missing colon gives -1 and fails here too, and a colon at 2 or later guarantees that at(0)
    // exists.
    if (colon < 2 || !text.at(0).isLetter() || text.at(0).unicode() > 127)
        return false;
    for (int i = 1; i < colon; ++i) {
        const QChar c = text.at(i);
        const bool ascii = c.unicode() < 128;
        if (!ascii
            || !(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

bool isSpaceChar(char16_t unit)
{
    return WideTrimSet().find(unit) != std::u16string::npos;
}

bool isLinkBoundary(const char16_t *position)
{
    if (!position)
        return true;
    const char16_t c = *position;
    return c == u'\0' || isSpaceChar(c) || c > 127 || c == u'<' || startsWithNbsp(position);
}

bool isLinkBoundary(const QString &text, int index)
{
    if (index < 0 || index >= text.size())
        return true;
    // QString keeps its units NUL-terminated, so the pointer form reads no further than the text.
    return isLinkBoundary(reinterpret_cast<const char16_t *>(text.utf16()) + index);
}

bool isUrlText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(QLatin1String("http://www."), QLatin1String("www."));
    t.replace(QLatin1String("https://www."), QLatin1String("www."));
    t.replace(QLatin1String("www."), QLatin1String("http://www."));

    const int plain = t.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
    const int secure = t.indexOf(QLatin1String("https://"), 0, Qt::CaseInsensitive);
    // When one prefix is absent its index is -1, so the larger value is the one found: -1 and 4
    // give 4.
    int from = -1;
    if (plain >= 0 && secure >= 0)
        from = std::min(plain, secure);
    else
        from = std::max(plain, secure);
    if (from < 0)
        return false;
    return hasUrlScheme(t.mid(from));
}
