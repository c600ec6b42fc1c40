#include "dialogs/pws_logic.h"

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
