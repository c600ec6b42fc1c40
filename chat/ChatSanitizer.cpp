#include "chat/ChatSanitizer.h"

#include "app/AudioApplication.h"
#include "chat/complete_url.h"
#include "framework/EmotionTable.h"
#include "framework/LinkText.h"
#include "platform/DesktopShell.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The length of the address prefix at the position ("http://", "https://" or "www.", any case), 0 for none.
int addressPrefixAt(const QString &text, int index)
{
    for (const QLatin1String prefix : { QLatin1String("http://"), QLatin1String("https://"), QLatin1String("www.") }) {
        if (text.midRef(index, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            return prefix.size();
    }
    return 0;
}

bool endsBroadcastAddress(const QString &text, int index)
{
    if (index >= text.size())
        return true;
    const ushort unit = text.at(index).unicode();
    return unit == ' ' || unit == '\t' || unit > 0x7F
        || text.midRef(index, 5).compare(QLatin1String("<img "), Qt::CaseInsensitive) == 0;
}

// One character of a text run. A blank stays a blank, so the text wraps between its words.
void appendText(QString &out, const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            out += c;
        else
            out += htmlEscape(QString(c));
    }
}

} // namespace

ChatSanitizer::ChatSanitizer(const EmotionTable *emotions, const QString &applicationDir)
    : m_emotions(emotions)
    , m_applicationDir(applicationDir)
{ }

QString ChatSanitizer::sanitizeForApp(const QString &body, Boundary boundary)
{
    AudioApplication *app = AudioApplication::instance();
    const ChatSanitizer sanitizer(
        app ? app->getEmotionTable() : nullptr, app ? QCoreApplication::applicationDirPath() : QString());
    return sanitizer.sanitize(body, boundary);
}

QString ChatSanitizer::linkAddresses(const QString &text, Boundary boundary)
{
    ChatSanitizer sanitizer(nullptr, QString());
    sanitizer.m_jumpLinks = false;
    return sanitizer.sanitize(text, boundary);
}

QString ChatSanitizer::sanitize(const QString &body, Boundary boundary) const
{
    QString out;
    out.reserve(body.size() + body.size() / 4);
    const int size = body.size();
    int i = 0;
    while (i < size) {
        int used = 0;
        const QChar c = body.at(i);
        if (c == QLatin1Char('<')) {
            used = m_jumpLinks ? readJumpLink(body, i, out) : 0;
            if (used == 0)
                used = readPicture(body, i, out);
        }
        if (used == 0)
            used = readShortcut(body, i, out);
        if (used == 0)
            used = readAddress(body, i, boundary, out);
        if (used == 0) {
            appendText(out, QString(c));
            used = 1;
        }
        i += used;
    }
    return out;
}

int ChatSanitizer::readJumpLink(const QString &body, int index, QString &out) const
{
    // The group link the chat input composes; quotes may come escaped by the page. Ids are digits only, and
    // nothing but these four attributes is taken.
    static const QRegularExpression pattern(QStringLiteral("<a *gid=(?:\\\\?\")?(\\d{1,20})(?:\\\\?\")? *"
                                                           "type=\\\\?\"jump\\\\?\" *zid=(?:\\\\?\")?(\\d{1,10})"
                                                           "(?:\\\\?\")? *href=\\\\?\"ghop\\\\?\">([^<]*)</a>"));
    const QRegularExpressionMatch match
        = pattern.match(body, index, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!match.hasMatch())
        return 0;
    out += QStringLiteral("<a gid=\"") + match.captured(1) + QStringLiteral("\" type=\"jump\" zid=\"")
        + match.captured(2) + QStringLiteral("\" href=\"ghop\">");
    appendText(out, match.captured(3));
    out += QStringLiteral("</a>");
    return match.capturedLength(0);
}

int ChatSanitizer::readPicture(const QString &body, int index, QString &out) const
{
    if (!m_emotions)
        return 0;
    static const QRegularExpression pattern(
        QStringLiteral("<img +src=\\\\?\"([^\"<>\\\\]{1,512})\\\\?\" */?>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match
        = pattern.match(body, index, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!match.hasMatch())
        return 0;
    // Only a picture of the table counts: its source must end in a table file's path.
    QString source = match.captured(1);
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const EmotionItem &item : m_emotions->items()) {
        QString file = item.file;
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!file.isEmpty() && (source == file || source.endsWith(QLatin1Char('/') + file))) {
            out += pictureOf(item.file);
            return match.capturedLength(0);
        }
    }
    return 0;
}

int ChatSanitizer::readShortcut(const QString &body, int index, QString &out) const
{
    if (!m_emotions)
        return 0;
    // The first emoticon of the table whose shortcut stands here.
    for (const EmotionItem &item : m_emotions->items()) {
        if (!item.shortcut.isEmpty() && !item.file.isEmpty()
            && body.midRef(index, item.shortcut.size()) == item.shortcut) {
            out += pictureOf(item.file);
            return item.shortcut.size();
        }
    }
    return 0;
}

QString ChatSanitizer::pictureOf(const QString &file) const
{
    QString relative = file;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString url
        = QUrl::fromLocalFile(m_applicationDir + QLatin1Char('/') + relative).toString(QUrl::FullyEncoded);
    return QStringLiteral("<img class=\"emo\" src=\"") + htmlEscape(url) + QStringLiteral("\">");
}

int ChatSanitizer::readAddress(const QString &body, int index, Boundary boundary, QString &out) const
{
    if (addressPrefixAt(body, index) == 0)
        return 0;
    int end = index;
    if (boundary == Boundary::Chat) {
        while (!isLinkBoundary(body, end))
            ++end;
    } else {
        while (!endsBroadcastAddress(body, end))
            ++end;
    }
    const QString run = body.mid(index, end - index);
    const QString target = complete_url(run);
    // Only a web address becomes a link; the escapes keep a quote in it from ending the attribute.
    if (DesktopShell::isWebUrl(QUrl(target))) {
        out += QStringLiteral("<a target=\"_blank\" href=\"") + htmlEscape(target) + QStringLiteral("\">");
        appendText(out, run);
        out += QStringLiteral("</a>");
    } else {
        appendText(out, run);
    }
    // The character that ended the run is read by the next round, never as the start of another link.
    return end - index;
}
