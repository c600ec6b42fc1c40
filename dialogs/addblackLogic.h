#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "dialogs/PunishTarget.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariantMap>

// The page object "addblackwnd" of the black-list dialog: the account (or its address) is barred for a day, a
// week or for ever.
class addblackLogic : public basic_logic
{
    Q_OBJECT

public:
    addblackLogic(const PunishTarget &target, QObject *parent = nullptr);

    // The engine's notices, for the answers to the black-listing sent.
    void onServerMsg(uint code, DataHead *data);

public slots:
    void btn_ok_click();
    void btn_cancel_click();
    QString get_user_name();

private:
    // Acts on the fields the page gave.
    void punish(const QVariantMap &page);
    PunishTarget m_target;
    EngineAnswerWait m_wait;
};
