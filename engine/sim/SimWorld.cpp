#include "engine/sim/SimWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zelsim {

namespace {

// Ids are numbers or decimal texts; anything else, or a negative number, reads as 0.
uint64_t toId(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const qulonglong id = value.toString().trimmed().toULongLong(&ok);
        return ok ? id : 0;
    }
    const double number = value.toDouble(-1);
    return number >= 0 && number < 18446744073709551616.0 ? uint64_t(number) : 0;
}

uint32_t toU32(const QJsonValue &value, uint32_t fallback = 0)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    const uint64_t id = toId(value);
    return id > 0xFFFFFFFFu ? fallback : uint32_t(id);
}

template <typename T> QList<T> idList(const QJsonValue &value)
{
    QList<T> ids;
    for (const QJsonValue &item : value.toArray()) {
        const uint64_t id = toId(item);
        if (id != 0 && !ids.contains(T(id)))
            ids.append(T(id));
    }
    return ids;
}

SimUser readUser(const QJsonObject &o)
{
    SimUser user;
    user.userId = toId(o.value("userId"));
    user.account = o.value("account").toString().trimmed();
    user.password = o.value("password").toString();
    user.nickname = o.value("nickname").toString();
    if (user.nickname.isEmpty())
        user.nickname = user.account.isEmpty() ? QString::number(user.userId) : user.account;
    user.signature = o.value("signature").toString();
    user.location = o.value("location").toString();
    user.birthDate = o.value("birthDate").toString().toUtf8();
    user.pictureExtension = o.value("pictureExtension").toString().toLatin1();
    user.pictureId = toU32(o.value("pictureId"));
    for (const QJsonValue &reply : o.value("privateReplies").toArray()) {
        if (!reply.toString().isEmpty())
            user.privateReplies.append(reply.toString());
    }
    user.age = toU32(o.value("age"));
    user.sex = toU32(o.value("sex"), 1);
    user.experience = toU32(o.value("experience"));
    user.level = toU32(o.value("level"));
    user.popularity = toId(o.value("popularity"));
    user.charm = toId(o.value("charm"));
    user.flowers = toId(o.value("flowers"));
    user.savedZones = idList<uint32_t>(o.value("savedZones"));
    user.recentZones = idList<uint32_t>(o.value("recentZones"));
    const QJsonObject card = o.value("micCard").toObject();
    for (const QJsonValue &picture : card.value("pictures").toArray()) {
        if (user.cardPictures.size() < 5)
            user.cardPictures.append(toU32(picture));
    }
    // Places whose picture was never uploaded show none until the user uploads one.
    user.deletedCardPictures = idList<uint32_t>(card.value("empty"));
    user.micLevel = toId(card.value("level"));
    user.micLevel2 = toId(card.value("level2"));
    for (const QJsonValue &award : o.value("awards").toArray()) {
        const QJsonArray pair = award.toArray();
        if (pair.size() == 2)
            user.awards.append(qMakePair(toU32(pair.at(0)), toU32(pair.at(1))));
    }
    return user;
}

SimVideo readVideo(const QJsonObject &video)
{
    SimVideo result;
    result.fps = qMin<uint32_t>(toU32(video.value("fps")), SimVideo::kMaxFps);
    result.width = qMin<uint32_t>(toU32(video.value("width")), SimVideo::kMaxSide);
    result.height = qMin<uint32_t>(toU32(video.value("height")), SimVideo::kMaxSide);
    return result;
}

// The devices of the world; a list the world leaves out keeps the one default device.
SimDevices readDevices(const QJsonObject &o)
{
    SimDevices devices;
    if (o.value("microphones").isArray()) {
        devices.microphones.clear();
        for (const QJsonValue &item : o.value("microphones").toArray()) {
            const QJsonObject mic = item.toObject();
            devices.microphones.append(
                { mic.value("name").toString(), uint16_t(qMin<uint32_t>(toU32(mic.value("testLevel")), 100)) });
        }
    }
    if (o.value("speakers").isArray()) {
        devices.speakers.clear();
        for (const QJsonValue &item : o.value("speakers").toArray())
            devices.speakers.append(item.toString());
    }
    if (o.value("cameras").isArray()) {
        devices.cameras.clear();
        for (const QJsonValue &item : o.value("cameras").toArray()) {
            const QJsonObject camera = item.toObject();
            devices.cameras.append({ camera.value("name").toString(), readVideo(camera.value("video").toObject()) });
        }
    }
    return devices;
}

