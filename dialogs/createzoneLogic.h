#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// The page object "createzone" of the create-room dialog: the new room gets the user's default room name.
class createzoneLogic : public basic_logic
{
    Q_OBJECT

public:
    // How many default names are tried.
    static constexpr int kMaxNameNumber = 50;

    createzoneLogic(int count, uint32_t offeredZoneId, QObject *parent = nullptr);

    // The nickname, the "IDS_DE_ROOM" text and the lowest number from 1 to 50 whose name no own room has
    // (exact comparison); 50 when all are taken.
    static QString defaultRoomName();
    // The engine's answer to a room creation: the offered room created, or a refusal.
    void onCreateAnswer(uint32_t zoneId, int32_t result);

public slots:
    QVariant get_zone_id();
    QVariant get_zone_num();
    QVariant btn_create_zone_click();

private:
    const int m_count;
    const uint32_t m_offeredZoneId;
    EngineAnswerWait m_wait;
};
