#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "framework/basic_logic.h"

#include <QVariantMap>

#include <cstdint>

class cusWebCtrl;
struct DataHead;

// The page object "creategroup" of the create-sub-room dialog.
class creategroupLogic : public basic_logic
{
    Q_OBJECT

public:
    creategroupLogic(uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId, QObject *parent = nullptr);

    virtual cusWebCtrl *getView() const { return view; }

    // The engine's notices, for the answer to the group asked for: the own new group, or a refusal.
    void onServerMsg(uint code, DataHead *data);

public slots:
    // Creates the group the page describes (send_group_info()) and closes the dialog once the engine made it; an
    // empty name, a password switched on without one, or the engine's refusal keeps the dialog with a box.
    void btn_creategroup_click();

private:
    // Asks the engine for the group the page describes.
    void create(const QVariantMap &page);
    const uint32_t m_zoneId;
    const uint64_t m_firstGroupId;
    const uint64_t m_secondGroupId;
    EngineAnswerWait m_wait;
};
