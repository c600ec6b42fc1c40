// Services of the room view that the menus call and the room's tree, services and private chat fill.
#include "room/roomWidget.h"

#include "engine/include/ZelAudioClientApp.h"

void roomWidget::talkWith(uint64_t uid)
{
    Q_UNUSED(uid)
}

void roomWidget::enterGroup(uint64_t groupId, bool askPassword)
{
    Q_UNUSED(askPassword)
    if (ZelAudioClientApp *engine = clientApp())
        engine->enterGroup(groupId, nullptr, 0);
}

void roomWidget::setMicPanelLayout(int mode)
{
    Q_UNUSED(mode)
}

void roomWidget::locateUser(uint64_t uid)
{
    Q_UNUSED(uid)
}
