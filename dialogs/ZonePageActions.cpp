/*
 * Gives the room dialogs' pages what they show of a room and carries out their shared actions:
 * collecting the room, copying its ticket, naming the site. Room data is fetched from the engine
 * at each call, and no state is kept here. collect only sends the request; its outcome arrives
 * later as a notice, which the dialog passes to onCollectAnswer to tell the page or show a
 * failure.
 */
#include "dialogs/ZonePageActions.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/RoomTicket.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

QVariantMap ZonePageActions::roomMap(uint32_t zoneId, bool withMode, basic_logic &logic)
{
    CZoneRecord zone;
    zone.fetch(clientApp(), zoneId);
    QVariantMap map;
    // Goes as text, like the mode and the experience below.
    map.insert(QStringLiteral("zoneid"), QString::number(zone.zoneId()));
    map.insert(QStringLiteral("zonename"), zone.name());
    map.insert(QStringLiteral("zonewelcome"), zone.welcome());
    map.insert(QStringLiteral("cardformat"), zone.cardFormat());
    // Without the mode the key is missing altogether, not empty.
    if (withMode)
        map.insert(QStringLiteral("roommode"), QString::number(zone.mode()));
    map.insert(QStringLiteral("zoneexp"), QString::number(zone.experience()));
    map.insert(QStringLiteral("zoneimg"), shownPicture(zone, logic));
    return map;
}

QString ZonePageActions::shownPicture(const CZoneRecord &zone, basic_logic &logic)
{
    // An extension that could name another file names no picture.
    const QString extension = zone.pictureExtension();
    // Tested before the path is built, since the extension becomes part of a file name; the page
    // then gets an empty picture.
    if (!CZoneRecord::isPictureExtension(extension))
        return QString();
    // Room 1234 with the extension png gives img/room/1234.png under the program's folder.
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/img/room/")
        + QString::number(zone.zoneId()) + QLatin1Char('.') + extension;
    // The callback may run after the dialog has gone, so it holds a guarded pointer and checks the
    // view as well.
    QPointer<basic_logic> page(&logic);
    return PeerPicture::instance()->shown(
        source, PeerPicture::kCardBox, QString(), &logic, [page](const QString &path) {
            if (page && page->view)
                page->view->callPageFunction(QStringLiteral("on_update_roomimg_res"), { path });
        });
}

void ZonePageActions::collect(uint32_t zoneId, bool save)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    // The list of collected rooms is kept per user, so the own id goes with the room's.
    const uint64_t me = OwnUser::id(clientApp());
    if (save)
        engine->saveZone(me, zoneId);
    else
        engine->unsaveZone(me, zoneId);
}

bool ZonePageActions::isCollected(uint32_t zoneId)
{
    ZelAudioClientApp *engine = clientApp();
    CZoneRecord zone;
    // The record only gives the engine a place to write to; the answer is the call's return value,
    // and without an engine it is false.
    return engine && engine->getSavedZoneById(zoneId, zone.record());
}

void ZonePageActions::copyTicket(uint32_t zoneId, uint64_t number)
{
    AudioApplication::setClipboardText(roomTicketText(OwnUser::id(clientApp()), zoneId, number), nullptr);
}

QString ZonePageActions::webAddress()
{
    return siteAddress();
}

bool ZonePageActions::onCollectAnswer(uint code, DataHead *data, basic_logic &logic, QWidget *dialog)
{
    if (code != C_COLLECT_ZONE_MSG && code != C_UNCOLLECT_ZONE_MSG)
        return false;
    // Both notices share one path from here; this flag picks the page function, the log line and
    // the failure text.
    const bool save = code == C_COLLECT_ZONE_MSG;
    const NoticeReader notice(data);
    QString text;
    // A notice without data counts as a failure with the general error text, and is logged.
    if (notice.isNull()) {
        text = GetString(QStringLiteral("UNKNOWN_ERROR"));
        CLogManager::Log_Main_Append(
            0, save ? u"onmsg_savezone_res phead is null." : u"onmsg_unsavezone_res phead is null.");
    } else if (notice.result() == 0) {
        const QString function = save ? QStringLiteral("on_collect_room_res") : QStringLiteral("on_uncollect_room_res");
        // The page function gets "0" and an empty text, both as strings; failures do not reach the
        // page but go to the box below.
        dialogs::evalPage(logic, function + QStringLiteral("(\"0\", \"\")"));
        return true;
    } else {
        text = GetString(save ? QStringLiteral("ADD_SUBSCRIBELIST_FAILURE") : QStringLiteral("DEL_SUBSCRIBE_FAILURE"));
    }
    // A failed collect is always told. A failed removal is told only by a dialog that is the
    // active window, so with a null dialog it passes without a box.
    if (save || (dialog && dialog->isActiveWindow()))
        dialogs::showFailureBox(dialog, text);
    // Handled even when no box was shown.
    return true;
}
