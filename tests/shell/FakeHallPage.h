/*
 * Lets the hall's web page run against plain fields instead of the client. A test fills the fields
 * and registers the object with the page. The page's script then calls the slots, which read the
 * fields afresh on each call, so a change made later shows up the next time the page asks. Lookups
 * by id go through find and lookups by index through zoneAt, and zoneMap turns a zone into the map
 * the script sees. Requests for action only append a line to calls and leave the lists as they
 * are.
 */
#pragma once

#include "app/AudioApplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

namespace halvi::test {

// Stands in for the hall's page object under the name "hall": the same slots with the same signatures, answering
// from small lists that a test sets, and keeping every call that asks the client to do something as text such as
// "enter_zone_complex(5, 0, false)".
class FakeHallPage : public QObject
{
    Q_OBJECT

public:
    struct Zone
    {
        uint id = 0;
        QString name;
        uint members = 0;
        QString desc;
        QString image;
    };

    struct Anchor
    {
        // All fields are text, so encodeAnchors writes even the numeric ones as quoted JSON
        // strings. The order matters to tests that fill an Anchor by position.
        QString anchor, number, zid, gid, model, groupname, nick;
    };

    // The lists are independent copies: a room that stands in two of them has two member counts,
    // and changing one leaves the other alone.
    QVector<Zone> publicZones, myZones, savedZones, recentZones;
    QVector<Anchor> anchors;
    // Overrides the anchor text when not null, for answers that are not well formed.
    QString anchorText;
    // When false, my_local_info answers with an invalid QVariant and the my... values below go
    // unused.
    bool haveMe = true;
    qulonglong myId = 10001;
    QString myName = QStringLiteral("Tester");
    uint myExperience = 250;
    uint mySex = 1;
    QString myImage;
    // Oldest call first. Nothing here empties it, so a test that checks one step clears it before
    // that step.
    QStringList calls;

    // A list of `count` rooms numbered from `firstId` on, named "Room <id>", the n-th with n members.
    static QVector<Zone> numberedZones(int count, uint firstId)
    {
        QVector<Zone> zones;
        zones.reserve(count);
        for (int i = 0; i < count; ++i) {
            Zone zone;
            // numberedZones(3, 100) gives the ids 100, 101 and 102 with 1, 2 and 3 members; the
            // descriptions count from zero, "Place 0" to "Place 2".
            zone.id = firstId + uint(i);
            zone.name = QStringLiteral("Room %1").arg(zone.id);
            zone.members = uint(i + 1);
            zone.desc = QStringLiteral("Place %1").arg(i);
            zones.append(zone);
        }
        return zones;
    }

    // The anchor rooms as the client hands them over: compact JSON, percent-encoded.
    static QString encodeAnchors(const QVector<Anchor> &rooms)
    {
        QJsonArray array;
        for (const Anchor &room : rooms) {
            array.append(QJsonObject { { "anchor", room.anchor }, { "number", room.number }, { "zid", room.zid },
                { "gid", room.gid }, { "model", room.model }, { "groupname", room.groupname }, { "nick", room.nick } });
        }
        // Percent-encoding works on the UTF-8 bytes and leaves only ASCII, so fromLatin1 loses
        // nothing even for names in other scripts. An empty list becomes "%5B%5D", the encoded
        // "[]".
        return QString::fromLatin1(
            QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))));
    }

