#include "shell/hallWidget.h"

#include "engine/include/NoticeCodes.h"
#include "shell/pop_Mgr.h"

hallWidget::hallWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hall.view"));
}

void hallWidget::onServerMsg(uint code, DataHead *data)
{
    if (code == C_SYS_POP_NOTIFY)
        onmsg_sys_pop(data);
}

void hallWidget::onmsg_sys_pop(DataHead *data)
{
    // The manager reads the notice through the bounded reader and drops one shorter than its layout.
    pop_Mgr::instance()->AddSysPopNotice(data);
}
