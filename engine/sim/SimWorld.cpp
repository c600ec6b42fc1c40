/*
 * Turns the JSON text of a world into a checked SimWorld and answers look-ups in it.
 * SimWorld::read fetches the bytes and hands them to parse, which runs the parser over a stoppable
 * stream and then reads accounts, other users, zones and the rest, in that order, because later
 * parts are checked against earlier ones. A fault or a stop ends the work before the result is
 * copied out, so the caller's world changes only on success. Users and zones lie in lists with
 * maps from id to position beside them, and the look-ups return pointers into those lists.
 */
#include "engine/sim/SimWorld.h"

#include "engine/sim/SimWorldFields.h"
#include "platform/files/OutsideFile.h"

#include <QSet>

#include <rapidjson/error/en.h>

#include <algorithm>

namespace zelsim {

namespace {

// The world's text as the parser takes it. Once the read is to stop, the text ends where the parser is, so that
// the parse ends there with an error; the flag is looked at once every kStopCheckBytes.
class StoppableText
{
public:
    using Ch = char;
    // A text of exactly 10 MiB is checked 10 times: at its start and after each of the first 9
    // MiB.
    static constexpr std::ptrdiff_t kStopCheckBytes = 1 << 20;

    // Keeps pointers into the text, so the array must outlive this object unchanged. The first
    // check happens here: a stop asked for beforehand leaves the parser an empty text.
    StoppableText(const QByteArray &text, const std::atomic<bool> *stop)
        : m_begin(text.constData())
        , m_at(m_begin)
        , m_end(m_begin + text.size())
        , m_stop(stop)
    {
        nextCheck();
    }

    // The parser takes a zero character as the end of its input, so no read goes past m_end.
    Ch Peek() const { return m_at < m_end ? *m_at : '\0'; }
    Ch Take()
    {
        // m_check is null when no further check is due, and m_at never equals it then.
        if (m_at == m_check)
            nextCheck();
        return m_at < m_end ? *m_at++ : '\0';
    }
    // The parser takes the offset of an error from here, which parse turns into a line and column.
    size_t Tell() const { return size_t(m_at - m_begin); }
    // The parser writes nothing into its input.
    Ch *PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    size_t PutEnd(Ch *) { return 0; }

private:
    void nextCheck()
    {
        if (m_stop)
            SimWorldFields::probeStop(ReadPart::Text);
        // With the end moved to the current place, Peek and Take give only zero characters from
        // here on.
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            m_end = m_at;
        // Compares the bytes left, so that no pointer beyond the text is formed. With 1.5 MiB left
        // the next check comes 1 MiB on; with 1 MiB or less there is none.
        m_check = m_end - m_at > kStopCheckBytes ? m_at + kStopCheckBytes : nullptr;
    }