public slots:
    uint get_myzone_count() { return uint(myZones.size()); }
    QVariant get_myzone_on_index(uint idx) { return zoneAt(myZones, idx, false); }
    uint get_savezone_count() { return uint(savedZones.size()); }
    QVariant get_savezone_on_index(uint idx) { return zoneAt(savedZones, idx, false); }
    uint get_recentzone_count() { return uint(recentZones.size()); }
    QVariant get_recentzone_on_index(uint idx) { return zoneAt(recentZones, idx, false); }
    uint get_publiczone_count() { return uint(publicZones.size()); }
    QVariant get_publiczone_on_index(uint idx) { return zoneAt(publicZones, idx, true); }
    uint get_zone_usernum(uint zid)
    {
        // Only the public list is searched: a room that is just in savedZones counts 0 members
        // here.
        const Zone *zone = find(publicZones, zid);
        return zone ? zone->members : 0;
    }
    bool is_zone_saved(uint zid) { return find(savedZones, zid) != nullptr; }
    // Answers with the 0 from record and does not touch savedZones, so is_zone_saved gives the
    // same answer before and after.
    uint save_zone(uint zid) { return record(QStringLiteral("save_zone(%1)").arg(zid)); }
    uint unsave_zone(uint zid) { return record(QStringLiteral("unsave_zone(%1)").arg(zid)); }
    uint delete_zone_from_recent(uint zid) { return record(QStringLiteral("delete_zone_from_recent(%1)").arg(zid)); }
    uint find_zone(uint zid)
    {
        // The 0 from record is dropped on purpose of the return below: this slot and the enter
        // slots answer 1, while saving and removing answer 0.
        record(QStringLiteral("find_zone(%1)").arg(zid));
        return 1;
    }
    uint enter_zone(uint zid, qulonglong groupid, bool needpsw)
    {
        record(QStringLiteral("enter_zone(%1, %2, %3)").arg(zid).arg(groupid).arg(flag(needpsw)));
        return 1;
    }
    QVariant my_local_info()
    {
        if (!haveMe)
            return QVariant();
        return QVariantMap { { "id", myId }, { "name", myName }, { "experience", myExperience },
            { "imagepath", myImage }, { "bUserSex", mySex } };
    }
    // The saved zone of that id, as the client reads it.
    QVariant get_myzone_on_id(uint id)
    {
        const Zone *zone = find(savedZones, id);
        return zone ? zoneMap(*zone, false) : QVariant();
    }
    QString get_errcode(uint eid) { return QStringLiteral("error %1").arg(eid); }
    void view_zoneinfo(uint zid) { record(QStringLiteral("view_zoneinfo(%1)").arg(zid)); }
    void show_view_roominfo(uint zid, qulonglong groupid)
    {
        record(QStringLiteral("show_view_roominfo(%1, %2)").arg(zid).arg(groupid));
    }
    void ShowUserInfoSet(uint indexPage) { record(QStringLiteral("ShowUserInfoSet(%1)").arg(indexPage)); }
    uint create_zone() { return 0; }
    void query_create_zone() { record(QStringLiteral("query_create_zone()")); }
    // A default Zone, so the script gets a complete map with id 0, no members and empty texts
    // rather than an invalid value.
    QVariant get_current_zoneinfo() { return zoneMap(Zone(), false); }
    QVariant base64decode_string(QString zonename) { return AudioApplication::base64Decode(zonename); }
    void show_messagebox(QString info) { record(QStringLiteral("show_messagebox(%1)").arg(info)); }
    // Each overload writes just the arguments it received, so the text tells which one the page
    // called: "enter_zone_complex(5, 0)" here, "enter_zone_complex(5, 0, false)" for the next.
    uint enter_zone_complex(uint zid, qulonglong groupid)
    {
        record(QStringLiteral("enter_zone_complex(%1, %2)").arg(zid).arg(groupid));
        return 1;
    }
    uint enter_zone_complex(uint zid, qulonglong groupid, bool needpsw)
    {
        record(QStringLiteral("enter_zone_complex(%1, %2, %3)").arg(zid).arg(groupid).arg(flag(needpsw)));
        return 1;
    }
    uint enter_zone_complex(uint zid, qulonglong groupid, bool needpsw, uint enter_followtype)
    {
        record(QStringLiteral("enter_zone_complex(%1, %2, %3, %4)")
                   .arg(zid)
                   .arg(groupid)
                   .arg(flag(needpsw))
                   .arg(enter_followtype));
        return 1;
    }
    uint window_width() { return 1024; }
    uint window_height() { return 768; }
    void showunreadmsg(int height) { record(QStringLiteral("showunreadmsg(%1)").arg(height)); }
    void unreadmsgcome(int flag) { record(QStringLiteral("unreadmsgcome(%1)").arg(flag)); }
    // The test is for null, not empty: an empty but non-null anchorText is still handed over as it
    // stands.
    QString web_get_private_custom() { return anchorText.isNull() ? encodeAnchors(anchors) : anchorText; }

private:
    static QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

    // Returns 0 so that a slot can log and answer in a single statement.
    uint record(const QString &call)
    {
        calls.append(call);
        return 0;
    }

    // The pointer goes into the caller's list and holds only until that list changes; the slots
    // use it at once. With duplicate ids the first entry wins, and an unknown id gives null.
    static const Zone *find(const QVector<Zone> &zones, uint zid)
    {
        for (const Zone &zone : zones) {
            if (zone.id == zid)
                return &zone;
        }
        return nullptr;
    }

    // The public list spells the description key without the semicolon the other lists carry.
    static QVariant zoneMap(const Zone &zone, bool isPublic)
    {
        return QVariantMap { { "zoneid", zone.id }, { "zone_member", zone.members }, { "zonename", zone.name },
            { isPublic ? QStringLiteral("zone_desc") : QStringLiteral("zone_desc;"), zone.desc },
            { "imagepath", zone.image } };
    }

    static QVariant zoneAt(const QVector<Zone> &zones, uint idx, bool isPublic)
    {
        // An index equal to the size is already out of range, so an empty list answers index 0
        // with an invalid QVariant instead of reading past the end.
        return idx < uint(zones.size()) ? zoneMap(zones.at(int(idx)), isPublic) : QVariant();
    }
};

} // namespace halvi::test
