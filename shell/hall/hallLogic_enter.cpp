// Entering a room from the hall: a mere change of group in the zone already joined, leaving another zone
// first, the password dialog, and the enter or search request with its time-out in the hall view.
#include "shell/hall/hallLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "framework/CZoneRecord.h"
#include "shell/hall/hallWidget.h"

namespace {

// The question the main window asks before the room is left for another one.
constexpr int kQuitForAnotherRoom = 4;

} // namespace

uint hallLogic::enter_zone_complex(uint zid, qulonglong groupid)
{
    return enterZoneImpl(zid, groupid, false, 0, true);
}

uint hallLogic::enter_zone_complex(uint zid, qulonglong groupid, bool needpsw)
{
    return enterZoneImpl(zid, groupid, needpsw, 0, true);
}

uint hallLogic::enter_zone_complex(uint zid, qulonglong groupid, bool needpsw, uint enter_followtype)
{
    return enterZoneImpl(zid, groupid, needpsw, enter_followtype, true);
}

uint hallLogic::enter_zone(uint zid, qulonglong groupid, bool needpsw)
{
    return enter_zone_complex(zid, groupid, needpsw, 0);
}

uint hallLogic::enterFoundZone(uint32_t zid, uint64_t groupid)
{
    return enterZoneImpl(zid, groupid, false, 0, false);
}

uint hallLogic::enterZoneImpl(uint32_t zid, uint64_t groupid, bool needpsw, uint32_t enterFollowType, bool mayResearch)
{
    hallWidget *view = m_owner;
    if (view)
        emit view->try_enter(zid, groupid);
    const uint currentZone = view ? emit view->current_zone() : 0;
    const qulonglong currentGroup = view ? emit view->current_group() : 0;
    CLogManager::Log_Main_Append(0, u"hallLogic::enter_zone_complex(curent_zone=%u, zid=%d).", currentZone, zid);

    ZelAudioClientApp *c = client();
    if (currentZone != 0) {
        if (currentZone == zid) {
            // Already in the zone: only the group changes, and the room is shown.
            if (groupid != 0 && groupid != currentGroup && c)
                c->enterGroup(groupid, nullptr, 0);
            if (view)
                emit view->show_room();
            return 0;
        }
        if (!view || !emit view->quitroomquery(kQuitForAnotherRoom))
            return 0;
        emit view->room_release();
    }

    CZoneRecord zone;
    zone.fetch(c, zid);
    CLogManager::Log_Main_Append(0, u"enterzone:ChannelInfo_GetInfoByID, dbZone.zoneid=%u, dbZone.serverid=%u.\n",
        zone.zoneId(), zone.serverId());

    if (needpsw) {
        // The password dialog sends its own enter request with the password.
        if (wndManager *windows = registry())
            windows->showInputpassWnd(zid, groupid, 1);
        return 0;
    }

    const bool serverKnown = zone.zoneId() != 0 && zone.serverId() != 0;
    if (!serverKnown && !mayResearch) {
        // The search found the zone, yet the engine still names no server for it: searching again would
        // only bring the same answer back, for ever.
        CLogManager::Log_Main_Append(0, u"enterzone: zone %u found without a server id, not searched again.", zid);
        if (view)
            view->showNoticeBox(gateResultText(IDS_SERVERID_ERR));
        return 0;
    }

    call_js(QStringLiteral("on_show_loading(\"1\")"));
    CLogManager::Log_Main_Append(
        0, u"enterzone: id=%u, groupid=%I64d, serverid=%u.\n", zone.zoneId(), groupid, zone.serverId());
    if (serverKnown) {
        emit startKindsofTimer(0);
        if (c && c->enterZone(zone.serverId(), zid, groupid, nullptr, int32_t(enterFollowType)) && view)
            view->noteEnterSent();
    } else {
        emit startKindsofTimer(1);
        if (c && c->findZone(zid) && view)
            view->noteSearchSent();
    }
    return 1;
}

uint hallLogic::find_zone(uint zid)
{
    hallWidget *view = m_owner;
    // Zone 0 is no room: it never counts as the one the room view is in.
    if (view && zid != 0 && emit view->current_zone() == zid) {
        emit view->show_room();
        return 1;
    }
    emit startKindsofTimer(1);
    call_js(QStringLiteral("on_show_loading(\"1\")"));
    ZelAudioClientApp *c = client();
    if (c && c->findZone(zid) && view)
        view->noteSearchSent();
    return 1;
}