    const char *m_begin;
    const char *m_at;
    const char *m_end;
    const char *m_check = nullptr;
    const std::atomic<bool> *m_stop;
};

// A null flag means that the caller gave no way to stop the read.
bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Where a syntax error lies in the text: its line and column (in characters), both counted from 1.
QString textPosition(const QByteArray &json, int offset)
{
    // The offset may equal the size: an error at the end of the text lies just after the last
    // byte.
    offset = qBound(0, offset, json.size());
    // Searching back from -1 would search from the end of the text: the first byte starts the first line.
    const int lineStart = offset > 0 ? json.lastIndexOf('\n', offset - 1) + 1 : 0;
    const int line = int(std::count(json.constData(), json.constData() + offset, '\n')) + 1;
    // Decoded before counting, so a letter that takes two bytes in UTF-8 moves the column by one
    // only.
    const int column = QString::fromUtf8(json.constData() + lineStart, offset - lineStart).size() + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Where the string that is still open at the end of the text begins; the end of the text when none is open.
int openStringStart(const QByteArray &json)
{
    int start = -1;
    // Scans from the very start, since whether a quotation mark opens or closes a string depends
    // on those before it. In {"a": "b the marks at 1 and 3 pair up and the one at 6 stays open, so
    // the result is 6.
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (start < 0) {
            if (c == '"')
                start = i;
        } else if (c == '\\') {
            ++i;
        } else if (c == '"') {
            start = -1;
        }
    }
    return start < 0 ? json.size() : start;
}

SimUser readUser(const SimWorldFields &o)
{
    SimUser user;
    user.userId = o.number("userId");
    user.account = o.text("account").trimmed();
    user.password = o.text("password");
    user.nickname = o.text("nickname");
    // User 42 with neither nickname nor account is called "42". This happens before readUsers
    // clears the account of a user who cannot sign in, so such a user may still be called by it.
    if (user.nickname.isEmpty())
        user.nickname = user.account.isEmpty() ? QString::number(user.userId) : user.account;
    user.signature = o.text("signature");
    user.location = o.text("location");
    user.birthDate = o.text("birthDate").toUtf8();
    user.pictureExtension = o.text("pictureExtension").toLatin1();
    user.pictureId = o.u32("pictureId");
    for (const QString &reply : o.texts("privateReplies")) {
        if (!reply.isEmpty())
            user.privateReplies.append(reply);
    }
    user.age = o.u32("age");
    user.sex = o.u32("sex", 1);
    user.experience = o.u32("experience");
    user.level = o.u32("level");
    user.popularity = o.number("popularity");
    user.charm = o.number("charm");
    user.flowers = o.number("flowers");
    user.savedZones = o.ids<uint32_t>("savedZones");
    user.recentZones = o.ids<uint32_t>("recentZones");
    const SimWorldFields card = o.object("micCard");
    // Only the first five pictures count; more are ignored without a fault.
    user.cardPictures = card.u32List("pictures").mid(0, 5);
    // Places whose picture was never uploaded show none until the user uploads one.
    user.deletedCardPictures = card.ids<uint32_t>("empty");
    user.micLevel = card.number("level");
    user.micLevel2 = card.number("level2");
    user.awards = o.pairs("awards");
    return user;
}

SimVideo readVideo(const SimWorldFields &video)
{
    SimVideo result;
    // Each value is cut to its limit rather than refused, so an oversized video in the world still
    // loads.
    result.fps = qMin<uint32_t>(video.u32("fps"), SimVideo::kMaxFps);
    result.width = qMin<uint32_t>(video.u32("width"), SimVideo::kMaxSide);
    result.height = qMin<uint32_t>(video.u32("height"), SimVideo::kMaxSide);
    return result;
}

// The devices of the world; a list the world leaves out keeps the one default device.
SimDevices readDevices(const SimWorldFields &o)
{
    SimDevices devices;
    // A list that is present but empty leaves no microphone at all, unlike a list left out; the
    // cameras work alike.
    if (o.has("microphones")) {
        devices.microphones.clear();
        for (const SimWorldFields &mic : o.objects("microphones"))
            devices.microphones.append({ mic.text("name"), uint16_t(qMin<uint32_t>(mic.u32("testLevel"), 100)) });
    }
    if (o.has("speakers"))
        devices.speakers = o.texts("speakers");
    if (o.has("cameras")) {
        devices.cameras.clear();
        for (const SimWorldFields &camera : o.objects("cameras"))
            devices.cameras.append({ camera.text("name"), readVideo(camera.object("video")) });
    }
    return devices;
}

SimGroup readGroup(const SimWorldFields &o, uint32_t zoneId)
{
    SimGroup group;
    group.groupId = o.number("groupId");
    const uint64_t parentId = o.number("parentId");
    // The zone's own group is the root and has parent 0 whatever the text says; another group
    // without a parent hangs under it. In zone 100, group 100 with parent 7 gets 0, and group 101
    // with none gets 100.
    group.parentId = group.groupId == zoneId ? 0 : parentId;
    if (group.groupId != zoneId && group.parentId == 0)
        group.parentId = zoneId;
    group.name = o.text("name");
    group.password = o.text("password");
    group.notice = o.text("notice");
    group.appMode = o.u32("appMode", 1);
    group.micTime = o.u32("micTime", 300);
    // Kept within 1 to 3: 0 becomes 1, 9 becomes 3, and a mode left out is 3.
    group.micMode = uint8_t(qBound<uint32_t>(1, o.u32("micMode", 3), 3));
    group.userLimit = o.u32("userLimit");
    // The switch follows the number: a limit of 0 leaves the limit off.
    group.userLimitOn = group.userLimit != 0;
    group.isDefault = o.flag("default", false);
    group.membersOnly = o.flag("membersOnly", false);
    group.users = o.ids<uint64_t>("users");
    const QList<uint64_t> waiting = o.ids<uint64_t>("micQueue");
    if (!waiting.isEmpty()) {
        // Only users who are in the group can wait, and they keep their order: users 1 and 2 with
        // queue 3, 2, 1 give 2, 1. The set spares a search of the user list for each one waiting.
        const QSet<uint64_t> present(group.users.cbegin(), group.users.cend());
        for (const uint64_t userId : waiting) {
            if (present.contains(userId))
                group.micQueue.append(userId);
        }
    }
    group.liveUsers = o.ids<uint64_t>("liveUsers");
    group.video = readVideo(o.object("video"));
    const QList<uint32_t> rules = o.u32List("chatRules");
    // Surplus rules are ignored, and rules the list does not reach keep their starting values.
    for (int i = 0; i < rules.size() && i < int(group.chatRules.size()); ++i)
        group.chatRules[size_t(i)] = rules.at(i);
    return group;
}

// Reads a zone with its groups; a zone id of the world's zones, or a group id already in `groupIds` (of the zones
// before), is a fault.
bool readZone(const SimWorldFields &o, const SimWorld &w, SimZone *zone, QSet<uint64_t> *groupIds)
{
    zone->zoneId = o.u32("zoneId");
    // Checked before the test for 0, so that a fault found while reading the id is reported as
    // itself and not as an id left out.
    if (!o.ok())
        return false;
    if (zone->zoneId == 0)
        return o.fail(QStringLiteral("a zone without a \"zoneId\""));
    // parse adds a zone to w only after this function returns, so w holds just the zones before
    // this one.
    if (w.zone(zone->zoneId))
        return o.fail(QStringLiteral("zone %1 appears twice").arg(zone->zoneId), "zoneId");
    zone->textBarred = o.ids<uint64_t>("textBarred");
    zone->serverId = o.u32("serverId");
    const uint32_t foundServerId = o.u32("foundServerId", 1);
    // A zone that gives no server id still gets a real one: foundServerId, or 1 when that is left
    // out too.
    zone->realServerId = zone->serverId ? zone->serverId : foundServerId;
    zone->name = o.text("name");
    zone->description = o.text("description");
    zone->welcome = o.text("welcome");
    zone->entryText = o.text("entryText");
    zone->cardFormat = o.text("cardFormat");
    zone->password = o.text("password");
    zone->pictureExtension = o.text("pictureExtension");
    zone->mode = o.u32("mode");
    zone->members = o.u32("members");
    zone->experience = o.number("experience");
    zone->ownerId = o.number("owner");
    zone->isPublic = o.flag("public", true);
    zone->blockedUsers = o.ids<uint64_t>("blockedUsers");
    zone->addressBlockedUsers = o.ids<uint64_t>("addressBlockedUsers");
    zone->kickedUsers = o.ids<uint64_t>("kickedUsers");
    zone->minPlatformVersion = o.u32("minPlatformVersion");
    for (const SimWorldFields &manager : o.objects("managers")) {
        const uint64_t userId = manager.number("userId");
        const uint32_t identity = manager.u32("identity", 6);
        if (userId != 0)
            zone->identities.insert(userId, identity);
    }
    // Entered after the managers, so that an owner who is also listed as a manager ends up with
    // 16, not with the manager's identity.
    if (zone->ownerId != 0)
        zone->identities.insert(zone->ownerId, 16);
    zone->identityLimits = o.object("identityLimits").numberMap();

    const QList<SimWorldFields> groups = o.objects("groups");
    // The ids of this zone alone, for the parent check below; groupIds spans the zones read so far
    // and serves to find duplicates.
    QSet<uint64_t> zoneGroups;
    for (const SimWorldFields &item : groups) {
        const SimGroup group = readGroup(item, zone->zoneId);
        // readGroup reports no failure itself, so its faults are picked up here before the group
        // is used.
        if (!o.ok())
            return false;
        if (group.groupId == 0)
            return item.fail(QStringLiteral("a group without a \"groupId\""));
        if (groupIds->contains(group.groupId))
            return item.fail(QStringLiteral("group %1 appears twice").arg(group.groupId), "groupId");
        groupIds->insert(group.groupId);
        zoneGroups.insert(group.groupId);
        zone->groups.append(group);
    }
    // Every zone has its own group, whose id is the zone id; it comes first in the group list.
    if (!zoneGroups.contains(zone->zoneId)) {
        // Happens when an earlier zone took the id: if zone 5 has a group 7, a later zone 7 that
        // lists no group of its own id cannot get one.
        if (groupIds->contains(zone->zoneId))
            return o.fail(QStringLiteral("the zone's own group %1 appears twice").arg(zone->zoneId), "zoneId");
        groupIds->insert(zone->zoneId);
        // Only the id and the name are filled in; the rest, the parent among it, keeps the values
        // a new SimGroup starts with.
        SimGroup root;
        root.groupId = zone->zoneId;
        root.name = zone->name;
        zone->groups.prepend(root);
    }
    // A second pass, because a group may name a parent that comes later in the list.
    for (int i = 0; i < groups.size(); ++i) {
        // An added root shifts the groups by one against the items read. With 3 items and 4
        // groups, item 0 is group 4 - 3 + 0 = 1; without the added root it is group 0.
        const SimGroup &group = zone->groups.at(zone->groups.size() - groups.size() + i);
        if (group.parentId != 0 && group.parentId != zone->zoneId && !zoneGroups.contains(group.parentId))
            return groups.at(i).fail(
                QStringLiteral("group %1 names an unknown parent %2").arg(group.groupId).arg(group.parentId),
                "parentId");
    }
    return true;
}

// Called once for the accounts and once for the other users with the same world, so a user id may
// appear only once across both lists. Stops at the first fault and returns false; the users read
// until then stay in w, which parse then throws away.
bool readUsers(const SimWorldFields &root, const char *key, bool accounts, SimWorld *w, QSet<QString> *accountNames)
{
    for (const SimWorldFields &item : root.objects(key)) {
        SimUser user = readUser(item);
        if (!item.ok())
            return false;
        if (user.userId == 0)
            return item.fail(QStringLiteral("a user without a \"userId\""));
        if (w->userAt.contains(user.userId))
            return item.fail(QStringLiteral("user %1 appears twice").arg(user.userId), "userId");
        if (accounts) {
            if (user.account.isEmpty())
                return item.fail(QStringLiteral("user %1 has no \"account\" to sign in with").arg(user.userId));
            // Folded, so that "Anna" and "anna" count as one account, as they do in
            // SimWorld::account.
            const QString folded = user.account.toCaseFolded();
            if (accountNames->contains(folded))
                return item.fail(
                    QStringLiteral("the account \"%1\" appears twice").arg(user.account.left(64)), "account");
            accountNames->insert(folded);
        } else {
            // With an empty account name the user cannot be found by SimWorld::account, which
            // turns empty names away.
            user.account.clear();
            user.password.clear();
        }
        // The size before the append is the position the user is about to get.
        w->userAt.insert(user.userId, w->users.size());
        w->users.append(user);
    }
    // Reports a fault or stop that did not end the loop through one of its own returns.
    return root.ok();
}

// Reads everything of the world but its people and zones into w.
void readRest(const SimWorldFields &root, SimWorld &w)
{
    // The value w starts with is the fallback, so a world that leaves the key out keeps it.
    w.answerDelayMs = root.integer("answerDelayMs", w.answerDelayMs, 0, 60000);
    for (const SimWorldFields &slow : root.objects("slowAnswers")) {
        const QString operation = slow.text("operation");
        // The fault is only noted and the loop goes on; parse asks root.ok() after readRest and
        // then refuses the world.
        if (operation.isEmpty())
            slow.fail(QStringLiteral("a slow answer names no \"operation\""));
        else
            w.slowAnswers.insert(operation, slow.integer("delayMs", 0, 0, 60000));
    }
    // Read after slowAnswers, so this key wins over a "sendReport" entry there.
    if (root.has("reportAnswerMs"))
        w.slowAnswers.insert(QStringLiteral("sendReport"), root.integer("reportAnswerMs", 0, 0, 60000));
    w.livePaceMs = root.integer("livePaceMs", 0, 0, 3600000);
    w.deviceLevel = root.integer("deviceLevel", -1, -1, 100);
    w.videoFrameNumbers = root.flag("videoFrameNumbers", false);
    w.networkDelayMs = root.integer("networkDelayMs", w.networkDelayMs, 0, 60000);
    w.videoPort = root.integer("videoPort", w.videoPort, 0, 65535);
    // The limit counts UTF-8 bytes, not characters: a letter such as "é" uses two of the 259.
    w.liveStartText = root.text("liveStartText").toUtf8().left(259);
    const SimWorldFields gate = root.object("gate");
    const QStringList hosts = gate.texts("hosts");
    const QList<uint32_t> ports = gate.u32List("ports");
    // Hosts and ports are filled in separately, so a list with one entry leaves the second place
    // at its starting value.
    for (int i = 0; i < 2; ++i) {
        if (i < hosts.size())
            w.gateHosts[i] = hosts.at(i).toLatin1().left(15);
        if (i < ports.size())
            w.gatePorts[i] = uint16_t(qMin<uint32_t>(ports.at(i), 65535));
    }
    for (const SimWorldFields &o : root.objects("gifts")) {
        SimGift gift;
        gift.giftId = o.number("giftId");
        gift.name = o.text("name");
        gift.count = o.number("count");
        gift.waitSeconds = o.number("waitSeconds");
        // An entry without an id is left out silently, unlike a user, zone or group, where that is
        // a fault; the anchors below work the same way.
        if (gift.giftId != 0)
            w.gifts.append(gift);
    }
    for (const SimWorldFields &o : root.objects("anchors")) {
        SimAnchor anchor;
        anchor.userId = o.number("userId");
        anchor.zoneId = o.u32("zoneId");
        anchor.groupId = o.number("groupId");
        anchor.followers = o.number("followers");
        // Needs the zones to be read already. An anchor that gives no model takes the mode of its
        // group, or 0 when the zone or group is unknown, which is no fault here.
        const SimZone *zone = w.zone(anchor.zoneId);
        const SimGroup *group = zone ? zone->group(anchor.groupId) : nullptr;
        anchor.model = o.u32("model", group ? group->appMode : 0);
        if (anchor.userId != 0)
            w.anchors.append(anchor);
    }
    // The key alone offers an update, even with an empty object: the version is then "0" and,
    // unless "forced" says otherwise, the update is not forced.
    if (root.has("update")) {
        const SimWorldFields o = root.object("update");
        w.update.offered = true;
        // The version travels as an 8-bit text of at most 19 characters.
        const QByteArray version = o.text("version").toLatin1().left(19);
        w.update.version = version.isEmpty() ? QByteArrayLiteral("0") : version;
        w.update.forced = o.flag("forced", false);
    }
    for (const QString &item : root.texts("filteredWords")) {
        // Spaces around a word are no part of it, and an entry of nothing but spaces is dropped.
        const QString word = item.trimmed();
        if (!word.isEmpty())
            w.filteredWords.append(word);
    }
    for (const QString &line : root.texts("chatLines")) {
        if (!line.isEmpty())
            w.chatLines.append(line);
    }
    for (const SimWorldFields &o : root.objects("chatScript")) {
        // A step without a kind is a line; an unknown kind is noted as a fault, which makes parse
        // refuse the world afterwards.
        SimChatScriptStep step;
        const QString kind = o.text("kind");
        if (kind == QLatin1String("tip"))
            step.kind = SimChatScriptStep::Tip;
        else if (kind == QLatin1String("broadcast"))
            step.kind = SimChatScriptStep::Broadcast;
        else if (kind == QLatin1String("private"))
            step.kind = SimChatScriptStep::Private;
        else if (kind == QLatin1String("signOut"))
            step.kind = SimChatScriptStep::SignOut;
        else if (kind == QLatin1String("leave"))
            step.kind = SimChatScriptStep::Leave;
        else if (kind.isEmpty() || kind == QLatin1String("line"))
            step.kind = SimChatScriptStep::Line;
        else
            o.fail(QStringLiteral("\"%1\" is none of \"line\", \"tip\", \"broadcast\", \"private\", \"signOut\" and "
                                  "\"leave\"")
                       .arg(kind.left(40)),
                "kind");
        step.from = o.number("from");
        // A step with no text is kept only when it is a sign-out or a leave; the other kinds are
        // dropped without one.
        step.text = o.text("text");
        step.groupId = o.number("group");
        if (!step.text.isEmpty() || step.kind == SimChatScriptStep::SignOut || step.kind == SimChatScriptStep::Leave)
            w.chatScript.append(step);
    }
    w.chatScriptPaceMs = root.integer("chatScriptPaceMs", 500, 1, 60000);
    w.devices = readDevices(root.object("devices"));
    for (const SimWorldFields &o : root.objects("sysPops")) {
        SimSysPop pop;
        pop.id = o.u32("id");
        pop.type = o.u32("type");
        pop.content = o.text("content").toUtf8();
        // The format may be given as an object, kept as its JSON text, or as a string that is
        // taken as it stands.
        const SimWorldFields::Json *format = o.value("format");
        pop.format = format && format->IsObject() ? o.jsonText("format") : o.text("format").toUtf8();
        w.sysPops.append(pop);
    }
}

} // namespace

// The pointer leads into groups and holds only until that list changes; null when no group has the
// id.
const SimGroup *SimZone::group(uint64_t groupId) const
{
    for (const SimGroup &g : groups) {
        if (g.groupId == groupId)
            return &g;
    }
    return nullptr;
}

// The first group marked as default wins when several are. With none marked it is the first in the
// list, so null comes back only for a zone without groups.
const SimGroup *SimZone::defaultGroup() const
{
    for (const SimGroup &g : groups) {
        if (g.isDefault)
            return &g;
    }
    return groups.isEmpty() ? nullptr : &groups.first();
}

// Builds a world from the text and returns true, or returns false with the reason in error and
// leaves *world untouched. The error may be null. After a stop the reason is exactly kStopped.
bool SimWorld::parse(const QByteArray &json, SimWorld *world, QString *error, const std::atomic<bool> *stop)
{
    // Takes the reason when the caller wants none, so the code below can write to error without
    // asking.
    QString reason;
    if (!error)
        error = &reason;
    if (json.trimmed().isEmpty()) {
        *error = QStringLiteral("the world is empty");
        return false;
    }
    // Parsed without recursion, so that a deeply nested text cannot exhaust the stack, and only as valid UTF-8.
    rapidjson::Document document;
    StoppableText text(json, stop);
    document.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag, rapidjson::UTF8<>>(
        text);
    // Asked before the parse error, because a stop cuts the text short and so looks like a syntax
    // error itself.
    if (stopped(stop)) {
        *error = QString::fromLatin1(kStopped);
        return false;
    }
    if (document.HasParseError()) {
        const rapidjson::ParseErrorCode code = document.GetParseError();
        int at = int(qMin<size_t>(document.GetErrorOffset(), size_t(json.size())));
        QString what = QString::fromLatin1(rapidjson::GetParseError_En(code));
        what[0] = what.at(0).toLower();
        if (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        // A text whose closing quotation mark is missing runs on to the end of its line, or of the file, where the
        // parser stops; where the text began is what helps.
        if (code == rapidjson::kParseErrorStringMissQuotationMark
            || (code == rapidjson::kParseErrorStringEscapeInvalid && at < json.size() && uchar(json.at(at)) < 0x20)) {
            // Only the text up to where the parser stopped is scanned; quotation marks further on
            // would seem to close the string.
            at = openStringStart(json.left(at));
            what = QStringLiteral("a text without its closing quotation mark");
        }
        *error = textPosition(json, at) + QStringLiteral(": ") + what;
        return false;
    }
    if (!document.IsObject()) {
        *error = QStringLiteral("the world is %1, not an object").arg(SimWorldFields::kindOf(document));
        return false;
    }
    // The readers leave their message here through root, so it must live as long as they do.
    QString fault;
    const SimWorldFields root(document, &fault, stop);
    // Everything is gathered in a local world, so that a fault halfway leaves no half-filled one
    // with the caller.
    SimWorld w;
    QSet<QString> accountNames;
    if (!readUsers(root, "accounts", true, &w, &accountNames) || !readUsers(root, "users", false, &w, &accountNames)) {
        *error = root.stopped() ? QString::fromLatin1(kStopped) : fault;
        return false;
    }
    // Only the accounts put names into this set, so it is empty exactly when the world has none.
    if (accountNames.isEmpty()) {
        *error = QStringLiteral("no \"accounts\": nobody can sign in");
        return false;
    }

    // One set for the whole world: a group id belongs to one zone only, which zoneOfGroup relies
    // on when it returns the first match.
    QSet<uint64_t> groupIds;
    for (const SimWorldFields &item : root.objects("zones")) {
        SimZone zone;
        if (!readZone(item, w, &zone, &groupIds))
            break;
        // Position and list must stay in step: the size before the append is where the zone will
        // lie, and publicZones holds such positions too. With zones public, private, public it
        // holds 0 and 2, so publicZone(1) is the third zone.
        w.zoneAt.insert(zone.zoneId, w.zones.size());
        if (zone.isPublic)
            w.publicZones.append(w.zones.size());
        w.zones.append(zone);
    }
    // readRest looks up zones for the anchors, so it runs only when the zones were read without a
    // fault.
    if (root.ok()) {
        readRest(root, w);
        w.signedInElsewhere = root.u32("signedInElsewhere");
    }
    // Asked again, since readRest returns nothing and leaves its faults in root.
    if (!root.ok()) {
        *error = root.stopped() ? QString::fromLatin1(kStopped) : fault;
        return false;
    }
    *world = w;
    return true;
}

bool SimWorld::read(const QString &path, SimWorld *world, QString *error, const std::atomic<bool> *stop)
{
    // Needed here as well as in parse, because the text parse leaves in error is read back below
    // to put the path in front.
    QString reason;
    if (!error)
        error = &reason;
    const OutsideFile::Result file = OutsideFile::read(path, kMaxFileBytes);
    if (file.status == OutsideFile::Status::Missing) {
        *error = QStringLiteral("the world %1 cannot be read: there is no such file").arg(path);
        return false;
    }
    if (file.status == OutsideFile::Status::Refused) {
        *error = QStringLiteral("the world %1 cannot be read: %2").arg(path, file.why);
        return false;
    }
    if (!parse(file.data, world, error, stop)) {
        // After a stop the text stays bare kStopped, without the path, so that a caller can still
        // tell it from a fault.
        if (!stopped(stop))
            *error = QStringLiteral("the world %1 cannot be used: %2").arg(path, *error);
        return false;
    }
    return true;
}

const SimUser *SimWorld::user(uint64_t userId) const
{
    // The position is checked against the list and the id found there, so a stale entry gives null
    // and not another user.
    const int at = userAt.value(userId, -1);
    return at >= 0 && at < users.size() && users.at(at).userId == userId ? &users.at(at) : nullptr;
}

const SimUser *SimWorld::account(const QString &name) const
{
    // Trimmed and folded as the names were when the world was read, so " ANNA " finds the account
    // "anna". A blank name finds nobody.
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
    // The position is used without a further check: code that removes or reorders zones must bring
    // zoneAt and publicZones up to date.
    const auto at = zoneAt.constFind(zoneId);
    return at == zoneAt.cend() ? nullptr : &zones.at(*at);
}

SimZone *SimWorld::zoneToChange(uint32_t zoneId)
{
    const auto at = zoneAt.constFind(zoneId);
    // The changing access makes a list shared with a copy of the world detach first, so pointers
    // from earlier look-ups may then lead to the other copy's zones.
    return at == zoneAt.cend() ? nullptr : &zones[*at];
}

const SimZone *SimWorld::publicZone(uint32_t index) const
{
    // The index counts public zones only; one past the last gives null, so a caller can count up
    // from 0 until then.
    return index < uint32_t(publicZones.size()) ? &zones.at(publicZones.at(int(index))) : nullptr;
}

const SimZone *SimWorld::zoneOfGroup(uint64_t groupId) const
{
    // Goes through the zones and their groups in turn, since no map leads from a group to its
    // zone.
    for (const SimZone &z : zones) {
        if (z.group(groupId))
            return &z;
    }
    return nullptr;
}

} // namespace zelsim

namespace zelsim {

// The changeable counterpart of SimZone::group: null when the zone or the group is unknown, and
// otherwise a pointer that holds until the zone or group list changes.
SimGroup *SimWorld::group(uint32_t zoneId, uint64_t groupId)
{
    SimZone *found = zoneToChange(zoneId);
    if (!found)
        return nullptr;
    for (SimGroup &item : found->groups) {
        if (item.groupId == groupId)
            return &item;
    }
    return nullptr;
}

} // namespace zelsim
