/*
 * Gives the page the id and name of the room just made, and enters that room when the user asks,
 * closing the dialog either way.
 */
#include "dialogs/createzoneresLogic.h"

#include "dialogs/DialogSupport.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/IMainWnd.h"

createzoneresLogic::createzoneresLogic(uint32_t zoneId, const QString &zoneName, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
    , m_zoneName(zoneName)
{ }

QVariant createzoneresLogic::get_zone_id()
{
    return m_zoneId;
}

QVariant createzoneresLogic::get_zone_name()
{
    return m_zoneName;
}

QVariant createzoneresLogic::btn_enter_zone_click()
{
    const QString name = QStringLiteral("createzoneresWidget");
    // With a main window the page gets true as soon as the entry was handed over, whatever comes
    // of it.
    if (IMainWnd *main = mainWndInterface()) {
        main->entergroup(m_zoneId, 0);
        dialogs::closeRegisteredWnd(name);
        return true;
    }
    ZelAudioClientApp *engine = clientApp();
    CZoneRecord zone;
    // The engine's call needs the server id, which comes from the room's record.
    zone.fetch(engine, m_zoneId);
    const bool entered = engine && engine->enterZone(zone.serverId(), m_zoneId, 0, nullptr, 0);
    dialogs::closeRegisteredWnd(name);
    return entered;
}
