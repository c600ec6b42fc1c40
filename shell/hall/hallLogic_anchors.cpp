// The anchor rooms of the hall: the engine names the anchors, the hall asks for their rooms and, on every
// refresh, for the rooms' user numbers, keeps the rooms sorted by user number and hands them to the page as
// one percent-encoded JSON text.
#include "shell/hall/hallLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "shell/hall/AnchorUserNum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>

namespace {

// Turns three engine notices into one sorted room list that the page then fetches. onAnchorList
// replaces m_anchorIds and requests the rooms, onAnchorRoomInfo replaces m_anchorRooms as a whole,
// and onAnchorUserNum only patches numbers in rooms already stored. The page is told
// on_update_proom() without data; web_get_private_custom builds the text from the list as it
// stands when called.
std::vector<uint64_t> storedAnchorIds(const std::vector<AnchorRoomInfo> &rooms)
{
    std::vector<uint64_t> ids;
    ids.reserve(rooms.size());
    for (const AnchorRoomInfo &room : rooms)
        ids.push_back(room.anchorId);
    return ids;
}

QString number(qulonglong value)
{
    return QString::number(value);
}

} // namespace

QString hallLogic::joinIds(const std::vector<uint64_t> &ids)
{
    // QString::number never groups digits, whatever the locale.
    QString text;
    for (const uint64_t id : ids) {
        // An empty text marks the first id, since number() yields at least one digit: {5, 0, 12}
        // gives "5,0,12" and no ids give an empty text.
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += number(id);
    }
    return text;
}

void hallLogic::refreshCounts()
{
    ZelAudioClientApp *c = client();
    if (!c)
        return;
    c->refreshHall();
    // Sends nothing while no rooms are stored, so until the first rooms arrive a refresh consists
    // of refreshHall() alone.
    reqAnchorUserNum();
}

void hallLogic::reqAnchorRoomInfo()
{
    ZelAudioClientApp *c = client();
    if (!c)
        return;
    const QString ids = joinIds(m_anchorIds);
    CLogManager::Log_Main_Append(0, u"req anchor room info: =%s", ids);
    const std::u16string text = ids.toStdU16String();
    c->reqAnchorRoomInfo(text.c_str());
}

void hallLogic::reqAnchorUserNum()
{
    ZelAudioClientApp *c = client();
    if (!c || m_anchorRooms.empty())
        return;
    // The ids come from the stored rooms, not from m_anchorIds, because an answer can only update
    // rooms already held; an anchor without a room is left out.
    const QString ids = joinIds(storedAnchorIds(m_anchorRooms));
    CLogManager::Log_Main_Append(0, u"req anchor room user number: =%s", ids);
    const std::u16string text = ids.toStdU16String();
    c->reqAnchorUserNum(text.c_str());
}

void hallLogic::onAnchorList(const NoticeReader &data)
{
    if (data.isNull())
        return;
    // Integer division drops an incomplete id at the end: data two and a half ids long counts as
    // 2.
    const int count = data.length() / AnchorIdsNotice::kIdSize;
    if (m_anchorIds.empty() && count == 0)
        return;
    if (!client())
        return;
    std::vector<uint64_t> ids;
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        ids.push_back(data.value<uint64_t>(i * AnchorIdsNotice::kIdSize));
    CLogManager::Log_Main_Append(0, u"on get anchor list(%d): =%s\n", count, joinIds(ids));

    // Must be stored before the request, as reqAnchorRoomInfo reads m_anchorIds. The old rooms
    // stay in place until the answer replaces them.
    m_anchorIds = ids;
    if (!m_anchorIds.empty()) {
        reqAnchorRoomInfo();
    } else if (!m_anchorRooms.empty()) {
        // Without anchors no request goes out whose answer would replace the rooms, so they are
        // dropped here and the page is told.
        m_anchorRooms.clear();
        call_js(QStringLiteral("on_update_proom()"));
    }
}

