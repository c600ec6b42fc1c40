/*
 * Reads a group's engine record once, at construction, and serves its fields to the sub-room
 * dialogs singly or as one map for the page. The getters pick their values out of that copy by
 * byte offset, and pageMap gathers them under the page's keys, walking the rule table for the chat
 * rules. The main group's shown name is the exception: it comes from the room's record.
 */
#include "dialogs/GroupPageFields.h"

#include "engine/include/GroupChatRules.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"

namespace {

using R = GroupChatRules;

// The record's size goes along with its address, so the reader knows where the data ends.
NoticeReader reader(const GroupRecord &record)
{
    return NoticeReader(&record, int(sizeof record));
}

} // namespace

// The order carries meaning: a row marked true depends on the row directly above it, as
// limit_textsend_time does on b_limit_textsend. A row put between such a pair would tie the value
// to the wrong switch.
const GroupPageFields::Rule GroupPageFields::kRules[11] = {
    { "b_limit_textsend", R::kLimitTextSendOffset, false },
    { "limit_textsend_time", R::kLimitTextSendTimeOffset, true },
    { "b_block_guest_chat", R::kBlockGuestChatOffset, false },
    { "b_block_chat_identify", R::kBlockChatIdentityOffset, false },
    { "b_block_guest_userlink", R::kBlockGuestLinkOffset, false },
    { "b_block_userlink_identity", R::kBlockLinkIdentityOffset, true },
    { "b_guest_onlyuse_specialfont", R::kGuestSpecialFontOffset, false },
    { "b_setguest_chattime_afterenter", R::kGuestWaitAfterEnterOffset, false },
    { "time_guestchat_afterenter", R::kGuestWaitTimeOffset, true },
    { "b_limit_guestchat_len", R::kLimitGuestLengthOffset, false },
    { "limit_guestchat_len", R::kGuestLengthOffset, true },
};

// Trimming serves the test only: three blanks give the key, while " a " passes and the caller's
// text keeps its blanks.
const char *GroupPageFields::nameRefusal(const QString &typed)
{
    return typed.trimmed().isEmpty() ? "IDS_GROUP_NAME_EMPTY" : nullptr;
}

GroupPageFields::GroupPageFields(uint32_t zoneId, uint64_t groupId)
    : m_zoneId(zoneId)
    , m_groupId(groupId)
{
    // The only read of the group: a change made in the engine later is not seen until a new object
    // is built.
    readGroup(clientApp(), groupId, &m_record);
}

QString GroupPageFields::name() const
{
    return reader(m_record).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
}

QString GroupPageFields::shownName() const
{
    if (!isMainGroup())
        return name();
    // Fetched anew at each call, unlike the group's own fields.
    CZoneRecord zone;
    zone.fetch(clientApp(), m_zoneId);
    return zone.name();
}

uint32_t GroupPageFields::flags() const
{
    return reader(m_record).value<uint32_t>(GroupRecord::kFlagsOffset);
}

uint32_t GroupPageFields::micTime() const
{
    return reader(m_record).value<uint32_t>(GroupRecord::kMicTimeOffset);
}

uint32_t GroupPageFields::userLimit() const
{
    return reader(m_record).value<uint32_t>(GroupRecord::kUserLimitOffset);
}

int32_t GroupPageFields::rule(const Rule &rule) const
{
    // Two offsets add up: where the rules start in the group record, and where this rule lies
    // within them.
    return reader(m_record).value<int32_t>(GroupRecord::kChatRulesOffset + rule.offset);
}

QVariantMap GroupPageFields::pageMap(bool forSettings) const
{
    QVariantMap map;
    map.insert(QStringLiteral("groupname"), shownName());
    map.insert(QStringLiteral("default_mictime"), micTime());
    for (const Rule &r : kRules)
        map.insert(QString::fromLatin1(r.key), rule(r));
    map.insert(QStringLiteral("max_player"), userLimit());
    const uint32_t bits = flags();
    // The two pages expect different forms of the same flag: one whose bit is 4 arrives as 1 in
    // the settings map and as 4 in the other.
    if (forSettings) {
        map.insert(QStringLiteral("rootgroup"), isMainGroup());
        map.insert(QStringLiteral("open_to_member"), uint32_t((bits & GroupRecord::kFlagMembersOnly) ? 1 : 0));
        map.insert(QStringLiteral("use_max_player"), uint32_t((bits & GroupRecord::kFlagUserLimit) ? 1 : 0));
        // The page learns only that a password is set.
        map.insert(QStringLiteral("b_set_password"), uint32_t((bits & GroupRecord::kFlagPassword) ? 1 : 0));
    } else {
        map.insert(QStringLiteral("open_to_member"), bits & GroupRecord::kFlagMembersOnly);
        map.insert(QStringLiteral("use_max_player"), bits & GroupRecord::kFlagUserLimit);
    }
    return map;
}
