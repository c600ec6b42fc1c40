#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "dialogs/PunishTarget.h"
#include "framework/basic_logic.h"

#include <QVariant>
#include <QVariantMap>

// The page object "kickuserwnd" of the kick-out dialog: the user goes out of the group (cause 0) or the zone
// (cause 1) for the page's minutes.
class kickuserLogic : public basic_logic
{
    Q_OBJECT

public:
    kickuserLogic(const PunishTarget &target, QObject *parent = nullptr);

    // The engine's notices, for the answer to the kick sent.
    void onServerMsg(uint code, DataHead *data);

public slots:
    void btn_ok_click();
    void btn_cancel_click();
    QVariant get_user_info();

private:
    // Acts on the fields the page gave.
    void punish(const QVariantMap &page);
    PunishTarget m_target;
    EngineAnswerWait m_wait;
};
