/*
 * Reads one zone's fields out of a raw byte record that the engine fills. The constructor zeroes
 * the record, fetch() or a caller holding record() has it filled, and the getters then decode it
 * afresh on each call. The getters report no error of their own, so the caller must keep the
 * result of the filling call.
 */
#include "framework/CZoneRecord.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"

#include <cstring>

namespace {

NoticeReader reader(const ChannelInfo &record)
{
    return NoticeReader(&record, int(sizeof record));
}

} // namespace

CZoneRecord::CZoneRecord()
{
    std::memset(&m_record, 0, sizeof m_record);
}

bool CZoneRecord::fetch(ZelAudioClientApp *client, uint32_t zoneId)
{
    // A null client ends the test before the record is touched. Nothing is zeroed again here, so
    // the getters then still give what an earlier call left.
    return client && client->getZoneInfo(zoneId, &m_record);
}

uint32_t CZoneRecord::zoneId() const
{
    return reader(m_record).value<uint32_t>(ChannelInfo::kZoneIdOffset);
}

QString CZoneRecord::name() const
{
    return reader(m_record).text16(ChannelInfo::kNameOffset, ChannelInfo::kNameUnits);
}

uint32_t CZoneRecord::serverId() const
{
    return reader(m_record).value<uint32_t>(ChannelInfo::kServerIdOffset);
}

uint32_t CZoneRecord::role() const
{
    return reader(m_record).value<uint32_t>(ChannelInfo::kRoleOffset);
}

QString CZoneRecord::description() const
{
    return reader(m_record).text16(ChannelInfo::kDescriptionOffset, ChannelInfo::kDescriptionUnits);
}

QString CZoneRecord::pictureExtension() const
{
    return reader(m_record).text16(ChannelInfo::kPictureExtOffset, ChannelInfo::kPictureExtUnits);
}

uint32_t CZoneRecord::members() const
{
    return reader(m_record).value<uint32_t>(ChannelInfo::kMembersOffset);
}

uint32_t CZoneRecord::mode() const
{
    return reader(m_record).value<uint32_t>(ChannelInfo::kModeOffset);
}

QString CZoneRecord::cardFormat() const
{
    return reader(m_record).text16(ChannelInfo::kCardFormatOffset, ChannelInfo::kCardFormatUnits);
}

QString CZoneRecord::welcome() const
{
    return reader(m_record).text16(ChannelInfo::kWelcomeOffset, ChannelInfo::kWelcomeUnits);
}

uint64_t CZoneRecord::experience() const
{
    return reader(m_record).value<uint64_t>(ChannelInfo::kExperienceOffset);
}

bool CZoneRecord::isPictureExtension(const QString &extension)
{
    if (extension.isEmpty() || extension.size() > 8)
        return false;
    for (const QChar c : extension) {
        const ushort u = c.unicode();
        // Code units are compared with the ASCII ranges, so a letter such as "é" is refused along
        // with dots and slashes: "jpg" passes, "a/b" does not.
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return false;
    }
    return true;
}
