#include "dialogs/pws_logic.h"

#include "dialogs/DialogSupport.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"

#include <QWidget>

pws_logic::pws_logic(QObject *parent)
    : basic_logic(parent)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

void pws_logic::onClose()
{ }

void pws_logic::btn_ok_click(QString passContent)
{
    if (!m_wait.begin())
        return;
    submitPassword(passContent);
    // The verdict comes through passwordResult; a request not taken or never answered is told here. A verdict
    // after the time-out is shown as one in time is, and the time-out's box, no longer true, goes.
    m_wait.end(
        [this](int32_t result) {
            if (result == 0)
                return;
            showLoading(false);
            dialogs::showFailureBox(view ? view->window() : nullptr, gateResultText(result));
        },
        [this](int32_t) { dialogs::closeBoxesOver(view ? view->window() : nullptr); });
}

void pws_logic::submitted(bool taken)
{
    m_wait.sent(taken);
    if (taken)
        showLoading(true);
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
    m_wait.answer(0);
    showLoading(false);
    if (wrong)
        dialogs::evalPage(*this, QStringLiteral("on_show_password_error()"));
    else
        emit close_widget_signal();
}
