/*
 * Supplies the sub-room's data to the information page and closes the dialog.
 */
#include "dialogs/groupinfoLogic.h"

#include "dialogs/DialogSupport.h"
#include "dialogs/GroupPageFields.h"

groupinfoLogic::groupinfoLogic(uint32_t zoneId, uint64_t groupId, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{ }

QVariant groupinfoLogic::get_child_room_info()
{
    // Built anew on each call; the settings dialog passes true here instead.
    return GroupPageFields(m_zoneId, m_groupId).pageMap(false);
}

void groupinfoLogic::btn_close_click()
{
    dialogs::closeRegisteredWnd(QStringLiteral("groupinfoWidget"));
}
