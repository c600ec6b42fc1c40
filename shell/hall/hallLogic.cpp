// The hall page object: construction, the zone lists and records, the own user, picture paths, the page
// pushes and the small page services. Entering a room is in hallLogic_enter.cpp, the anchor rooms in
// hallLogic_anchors.cpp.
#include "shell/hall/hallLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/OperatorRights.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/Util.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "shell/hall/hallWidget.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantMap>
#include <QWidget>

#include <cstring>

namespace {

QString appDir()
{
    // QCoreApplication must exist before this is called. The picture paths and the fallback images
    // below are built on this folder, not on the working directory.
    return QCoreApplication::applicationDirPath();
}

NoticeReader userFields(const UserRecord &user)
{
    // The size of the record is the reader's bound, so fields are taken by their byte offsets
    // without touching the struct's members.
    return NoticeReader(&user, int(sizeof user));
}

// The head picture of a user record, when the engine marks its extension as used and the extension is one
// that may go into a path; empty otherwise.
QString headPicturePath(const UserRecord &user, uint64_t userId)
{
    const NoticeReader fields = userFields(user);
    const QString extension
        = QString::fromLatin1(fields.text8(UserRecord::kPictureExtOffset, UserRecord::kPictureExtBytes));
    // The extension becomes part of a file path, so it must pass isPictureExtension, and a picture
    // id of 0 counts as no picture. User 42 with an accepted "png" gives img/user/42.png under the
    // program folder.
    if (extension.isEmpty() || fields.value<uint32_t>(UserRecord::kPictureIdOffset) == 0
        || !CZoneRecord::isPictureExtension(extension))
        return QString();
    return appDir() + QStringLiteral("/img/user/") + QString::number(userId) + QLatin1Char('.') + extension;
}

// Returns the bare digits; the quotes around them stand in the caller's script template.
QString quotedNumber(qulonglong value)
{
    return QString::number(value);
}

QString defaultCover()
{
    return appDir() + QStringLiteral("/webres/images/room.png");
}

QString defaultZoneIcon()
{
    return appDir() + QStringLiteral("/webres/images/hall/zoneiconbig.png");
}

} // namespace

hallLogic::hallLogic()
    : basic_logic(nullptr)
{
    setObjectName(QStringLiteral("halllogic"));
    // With this object as the receiver, Qt drops the connection when it is destroyed.
    connect(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow, this, &hallLogic::unreadmsgcome);
}

hallLogic::~hallLogic()
{
    m_anchorRooms.clear();
    m_anchorIds.clear();
}

ZelAudioClientApp *hallLogic::client() const
{
    return clientApp();
}

QVariant hallLogic::call_js(const QString &script)
{
    // The page is reached through the return value of a signal. With no slot connected the signal
    // yields null, the cast keeps it null, and the caller gets an invalid QVariant.
    auto *page = qobject_cast<cusWebCtrl *>(emit get_webview());
    if (!page)
        return QVariant();
    return page->EnvalueJs(script);
}

// Hands the script's result to the callback instead of returning it. Without a page the script is
// not run and the callback is dropped, so callers must not count on being answered.
void hallLogic::call_js(const QString &script, QObject *receiver, std::function<void(const QVariant &)> answer)
{
    if (auto *page = qobject_cast<cusWebCtrl *>(emit get_webview()))
        page->EnvalueJs(script, receiver, std::move(answer));
}

uint64_t hallLogic::getMyUserId()
{
    bool ok = false;
    const UserRecord me = OwnUser::read(client(), &ok);
    // 0 stands for an own user that could not be read; save_zone, unsave_zone and ShowUserInfoSet
    // pass it on as it is.
    return ok ? userFields(me).value<uint64_t>(UserRecord::kUserIdOffset) : 0;
}

// Zone lists and records.

QVariant hallLogic::zoneMap(bool filled, const CZoneRecord &zone, bool publicList)
{
    // An entry the engine did not fill becomes an invalid QVariant, so the page can tell it from a
    // zone with empty fields.
    if (!filled)
        return QVariant();
    const uint32_t zoneId = zone.zoneId();
    QVariantMap map;
    map.insert(QStringLiteral("zoneid"), uint(zoneId));
    map.insert(QStringLiteral("zone_member"), uint(zone.members()));
    map.insert(QStringLiteral("zonename"), zone.name());
    // The page reads the description of its own, saved and recent lists under a key with a semicolon.
    map.insert(publicList ? QStringLiteral("zone_desc") : QStringLiteral("zone_desc;"), zone.description());
    // The two helpers differ in cost: zoneIconPath fetches the zone's record from the engine
    // again, while coverOf works from the id alone.
    map.insert(QStringLiteral("imagepath"), publicList ? coverOf(zoneId) : zoneIconPath(zoneId));
    return map;
}

