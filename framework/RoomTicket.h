#pragma once

#include <QString>

#include <cstdint>

// The platform's web base address with a secure scheme: a bare host gets "https://", "http://" is upgraded,
// trailing slashes go.
QString webBase(const QString &text);
// The platform's site address text: the internal one when the client was started with "internaladdress",
// the outside one otherwise.
QString siteAddress();
// The room ticket the user copies to invite others: the invitation texts, the room id and the ticket page of
// the user, the zone and the number; cut to 1023 characters.
QString roomTicketText(uint64_t userId, uint32_t zoneId, uint64_t number);
