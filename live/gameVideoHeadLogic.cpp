#include "live/gameVideoHeadLogic.h"

gameVideoHeadLogic::gameVideoHeadLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameVideoHeadLogic::reset_network_delay()
{ }

void gameVideoHeadLogic::loadFinished(bool ok)
{
    Q_UNUSED(ok)
}