uint hallLogic::get_myzone_count()
{
    ZelAudioClientApp *c = client();
    const uint count = c ? c->getMyZoneCount() : 0;
    CLogManager::Log_Main_Append(0, u"get_myzone_count %u", count);
    return count;
}

QVariant hallLogic::get_myzone_on_index(uint idx)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    // The index goes to the engine as the page gave it. When the engine reports no record, or
    // there is no engine, zoneMap returns an invalid value.
    const bool filled = c && c->getMyZoneByIndex(idx, zone.record());
    return zoneMap(filled, zone, false);
}

uint hallLogic::get_savezone_count()
{
    ZelAudioClientApp *c = client();
    const uint count = c ? c->getSavedZoneCount() : 0;
    CLogManager::Log_Main_Append(0, u"get_savezone_count %u", count);
    return count;
}

QVariant hallLogic::get_savezone_on_index(uint idx)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    const bool filled = c && c->getSavedZoneByIndex(idx, zone.record());
    return zoneMap(filled, zone, false);
}

uint hallLogic::get_recentzone_count()
{
    ZelAudioClientApp *c = client();
    const uint count = c ? c->getRecentZoneCount() : 0;
    CLogManager::Log_Main_Append(0, u"get_recentzone_count %u", count);
    return count;
}

QVariant hallLogic::get_recentzone_on_index(uint idx)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    const bool filled = c && c->getRecentZoneByIndex(idx, zone.record());
    return zoneMap(filled, zone, false);
}

uint hallLogic::get_publiczone_count()
{
    ZelAudioClientApp *c = client();
    return c ? c->getPublicZoneCount() : 0;
}

QVariant hallLogic::get_publiczone_on_index(uint idx)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    const bool filled = c && c->getPublicZoneByIndex(idx, zone.record());
    // The last argument selects the public form of the map: the plain description key and the
    // cover in place of the icon.
    return zoneMap(filled, zone, true);
}

QVariant hallLogic::get_myzone_on_id(uint id)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    // Searches the saved zones, with the same lookup as is_zone_saved, so a zone that is not saved
    // gives an invalid value.
    const bool filled = c && c->getSavedZoneById(id, zone.record());
    return zoneMap(filled, zone, false);
}

QVariant hallLogic::get_current_zoneinfo()
{
    ZelAudioClientApp *c = client();
    CurRoomInfo room;
    // Zeroed first, so that without an engine the zone id below reads 0 rather than stack
    // contents.
    std::memset(&room, 0, sizeof room);
    if (c)
        c->getCurRoomInfo(&room);
    const uint32_t zoneId = NoticeReader(&room, int(sizeof room)).value<uint32_t>(CurRoomInfo::kZoneIdOffset);
    CZoneRecord zone;
    zone.fetch(c, zoneId);
    // Outside a room this is the map of zone 0: the page always gets a map.
    return zoneMap(true, zone, false);
}

uint hallLogic::get_zone_usernum(uint zid)
{
    CZoneRecord zone;
    // 0 can mean either a zone without members or a record that could not be fetched.
    return zone.fetch(client(), zid) ? zone.members() : 0;
}

bool hallLogic::is_zone_saved(uint zid)
{
    ZelAudioClientApp *c = client();
    CZoneRecord zone;
    return c && c->getSavedZoneById(zid, zone.record());
}

uint hallLogic::save_zone(uint zid)
{
    if (ZelAudioClientApp *c = client())
        c->saveZone(getMyUserId(), zid);
    // Returned with or without an engine, so the value says nothing about whether the zone was
    // saved; unsave_zone and delete_zone_from_recent do the same.
    return 0;
}

uint hallLogic::unsave_zone(uint zid)
{
    if (ZelAudioClientApp *c = client())
        c->unsaveZone(getMyUserId(), zid);
    return 0;
}

