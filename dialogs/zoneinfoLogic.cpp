/*
 * Answers the room information page's calls for the one zone fixed at construction, handing each
 * to the shared zone actions, so no room data is cached here.
 */
#include "dialogs/zoneinfoLogic.h"

#include "dialogs/DialogSupport.h"
#include "dialogs/ZonePageActions.h"

zoneinfoLogic::zoneinfoLogic(uint32_t zoneId, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
{ }

QVariant zoneinfoLogic::get_room_info()
{
    return ZonePageActions::roomMap(m_zoneId, false, *this);
}

void zoneinfoLogic::collect_room()
{
    ZonePageActions::collect(m_zoneId, true);
}

void zoneinfoLogic::uncollect_room()
{
    ZonePageActions::collect(m_zoneId, false);
}

QVariant zoneinfoLogic::is_collected_room()
{
    return ZonePageActions::isCollected(m_zoneId);
}

void zoneinfoLogic::get_airplane_address()
{
    ZonePageActions::copyTicket(m_zoneId, m_ticketNumber);
}

void zoneinfoLogic::btn_close_click()
{
    // The dialog is found by its registered name, as this object holds no pointer to its window.
    dialogs::closeRegisteredWnd(QStringLiteral("zoneinfoWidget"));
}
