/*
 * Splits a link text into an action and its raw parameter text, and reads single parameters from
 * that text on demand. parse fills a fresh object. value searches the kept text anew at each call,
 * and number is built on value. Nothing is unescaped on the way, so a percent escape reaches the
 * caller as written.
 */
#include "shell/mainwindow/ActionUrl.h"

#include <QStringList>

namespace {

struct ActionName
{
    const char *name;
    ActionUrl::Action action;
};

// In the order they are tried.
const ActionName kActions[] = {
    { "EnterZone", ActionUrl::Action::EnterZone },
    { "subscribe", ActionUrl::Action::Subscribe },
    { "unsubscribe", ActionUrl::Action::Unsubscribe },
};

const QString kHead = QStringLiteral("url=zelaudio://action=");

} // namespace

ActionUrl ActionUrl::parse(const QString &text)
{
    ActionUrl url;
    // The "?" form is tried for every action before the "/?" form.
    for (const QString &tail : { QStringLiteral("?"), QStringLiteral("/?") }) {
        for (const ActionName &entry : kActions) {
            const QString prefix = kHead + QLatin1String(entry.name) + tail;
            if (text.startsWith(prefix, Qt::CaseInsensitive)) {
                url.m_action = entry.action;
                url.m_parameters = text.mid(prefix.size());
                return url;
            }
        }
    }
    return url;
}

QString ActionUrl::value(const QString &key) const
{
    const QStringList pairs = m_parameters.split(QLatin1Char(';'));
    for (const QString &pair : pairs) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Blanks around the key are dropped, but those in the value stay: "a = 5" gives " 5" for
        // "a".
        if (pair.leftRef(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return pair.mid(equals + 1);
    }
    return QString();
}

bool ActionUrl::number(const QString &key, uint64_t max, uint64_t *result) const
{
    *result = 0;
    const QString text = value(key);
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    uint64_t number = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const uint64_t digit = uint64_t(text.at(i).unicode() - '0');
        // Tested before the multiplication. With max 255 and 25 read so far, a 5 passes (250 / 10
        // = 25) and a 6 is refused (249 / 10 = 24).
        if (number > (max - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    // "-0" still counts as 0.
    if (negative && number != 0)
        return false;
    *result = number;
    return true;
}
