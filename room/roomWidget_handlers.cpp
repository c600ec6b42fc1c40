// Notice handlers that the room's user tree, group entry, chat arrival, identity and live-video code fill; until
// then each takes its notice and does nothing with it.
#include "room/roomWidget.h"

void roomWidget::onmsg_change_group_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_require_speak_res(DataHead *data)
{
    // Q_UNUSED only casts the pointer to void, which keeps the compiler quiet about the unused
    // parameter. The notice is neither read nor freed, so a null or short one passes through like
    // a full one.
    Q_UNUSED(data)
}

void roomWidget::onmsg_chipin_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_unchipin_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_create_child_room_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_del_group_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_del_group_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_set_default_group_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_group_modify_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_user_info_list_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_user_info_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_user_enter_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_user_leave_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_change_group_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_voice_on_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_voice_off_notify(DataHead *data)
{
    Q_UNUSED(data)
}

// The pending divert mark and text, which each zone entry answer clears, stay as they are here.
void roomWidget::onmsg_divert_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_default_msg(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_kickout_notify(DataHead *data)
{
    Q_UNUSED(data)
}

// This handler gets no notice pointer, so unlike its neighbours it has no parameter to mark as
// unused.
void roomWidget::onmsg_group_list_notify()
{ }

// The result does not depend on either argument: identity 5 with gender 1 gives 0, just as 0 with
// 0 does, so a caller cannot tell identities apart by it.
int roomWidget::MapIdFromIdenty(uint32_t identity, uint32_t gender) const
{
    Q_UNUSED(identity)
    Q_UNUSED(gender)
    return 0;
}
