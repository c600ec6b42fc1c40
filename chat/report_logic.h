#pragma once

#include "framework/basic_logic.h"

#include <QString>

#include <cstdint>

// The data of one report about a user's mic-card picture: whom, which picture, where. The report window
// hands it to the engine when the user confirms. GUI thread only.
class report_logic : public basic_logic
{
    Q_OBJECT

public:
    report_logic(uint64_t userId, int index, uint32_t zoneId, uint64_t groupId, const QString &picture,
        QObject *parent = nullptr);

    uint64_t userId() const { return m_userId; }
    int index() const { return m_index; }
    uint32_t zoneId() const { return m_zoneId; }
    uint64_t groupId() const { return m_groupId; }
    const QString &picture() const { return m_picture; }

    // Hands the report of the kind and description to the engine; false when there is no engine or it refused.
    bool send(int type, const QString &description) const;

private:
    uint64_t m_userId;
    int m_index;
    uint32_t m_zoneId;
    uint64_t m_groupId;
    QString m_picture;
};
