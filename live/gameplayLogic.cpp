#include "live/gameplayLogic.h"

gameplayLogic::gameplayLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameplayLogic::refresh_group_name(const QString &name)
{
    Q_UNUSED(name)
}

void gameplayLogic::refresh_group_num(int count)
{
    Q_UNUSED(count)
}
