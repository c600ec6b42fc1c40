#pragma once

#include "framework/basic_logic.h"

#include <QVariant>

#include <cstdint>

// The page object "roominfo" of the room information dialog: the room's map, saving the room and its ticket.
class zoneinfoLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit zoneinfoLogic(uint32_t zoneId, QObject *parent = nullptr);

    uint32_t zoneId() const { return m_zoneId; }

public slots:
    QVariant get_room_info();
    void collect_room();
    void uncollect_room();
    QVariant is_collected_room();
    void get_airplane_address();
    void btn_close_click();

private:
    const uint32_t m_zoneId;
    // The ticket's last number; nothing sets it.
    uint64_t m_ticketNumber = 0;
};
