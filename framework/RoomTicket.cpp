/*
 * Builds the texts that carry the platform's web address. The addresses come from the string
 * table; the start parameter picks the internal or outside one for siteAddress(), while a ticket
 * uses the outside one in either case, as it is meant for other people.
 */
#include "framework/RoomTicket.h"

#include "app/CPlatformConfig.h"
#include "engine/include/ByteWriter.h"
#include "framework/GetString.h"

QString siteAddress()
{
    const bool internal = CPlatformConfig::instance().GetStartParam()->inaddress != 0;
    return GetString(internal ? QStringLiteral("IDS_INTERNAL_ADDRESS") : QStringLiteral("IDS_OUTSIDE_ADDRESS"));
}

QString webBase(const QString &text)
{
    QString base = text.trimmed();
    // The match ignores case, and 7 is the length of the scheme that is cut off.
    if (base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        base = QStringLiteral("https://") + base.mid(7);
    else if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base = QStringLiteral("https://") + base;
    // Callers append a path that begins with a slash, as roomTicketText() does, so none may remain
    // here.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString roomTicketText(uint64_t userId, uint32_t zoneId, uint64_t number)
{
    const QString text = GetString(QStringLiteral("IDS_FLY_TIP1")) + QStringLiteral("(ID:") + QString::number(zoneId)
        + GetString(QStringLiteral("IDS_FLY_TIP2")) + QLatin1Char(' ')
        + webBase(GetString(QStringLiteral("IDS_OUTSIDE_ADDRESS"))) + QStringLiteral("/live/ticket-")
        + QString::number(userId) + QLatin1Char('-') + QString::number(zoneId) + QLatin1Char('-')
        + QString::number(number) + QStringLiteral(".html");
    return ByteWriter::cutUnits(text, 1023);
}