uint hallLogic::delete_zone_from_recent(uint zid)
{
    if (ZelAudioClientApp *c = client())
        c->deleteRecentZone(zid);
    return 0;
}

QVariant hallLogic::my_local_info()
{
    bool ok = false;
    const UserRecord me = OwnUser::read(client(), &ok);
    // Checked before any field is read: without an own user the page gets an invalid value, not a
    // map of zeros.
    if (!ok)
        return QVariant();
    const NoticeReader fields = userFields(me);
    const uint64_t userId = fields.value<uint64_t>(UserRecord::kUserIdOffset);
    QVariantMap map;
    map.insert(QStringLiteral("id"), qulonglong(userId));
    map.insert(QStringLiteral("name"), fields.text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits));
    map.insert(QStringLiteral("experience"), uint(fields.value<uint32_t>(UserRecord::kExperienceOffset)));
    map.insert(QStringLiteral("imagepath"), userIconPath(userId));
    map.insert(QStringLiteral("bUserSex"), uint(fields.value<uint32_t>(UserRecord::kSexOffset)));
    return map;
}

QString hallLogic::zoneinfoJson() const
{
    ZelAudioClientApp *c = client();
    const char *json = c ? c->getZoneInfoJson() : nullptr;
    // fromUtf8 makes a decoded copy, so the result does not depend on how long the engine keeps
    // its buffer. A null pointer becomes an empty string.
    return json ? QString::fromUtf8(json) : QString();
}

// Picture paths.

QString hallLogic::zonePicturePath(uint32_t zoneId)
{
    CZoneRecord zone;
    zone.fetch(client(), zoneId);
    // The extension decides the outcome, not the result of the fetch. Zone 1001 with an accepted
    // "jpg" gives img/room/1001.jpg; an extension that is not accepted gives an empty path, which
    // callers treat as no picture.
    const QString extension = zone.pictureExtension();
    if (!CZoneRecord::isPictureExtension(extension))
        return QString();
    return appDir() + QStringLiteral("/img/room/") + QString::number(zoneId) + QLatin1Char('.') + extension;
}

QString hallLogic::zoneIconPath(uint32_t zoneId)
{
    const QString source = zonePicturePath(zoneId);
    // An empty path goes straight to the default icon without involving PeerPicture.
    return source.isEmpty() ? defaultZoneIcon() : shownZonePicture(zoneId, source);
}

QString hallLogic::zoneCoverPath(uint32_t zoneId)
{
    CZoneRecord zone;
    // The fetch serves as a check that the engine knows the zone; its record is not used further,
    // since coverOf needs just the id.
    if (!zone.fetch(client(), zoneId))
        return defaultCover();
    return coverOf(zoneId);
}

// The public list builds a cover for each of its zones, thousands of them, so the engine is not asked again for a
// zone whose record it has just filled.
QString hallLogic::coverOf(uint32_t zoneId)
{
    // The cover's name is fixed by the zone id, with no extension taken from the record: zone 1001
    // gives img/room/1001_cover.png.
    const QString source
        = appDir() + QStringLiteral("/img/room/") + QString::number(zoneId) + QStringLiteral("_cover.png");
    // The returned path is what the caller can show at once; a path delivered through the callback
    // is pushed to the page. The callback holds the zone id by value because it may run after this
    // method has returned.
    return PeerPicture::instance()->shown(
        source, PeerPicture::kCoverBox, defaultCover(), this, [this, zoneId](const QString &path) {
            call_js(
                QStringLiteral("on_room_coverimage_complete(%1,\"%2\")").arg(QString::number(zoneId), jsString(path)));
        });
}

void hallLogic::on_room_cover_ready(uint32_t zoneId)
{
    // Goes through coverOf again and calls the same page function as its callback, so the page
    // handles both in one place.
    call_js(QStringLiteral("on_room_coverimage_complete(%1,\"%2\")")
                .arg(QString::number(zoneId), jsString(coverOf(zoneId))));
}

// The pictures of the own, saved and recent lists.
QString hallLogic::shownZonePicture(uint32_t zoneId, const QString &source)
{
    // Same pattern as coverOf, but with the card box, the zone icon as fallback and another page
    // function, so icons and covers do not overwrite each other.
    return PeerPicture::instance()->shown(
        source, PeerPicture::kCardBox, defaultZoneIcon(), this, [this, zoneId](const QString &path) {
            call_js(QStringLiteral("on_roomimage_complete(%1,\"%2\")").arg(QString::number(zoneId), jsString(path)));
        });
}