SimGroup readGroup(const QJsonObject &o, uint32_t zoneId)
{
    SimGroup group;
    group.groupId = toId(o.value("groupId"));
    group.parentId = group.groupId == zoneId ? 0 : toId(o.value("parentId"));
    if (group.groupId != zoneId && group.parentId == 0)
        group.parentId = zoneId;
    group.name = o.value("name").toString();
    group.password = o.value("password").toString();
    group.notice = o.value("notice").toString();
    group.appMode = toU32(o.value("appMode"), 1);
    group.micTime = toU32(o.value("micTime"), 300);
    group.micMode = uint8_t(qBound<uint32_t>(1, toU32(o.value("micMode"), 3), 3));
    group.userLimit = toU32(o.value("userLimit"));
    group.userLimitOn = group.userLimit != 0;
    group.isDefault = o.value("default").toBool();
    group.membersOnly = o.value("membersOnly").toBool();
    group.users = idList<uint64_t>(o.value("users"));
    for (const uint64_t waiting : idList<uint64_t>(o.value("micQueue"))) {
        if (group.users.contains(waiting))
            group.micQueue.append(waiting);
    }
    group.liveUsers = idList<uint64_t>(o.value("liveUsers"));
    group.video = readVideo(o.value("video").toObject());
    const QJsonArray rules = o.value("chatRules").toArray();
    for (int i = 0; i < rules.size() && i < int(group.chatRules.size()); ++i)
        group.chatRules[size_t(i)] = toU32(rules.at(i));
    return group;
}

bool readZone(const QJsonObject &o, SimZone *zone, QString *error)
{
    zone->zoneId = toU32(o.value("zoneId"));
    if (zone->zoneId == 0) {
        *error = QStringLiteral("a zone without a zoneId");
        return false;
    }
    zone->textBarred = idList<uint64_t>(o.value("textBarred"));
    zone->serverId = toU32(o.value("serverId"));
    zone->realServerId = zone->serverId ? zone->serverId : toU32(o.value("foundServerId"), 1);
    zone->name = o.value("name").toString();
    zone->description = o.value("description").toString();
    zone->welcome = o.value("welcome").toString();
    zone->entryText = o.value("entryText").toString();
    zone->cardFormat = o.value("cardFormat").toString();
    zone->password = o.value("password").toString();
    zone->pictureExtension = o.value("pictureExtension").toString();
    zone->mode = toU32(o.value("mode"));
    zone->members = toU32(o.value("members"));
    zone->experience = toId(o.value("experience"));
    zone->ownerId = toId(o.value("owner"));
    zone->isPublic = o.value("public").toBool(true);
    zone->blockedUsers = idList<uint64_t>(o.value("blockedUsers"));
    zone->addressBlockedUsers = idList<uint64_t>(o.value("addressBlockedUsers"));
    zone->kickedUsers = idList<uint64_t>(o.value("kickedUsers"));
    zone->minPlatformVersion = toU32(o.value("minPlatformVersion"));
    for (const QJsonValue &item : o.value("managers").toArray()) {
        const QJsonObject m = item.toObject();
        const uint64_t userId = toId(m.value("userId"));
        if (userId != 0)
            zone->identities.insert(userId, toU32(m.value("identity"), 6));
    }
    if (zone->ownerId != 0)
        zone->identities.insert(zone->ownerId, 16);
    const QJsonObject limits = o.value("identityLimits").toObject();
    for (auto it = limits.begin(); it != limits.end(); ++it)
        zone->identityLimits.insert(it.key().toUInt(), toU32(it.value()));
    for (const QJsonValue &item : o.value("groups").toArray())
        zone->groups.append(readGroup(item.toObject(), zone->zoneId));
    // Every zone has its own group, whose id is the zone id; it comes first in the group list.
    if (!zone->group(zone->zoneId)) {
        SimGroup root;
        root.groupId = zone->zoneId;
        root.name = zone->name;
        zone->groups.prepend(root);
    }
    for (const SimGroup &group : zone->groups) {
        if (group.groupId == 0) {
            *error = QStringLiteral("zone %1 has a group without a groupId").arg(zone->zoneId);
            return false;
        }
        if (group.parentId != 0 && !zone->group(group.parentId) && group.parentId != zone->zoneId) {
            *error = QStringLiteral("group %1 names an unknown parent").arg(group.groupId);
            return false;
        }
    }
    return true;
}

} // namespace

const SimGroup *SimZone::group(uint64_t groupId) const
{
    for (const SimGroup &g : groups) {
        if (g.groupId == groupId)
            return &g;
    }
    return nullptr;
}