void hallLogic::onAnchorRoomInfo(const NoticeReader &data)
{
    if (data.isNull())
        return;
    const int count = data.length() / AnchorRoomInfo::kRecordSize;
    // An answer without rooms keeps the refresh asking for them until one brings some.
    m_anchorReRequest = count == 0;

    // The answer replaces the whole list: a room missing from it disappears, and an answer without
    // rooms leaves the list empty.
    m_anchorRooms.clear();
    m_anchorRooms.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        m_anchorRooms.push_back(AnchorRoomInfo::read(data, i * AnchorRoomInfo::kRecordSize));
    sortAnchorRooms();

    QString items;
    for (const AnchorRoomInfo &room : m_anchorRooms) {
        items += QStringLiteral("anchor id = %1,group name = %2,room id %3,group id = %4,number =%5, model = %6")
                     .arg(number(room.anchorId), room.groupName, number(room.zoneId), number(room.groupId),
                         number(room.userNum), number(room.model));
    }
    CLogManager::Log_Main_Append(0, u"on get anchor roominfo(%d): =%s\n", count, items);
    call_js(QStringLiteral("on_update_proom()"));
}

void hallLogic::onAnchorUserNum(const NoticeReader &data)
{
    if (data.isNull())
        return;
    const int count = data.length() / AnchorUserNum::kItemSize;
    QString items;
    for (int i = 0; i < count; ++i) {
        const AnchorUserNum item = AnchorUserNum::read(data, i * AnchorUserNum::kItemSize);
        // A number for an anchor without a stored room is only logged, and a room the notice does
        // not name keeps its last number.
        const auto room = std::find_if(m_anchorRooms.begin(), m_anchorRooms.end(),
            [&item](const AnchorRoomInfo &r) { return r.anchorId == item.anchorId; });
        if (room != m_anchorRooms.end())
            room->userNum = item.userNum;
        items += QStringLiteral("anchor id = %1,num = %2").arg(number(item.anchorId), number(item.userNum));
    }
    // New numbers can change the order: of rooms with 3 and 7 users, the first rising to 9 now
    // comes last.
    sortAnchorRooms();
    CLogManager::Log_Main_Append(0, u"on get anchor room user-number(%d): =%s\n", count, items);
    call_js(QStringLiteral("on_update_proom()"));
}

void hallLogic::sortAnchorRooms()
{
    // Stable, so rooms with equal numbers keep their relative order and do not swap places on a
    // refresh.
    std::stable_sort(m_anchorRooms.begin(), m_anchorRooms.end(),
        [](const AnchorRoomInfo &a, const AnchorRoomInfo &b) { return a.userNum < b.userNum; });
}

QString hallLogic::web_get_private_custom()
{
    QJsonArray rooms;
    for (const AnchorRoomInfo &room : m_anchorRooms) {
        QJsonObject item;
        // Numbers travel as JSON strings: a 64-bit id above 2^53 would lose digits as a JavaScript
        // number.
        item.insert(QStringLiteral("anchor"), number(room.anchorId));
        item.insert(QStringLiteral("number"), number(room.userNum));
        item.insert(QStringLiteral("zid"), number(room.zoneId));
        item.insert(QStringLiteral("gid"), number(room.groupId));
        item.insert(QStringLiteral("model"), number(room.model));
        item.insert(QStringLiteral("groupname"), room.groupName);
        item.insert(QStringLiteral("nick"), room.nick);
        rooms.append(item);
    }
    // Compact UTF-8, then every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%" and two upper-case hex
    // digits: the page decodes it before it parses it.
    const QByteArray json = QJsonDocument(rooms).toJson(QJsonDocument::Compact);
    // The encoded text is pure ASCII, so the Latin-1 conversion loses nothing; an empty list gives
    // "%5B%5D".
    return QString::fromLatin1(json.toPercentEncoding());
}
