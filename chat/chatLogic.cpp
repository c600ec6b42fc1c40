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

void chatLogic::call_click_sendmsg()
{
    if (view)
        view->EnvalueJs(QStringLiteral("on_enter_send_msg()"));
}

void chatLogic::insert_content_richedit(const QString &html)
{
    if (view)
        view->EnvalueJs(QStringLiteral("window.insert_content_richedit('%1')")
                            .arg(jsString(QString::fromLatin1(html.toUtf8().toBase64()))));
}

void chatLogic::send_default_msg(const QString &text)
{
    // The chat page sends it through its own send rules, as if the user had typed it.
    if (view)
        view->EnvalueJs(QStringLiteral("send_default_msg(\"%1\")").arg(jsString(text)));
}

void chatLogic::load_finish(bool ok)
{
    Q_UNUSED(ok)
}
