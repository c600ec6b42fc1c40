#include "live/gameVideoHeadLogic.h"

#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

gameVideoHeadLogic::gameVideoHeadLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameVideoHeadLogic::reset_network_delay()
{ }

void gameVideoHeadLogic::loadFinished(bool ok)
{
    Q_UNUSED(ok)
}

void gameVideoHeadLogic::refresh_group_name(const QString &name)
{
    m_groupName = name;
    if (view)
        view->EnvalueJs(QStringLiteral("refresh_group_name(\"%1\")").arg(jsString(name)));
}

void gameVideoHeadLogic::setViews(QWidget *titleView, QWidget *roomView)
{
    view = qobject_cast<cusWebCtrl *>(titleView);
    m_roomView = roomView;
}
