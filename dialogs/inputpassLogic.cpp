/*
 * Sends a typed password to the engine, to enter a room when a zone id is set and otherwise a
 * group by its id alone. The same choice decides whose name the page shows. The engine's verdict
 * comes back later through passwordResult().
 */
#include "dialogs/inputpassLogic.h"

#include "app/StringHelpers.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"

#include <QVariantMap>

#include <string>

inputpassLogic::inputpassLogic(uint32_t zoneId, uint64_t groupId, QObject *parent)
    : pws_logic(parent)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{ }

void inputpassLogic::submitPassword(const QString &password)
{
    ZelAudioClientApp *engine = clientApp();
    // The zone id wins when both ids are set, and the group id then goes along as the place to
    // enter. With both 0 nothing is sent.
    if (m_zoneId != 0) {
        CZoneRecord zone;
        zone.fetch(engine, m_zoneId);
        const std::u16string text = password.toStdU16String();
        submitted(engine && engine->enterZone(zone.serverId(), m_zoneId, m_groupId, text.c_str(), 0));
    } else if (m_groupId != 0) {
        // Group passwords travel as UTF-8 with their byte count.
        const std::string bytes = UnicodeToUtf8(password.toStdU16String());
        // The count is in bytes, not characters: "añb" has 3 characters but gives 4.
        submitted(engine && engine->enterGroup(m_groupId, bytes.c_str(), int32_t(bytes.size())));
    }
}

QVariant inputpassLogic::groupInfo()
{
    QString name;
    ZelAudioClientApp *engine = clientApp();
    if (m_zoneId != 0) {
        CZoneRecord zone;
        zone.fetch(engine, m_zoneId);
        name = zone.name();
    } else if (m_groupId != 0) {
        GroupRecord group;
        readGroup(engine, m_groupId, &group);
        name = NoticeReader(&group, int(sizeof group)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
    }
    // The key stays "groupname" even when the name is a room's; with both ids 0 it is empty.
    QVariantMap map;
    map.insert(QStringLiteral("groupname"), name);
    return map;
}

QString inputpassLogic::captionText()
{
    return GetString(QStringLiteral("JOININ_ROOM"));
}

void inputpassLogic::passwordResult(bool wrong, int)
{
    showVerdict(wrong);
}
