#include "dialogs/pws_logic.h"

#include "dialogs/DialogSupport.h"

pws_logic::pws_logic(QObject *parent)
    : basic_logic(parent)
{ }

void pws_logic::onClose()
{ }

void pws_logic::btn_ok_click(QString passContent)
{
    submitPassword(passContent);
}

void pws_logic::btn_close_click()
{
    onClose();
    emit close_widget_signal();
}

QVariant pws_logic::get_group_info()
{
    return groupInfo();
}

void pws_logic::showLoading(bool on)
{
    dialogs::evalPage(
        *this, dialogs::scriptCall(QStringLiteral("on_show_loading"), on ? QStringLiteral("1") : QStringLiteral("0")));
}

void pws_logic::showVerdict(bool wrong)
{
    showLoading(false);
    if (wrong)
        dialogs::evalPage(*this, QStringLiteral("on_show_password_error()"));
    else
        emit close_widget_signal();
}
