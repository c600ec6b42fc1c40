#pragma once

#include "framework/basic_logic.h"

#include <QVariantMap>

#include <cstdint>

class cusWebCtrl;

// The page object "creategroup" of the create-sub-room dialog.
class creategroupLogic : public basic_logic
{
    Q_OBJECT

public:
    creategroupLogic(uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId, QObject *parent = nullptr);

    virtual cusWebCtrl *getView() const { return view; }

public slots:
    // Creates the group the page describes (send_group_info()) and closes the dialog; an empty name, or a password
    // switched on without one, is refused with a box and the dialog stays.
    void btn_creategroup_click();

private:
    // Asks the engine for the group the page describes.
    void create(const QVariantMap &page);
    const uint32_t m_zoneId;
    const uint64_t m_firstGroupId;
    const uint64_t m_secondGroupId;
};
