// Notice handlers that the room's user tree, group entry, chat arrival, identity and live-video code fill; until
// then each takes its notice and does nothing with it.
#include "room/roomWidget.h"

void roomWidget::onmsg_create_group_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_alter_identity_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_identity_changed_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_chat_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_user_right_notify(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_divert_res(DataHead *data)
{
    Q_UNUSED(data)
}

void roomWidget::onmsg_boardcast_notify(DataHead *data)
{
    Q_UNUSED(data)
}
