#pragma once

#include "dialogs/pws_logic.h"

#include <cstdint>

// The password of a protected room (zone id given: the dialog enters the zone) or of a protected group (zone
// id 0: it enters the group of the current room). The password goes to the engine only, never to a log or a
// script.
class inputpassLogic : public pws_logic
{
    Q_OBJECT

public:
    inputpassLogic(uint32_t zoneId, uint64_t groupId, QObject *parent = nullptr);

    void submitPassword(const QString &password) override;
    QVariant groupInfo() override;
    QString captionText() override;
    void passwordResult(bool wrong, int extra) override;

    uint32_t zoneId() const { return m_zoneId; }
    uint64_t groupId() const { return m_groupId; }

private:
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
