#pragma once

#include "engine/include/DataHead.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class CZoneRecord;
class QWidget;
class basic_logic;

// What the room information and the room settings dialogs share: the room map, saving and unsaving the room,
// the room ticket and the save and unsave answers.
class ZonePageActions
{
public:
    // The room map of the zone, every value a string; "roommode" only when asked for. The picture is the client's
    // copy (shownPicture) for the logic's page.
    static QVariantMap roomMap(uint32_t zoneId, bool withMode, basic_logic &logic);
    // The client's copy of the zone's picture, or empty (the page's default) while it is made, when it is refused
    // or when the zone names no usable extension; a copy made later goes to the page by on_update_roomimg_res.
    static QString shownPicture(const CZoneRecord &zone, basic_logic &logic);
    // saveZone (save) or unsaveZone for the own user and the zone; the answer comes as 1008 or 1012.
    static void collect(uint32_t zoneId, bool save);
    // Whether the zone is in the user's saved list.
    static bool isCollected(uint32_t zoneId);
    // Puts the room ticket of the own user, the zone and the number on the clipboard.
    static void copyTicket(uint32_t zoneId, uint64_t number);
    // The web management address: the internal one with the start-up switch "internaladdress".
    static QString webAddress();
    // Handles the save (1008) and unsave (1012) answers for the dialog's page; false for every other code.
    // A save failure is shown whether or not the dialog is seen, an unsave failure only by the active dialog.
    static bool onCollectAnswer(uint code, DataHead *data, basic_logic &logic, QWidget *dialog);
};
