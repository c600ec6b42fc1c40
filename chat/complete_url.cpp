/*
 * Adds the scheme without which a link target counts as relative.
 */
#include "chat/complete_url.h"

QString complete_url(const QString &word)
{
    if (word.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + word;
    return word;
}
