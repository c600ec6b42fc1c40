#include "chat/chatLogic.h"

#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

chatLogic::chatLogic(QObject *parent)
    : basic_logic(parent)
{ }

void chatLogic::on_recv_msg(uint type, const QString &content)
{
    if (!view)
        return;
    view->EnvalueJs(
        QStringLiteral("on_recv_msg(\"%1\", \"%2\")").arg(jsString(QString::number(type)), jsString(content)));
}

void chatLogic::load_font_info()
{ }

void chatLogic::on_page_close(int flag)
{
    Q_UNUSED(flag)
}

void chatLogic::on_boardmsg_display()
{ }

void chatLogic::on_reset_font_info()
{ }

void chatLogic::load_finish(bool ok)
{
    Q_UNUSED(ok)
}