// The own head picture, which the engine keeps beside everyone else's.
QString hallLogic::shownHead(const QString &source, const UserRecord &me)
{
    // A sex value of 1 selects pic.png; any other value, 0 included, selects female.png.
    const QString fallback = appDir()
        + (userFields(me).value<uint32_t>(UserRecord::kSexOffset) == 1
                ? QStringLiteral("/webres/images/hall/pic.png")
                : QStringLiteral("/webres/images/hall/female.png"));
    // The page function takes a path and no user id, so this must be used for the own head picture
    // and not for other users.
    return PeerPicture::instance()->shown(source, PeerPicture::kCardBox, fallback, this, [this](const QString &path) {
        call_js(QStringLiteral("on_myheadimage_complete(\"%1\")").arg(jsString(path)));
    });
}

QString hallLogic::userIconPath(uint64_t userId)
{
    // The sex and the extension are always the own user's, whatever user id is asked for.
    const UserRecord me = OwnUser::read(client());
    const NoticeReader fields = userFields(me);
    const QString extension
        = QString::fromLatin1(fields.text8(UserRecord::kPictureExtOffset, UserRecord::kPictureExtBytes));
    // An empty candidate is still passed on, because shownHead supplies the fallback picture.
    // Unlike headPicturePath, this does not look at the picture id.
    const QString candidate = CZoneRecord::isPictureExtension(extension)
        ? appDir() + QStringLiteral("/img/user/") + QString::number(userId) + QLatin1Char('.') + extension
        : QString();
    return shownHead(candidate, me);
}

// Page pushes.

void hallLogic::pushMyRoom(const char *function, const ChannelInfo &record)
{
    CZoneRecord zone;
    // Copied into a CZoneRecord so that its accessors can read the fields. The copy is as long as
    // the ChannelInfo, so the target record must be at least that large.
    std::memcpy(zone.record(), &record, sizeof record);
    const uint32_t zoneId = zone.zoneId();
    // All six texts go in through one arg() call. Chained calls would search text already
    // inserted, and a "%5" inside a description would then be replaced by the member count. The
    // name travels as Base64, which the page can undo through base64decode_string; the description
    // is only passed through jsString.
    call_js(
        QStringLiteral("%1(\"%2\", \"%3\", \"%4\", \"%5\", \"%6\")")
            .arg(QLatin1String(function), quotedNumber(zoneId), jsString(AudioApplication::base64Encode(zone.name())),
                jsString(zone.description()), quotedNumber(zone.members()), jsString(zoneIconPath(zoneId))));
}

void hallLogic::on_update_myroom_list(const ChannelInfo &zone)
{
    pushMyRoom("on_update_myroom_list", zone);
}

void hallLogic::on_update_myroom_info(const ChannelInfo &zone)
{
    pushMyRoom("on_update_myroom_info", zone);
}

void hallLogic::on_delete_myroom(uint32_t zoneId)
{
    call_js(QStringLiteral("on_delete_myroom(\"%1\")").arg(zoneId));
}

void hallLogic::update_score_grade(uint32_t value)
{
    call_js(QStringLiteral("update_score_grade(\"%1\")").arg(value));
}

void hallLogic::on_time_refeash_zonenum(const std::map<uint64_t, uint32_t> &numbers)
{
    // Builds id:number pairs joined by "|", in ascending id order because std::map is sorted: {5:
    // 10, 9: 3} becomes "5:10|9:3". The text holds just digits and separators, so it needs no
    // escaping. An empty map still calls the page, with an empty string.
    QString text;
    for (const auto &entry : numbers) {
        if (!text.isEmpty())
            text += QLatin1Char('|');
        text += QString::number(qulonglong(entry.first)) + QLatin1Char(':') + QString::number(entry.second);
    }
    call_js(QStringLiteral("on_time_refeash_zonenum(\"%1\")").arg(text));
}

void hallLogic::on_myheadimage_complete(int code, uint64_t userId, const UserRecord &me)
{
    // A non-zero code leaves the page with the picture it already shows.
    if (code != 0)
        return;
    const QString path = headPicturePath(me, userId);
    if (!path.isEmpty())
        call_js(QStringLiteral("on_myheadimage_complete(\"%1\")").arg(jsString(shownHead(path, me))));
}