const SimGroup *SimZone::defaultGroup() const
{
    for (const SimGroup &g : groups) {
        if (g.isDefault)
            return &g;
    }
    return groups.isEmpty() ? nullptr : &groups.first();
}

bool SimWorld::parse(const QByteArray &json, SimWorld *world, QString *error)
{
    QString reason;
    if (!error)
        error = &reason;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = parseError.error == QJsonParseError::NoError ? QStringLiteral("the world is not a JSON object")
                                                              : parseError.errorString();
        return false;
    }
    const QJsonObject root = document.object();
    SimWorld w;
    w.answerDelayMs = qBound(0, root.value("answerDelayMs").toInt(w.answerDelayMs), 60000);
    w.livePaceMs = qBound(0, root.value("livePaceMs").toInt(0), 3600000);
    w.deviceLevel = qBound(-1, root.value("deviceLevel").toInt(-1), 100);
    w.videoFrameNumbers = root.value("videoFrameNumbers").toBool(false);
    w.networkDelayMs = qBound(0, root.value("networkDelayMs").toInt(w.networkDelayMs), 60000);
    w.videoPort = qBound(0, root.value("videoPort").toInt(w.videoPort), 65535);
    w.liveStartText = root.value("liveStartText").toString().toUtf8().left(259);
    const QJsonObject gate = root.value("gate").toObject();
    const QJsonArray hosts = gate.value("hosts").toArray();
    const QJsonArray ports = gate.value("ports").toArray();
    for (int i = 0; i < 2; ++i) {
        if (i < hosts.size())
            w.gateHosts[i] = hosts.at(i).toString().toLatin1().left(15);
        if (i < ports.size())
            w.gatePorts[i] = uint16_t(qBound(0, ports.at(i).toInt(), 65535));
    }

    QSet<uint64_t> userIds;
    QSet<QString> accountNames;
    const auto addUser = [&](const QJsonValue &item, bool isAccount) {
        SimUser user = readUser(item.toObject());
        if (user.userId == 0) {
            *error = QStringLiteral("a user without a userId");
            return false;
        }
        if (userIds.contains(user.userId)) {
            *error = QStringLiteral("user %1 appears twice").arg(user.userId);
            return false;
        }
        if (isAccount) {
            if (user.account.isEmpty() || accountNames.contains(user.account.toCaseFolded())) {
                *error = QStringLiteral("account of user %1 is missing or repeated").arg(user.userId);
                return false;
            }
            accountNames.insert(user.account.toCaseFolded());
        } else {
            user.account.clear();
            user.password.clear();
        }
        userIds.insert(user.userId);
        w.userAt.insert(user.userId, w.users.size());
        w.users.append(user);
        return true;
    };
    for (const QJsonValue &item : root.value("accounts").toArray()) {
        if (!addUser(item, true))
            return false;
    }
    for (const QJsonValue &item : root.value("users").toArray()) {
        if (!addUser(item, false))
            return false;
    }

    QSet<uint64_t> groupIds;
    for (const QJsonValue &item : root.value("zones").toArray()) {
        SimZone zone;
        if (!readZone(item.toObject(), &zone, error))
            return false;
        if (w.zone(zone.zoneId)) {
            *error = QStringLiteral("zone %1 appears twice").arg(zone.zoneId);
            return false;
        }
        for (const SimGroup &group : zone.groups) {
            if (groupIds.contains(group.groupId)) {
                *error = QStringLiteral("group %1 appears twice").arg(group.groupId);
                return false;
            }
            groupIds.insert(group.groupId);
        }
        w.zoneAt.insert(zone.zoneId, w.zones.size());
        if (zone.isPublic)
            w.publicZones.append(w.zones.size());
        w.zones.append(zone);
    }

    for (const QJsonValue &item : root.value("gifts").toArray()) {
        const QJsonObject o = item.toObject();
        SimGift gift;
        gift.giftId = toId(o.value("giftId"));
        gift.name = o.value("name").toString();
        gift.count = toId(o.value("count"));
        gift.waitSeconds = toId(o.value("waitSeconds"));
        if (gift.giftId != 0)
            w.gifts.append(gift);
    }
    for (const QJsonValue &item : root.value("anchors").toArray()) {
        const QJsonObject o = item.toObject();
        SimAnchor anchor;
        anchor.userId = toId(o.value("userId"));
        anchor.zoneId = toU32(o.value("zoneId"));
        anchor.groupId = toId(o.value("groupId"));
        anchor.followers = toId(o.value("followers"));
        const SimZone *zone = w.zone(anchor.zoneId);
        const SimGroup *group = zone ? zone->group(anchor.groupId) : nullptr;
        anchor.model = toU32(o.value("model"), group ? group->appMode : 0);
        if (anchor.userId != 0)
            w.anchors.append(anchor);
    }
    if (root.value("update").isObject()) {
        const QJsonObject o = root.value("update").toObject();
        w.update.offered = true;
        // The version travels as an 8-bit text of at most 19 characters.
        const QByteArray version = o.value("version").toString().toLatin1().left(19);
        w.update.version = version.isEmpty() ? QByteArrayLiteral("0") : version;
        w.update.forced = o.value("forced").toBool();
    }
    for (const QJsonValue &item : root.value("filteredWords").toArray()) {
        const QString word = item.toString().trimmed();
        if (!word.isEmpty())
            w.filteredWords.append(word);
    }
    for (const QJsonValue &item : root.value("chatLines").toArray()) {
        const QString line = item.toString();
        if (!line.isEmpty())
            w.chatLines.append(line);
    }
    for (const QJsonValue &item : root.value("chatScript").toArray()) {
        const QJsonObject o = item.toObject();
        SimChatScriptStep step;
        const QString kind = o.value("kind").toString();
        if (kind == QLatin1String("tip"))
            step.kind = SimChatScriptStep::Tip;
        else if (kind == QLatin1String("broadcast"))
            step.kind = SimChatScriptStep::Broadcast;
        else if (kind == QLatin1String("private"))
            step.kind = SimChatScriptStep::Private;
        else
            step.kind = SimChatScriptStep::Line;
        step.from = toId(o.value("from"));
        step.text = o.value("text").toString();
        step.groupId = toId(o.value("group"));
        if (!step.text.isEmpty())
            w.chatScript.append(step);
    }
    w.chatScriptPaceMs = qBound(1, int(toU32(root.value("chatScriptPaceMs"), 500)), 60000);
    w.devices = readDevices(root.value("devices").toObject());
    for (const QJsonValue &item : root.value("sysPops").toArray()) {
        const QJsonObject o = item.toObject();
        SimSysPop pop;
        pop.id = toU32(o.value("id"));
        pop.type = toU32(o.value("type"));
        pop.content = o.value("content").toString().toUtf8();
        const QJsonValue format = o.value("format");
        if (format.isObject())
            pop.format = QJsonDocument(format.toObject()).toJson(QJsonDocument::Compact);
        else
            pop.format = format.toString().toUtf8();
        w.sysPops.append(pop);
    }
    w.signedInElsewhere = toU32(root.value("signedInElsewhere"));
    *world = w;
    return true;
}

