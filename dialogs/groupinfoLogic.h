/*
 * Declares the page object that shows one sub-room's data without a way to change it.
 */
#pragma once

#include "framework/basic_logic.h"

#include <QVariant>

#include <cstdint>

class cusWebCtrl;

// The page object "child_roominfo" of the sub-room information dialog.
class groupinfoLogic : public basic_logic
{
    Q_OBJECT

public:
    groupinfoLogic(uint32_t zoneId, uint64_t groupId, QObject *parent = nullptr);

    virtual cusWebCtrl *getView() const { return view; }

public slots:
    QVariant get_child_room_info();
    void btn_close_click();

private:
    // Zone and group together name the sub-room, fixed for the object's life.
    const uint32_t m_zoneId;
    const uint64_t m_groupId;
};