void hallLogic::on_myhead_changed(uint64_t userId)
{
    // Takes the same path as on_myheadimage_complete, but reads the own record itself as the
    // caller brings none. The user id only names the file; extension and sex come from the own
    // record.
    const UserRecord me = OwnUser::read(client());
    const QString path = headPicturePath(me, userId);
    if (!path.isEmpty())
        call_js(QStringLiteral("on_myheadimage_complete(\"%1\")").arg(jsString(shownHead(path, me))));
}

void hallLogic::on_roomimage_complete(uint32_t zoneId)
{
    // No usable extension, no path: the page keeps the picture it shows.
    const QString path = zonePicturePath(zoneId);
    // zonePicturePath is used rather than zoneIconPath because the latter would turn a missing
    // path into the default icon and push that.
    if (!path.isEmpty())
        call_js(QStringLiteral("on_roomimage_complete(%1,\"%2\")")
                    .arg(QString::number(zoneId), jsString(shownZonePicture(zoneId, path))));
}

// Small page services.

QString hallLogic::get_errcode(uint eid)
{
    return gateResultText(int(eid));
}

void hallLogic::view_zoneinfo(uint zid)
{
    // The zone id also serves as the id of the zone's own group.
    show_view_roominfo(zid, zid);
}

void hallLogic::show_view_roominfo(uint zid, qulonglong groupid)
{
    CZoneRecord zone;
    // Fetched for the role that selects the dialog below; the dialogs themselves receive the two
    // ids and not this record.
    zone.fetch(client(), zid);
    // Roles 5 and above may edit the zone: they get the settings dialog, everybody else the information.
    wndManager *windows = registry();
    if (!windows)
        return;
    if (OperatorRights::mayChangeZone(zone.role()))
        windows->showZoneinfosetWnd(zid, groupid);
    else
        windows->showZoneinfoWnd(zid, groupid);
}

void hallLogic::ShowUserInfoSet(uint indexPage)
{
    if (wndManager *windows = registry())
        windows->createUserinfoWnd(int(indexPage), getMyUserId());
}

uint hallLogic::create_zone()
{
    return 0;
}

void hallLogic::query_create_zone()
{
    // While a question is open, further calls are ignored, so a repeated click sends no second
    // request. Nothing in this method resets the flag: it must be cleared elsewhere before another
    // question can be asked.
    if (m_createQuestion)
        return;
    // Set before the engine is called, so a call that comes back in here during the request is
    // already turned away.
    m_createQuestion = true;
    if (ZelAudioClientApp *c = client())
        c->queryCreateZone();
    // The timer and the loading display start even without an engine.
    if (m_owner)
        m_owner->startCreateTimer();
    call_js(QStringLiteral("on_show_loading(\"1\")"));
}

QVariant hallLogic::base64decode_string(QString zonename)
{
    // The counterpart of the Base64 encoding pushMyRoom applies to zone names.
    return AudioApplication::base64Decode(zonename);
}

void hallLogic::show_messagebox(QString info)
{
    AudioApplication *app = AudioApplication::instance();
    // Without an application object or its window manager the text is dropped silently.
    if (app && app->getWndManager())
        app->getWndManager()->showMainMessageBox(info, QString(), 2, 0, false, 318, 143, QString(), QString());
}

uint hallLogic::window_width()
{
    // The constructor sets no parent, so the default width is reported until this object is given
    // a widget as its parent; window_height works the same way.
    auto *widget = qobject_cast<QWidget *>(parent());
    return widget ? uint(widget->width()) : kDefaultWidth;
}

uint hallLogic::window_height()
{
    auto *widget = qobject_cast<QWidget *>(parent());
    return widget ? uint(widget->height()) : kDefaultHeight;
}

void hallLogic::showunreadmsg(int height)
{
    unreadmsgmgr::instance()->showunreadmsg(height);
}

void hallLogic::unreadmsgcome(int flag)
{
    // Runs on unreadmsgmgr's signal, connected in the constructor; without a page the flag is
    // dropped and not kept for later.
    call_js(QStringLiteral("msgflash(\"%1\")").arg(flag));
}