const SimUser *SimWorld::user(uint64_t userId) const
{
    const int at = userAt.value(userId, -1);
    return at >= 0 && at < users.size() && users.at(at).userId == userId ? &users.at(at) : nullptr;
}

const SimUser *SimWorld::account(const QString &name) const
{
    const QString folded = name.trimmed().toCaseFolded();
    if (folded.isEmpty())
        return nullptr;
    for (const SimUser &u : users) {
        if (u.canSignIn() && u.account.toCaseFolded() == folded)
            return &u;
    }
    return nullptr;
}

const SimZone *SimWorld::zone(uint32_t zoneId) const
{
    const auto at = zoneAt.constFind(zoneId);
    return at == zoneAt.cend() ? nullptr : &zones.at(*at);
}

SimZone *SimWorld::zone(uint32_t zoneId)
{
    const auto at = zoneAt.constFind(zoneId);
    return at == zoneAt.cend() ? nullptr : &zones[*at];
}

const SimZone *SimWorld::publicZone(uint32_t index) const
{
    return index < uint32_t(publicZones.size()) ? &zones.at(publicZones.at(int(index))) : nullptr;
}

const SimZone *SimWorld::zoneOfGroup(uint64_t groupId) const
{
    for (const SimZone &z : zones) {
        if (z.group(groupId))
            return &z;
    }
    return nullptr;
}

} // namespace zelsim

namespace zelsim {

SimGroup *SimWorld::group(uint32_t zoneId, uint64_t groupId)
{
    SimZone *found = zone(zoneId);
    if (!found)
        return nullptr;
    for (SimGroup &item : found->groups) {
        if (item.groupId == groupId)
            return &item;
    }
    return nullptr;
}

} // namespace zelsim
