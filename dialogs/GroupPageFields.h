#pragma once

#include "engine/include/GroupRecord.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>

// A group's record as the sub-room dialogs read it, and the page keys of its chat rules.
class GroupPageFields
{
public:
    // One chat rule: its page key, its offset inside GroupChatRules, and whether it counts only while the
    // switch before it is on.
    struct Rule
    {
        const char *key;
        int offset;
        bool followsSwitch;
    };
    static const Rule kRules[11];

    // The string key of the refusal of a name typed for a group, or null when the name may go to the engine: a
    // group needs a name, and blanks alone are none. Creating a group and renaming one ask the same.
    static const char *nameRefusal(const QString &typed);

    // getGroupInfo into a zeroed record; a failed read leaves zeroes.
    GroupPageFields(uint32_t zoneId, uint64_t groupId);

    // The room's main group: its id is the zone id.
    bool isMainGroup() const { return m_groupId == m_zoneId; }

    const GroupRecord &record() const { return m_record; }
    uint64_t groupId() const { return m_groupId; }
    // The group's name; the main group's is the room's.
    QString shownName() const;
    QString name() const;
    uint32_t flags() const;
    uint32_t micTime() const;
    uint32_t userLimit() const;
    int32_t rule(const Rule &rule) const;

    // The page map: the name, the mic time, the chat rules and the user limit, with the flags as the
    // information dialog (bit values) or the settings dialog (0 or 1, and "rootgroup") gives them. The password
    // never goes to the page.
    QVariantMap pageMap(bool forSettings) const;

private:
    GroupRecord m_record;
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
