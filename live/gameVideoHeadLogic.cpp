#include "live/gameVideoHeadLogic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

gameVideoHeadLogic::gameVideoHeadLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameVideoHeadLogic::reset_network_delay()
{
    if (view)
        view->EnvalueJs(QStringLiteral("refresh_network_delay(0)"));
}

void gameVideoHeadLogic::refresh_network_delay()
{
    ZelAudioClientApp *client = clientApp();
    const uint32_t delay = client ? client->getNetworkDelay() : 0;
    if (view)
        view->EnvalueJs(QStringLiteral("refresh_network_delay(%1)").arg(delay));
}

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
