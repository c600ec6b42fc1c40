#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

// The page object of the password dialog ("inputpass"): the page's buttons and what the dialog asks of the
// implementation that knows what the password opens.
class pws_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit pws_logic(QObject *parent = nullptr);

    // Hands the password to the engine.
    virtual void submitPassword(const QString &password) = 0;
    // The map the page shows ("groupname").
    virtual QVariant groupInfo() = 0;
    // The dialog's caption.
    virtual QString captionText() = 0;
    // The engine's verdict: a wrong password shows the page's error, a right one closes the dialog. extra is
    // not read.
    virtual void passwordResult(bool wrong, int extra) = 0;
    // The dialog is closing.
    virtual void onClose();

signals:
    void close_widget_signal();

protected:
    // The page's "checking" state while the password is checked.
    void showLoading(bool on);
    // The password went to be checked (taken) or the request was not taken: the page shows it checking, or a box
    // says it failed and the dialog stays as it is.
    void submitted(bool taken);
    // The verdict as the page shows it: the error for a wrong password, the dialog closed for a right one.
    void showVerdict(bool wrong);

public slots:
    void btn_ok_click(QString passContent);
    void btn_close_click();
    QVariant get_group_info();

private:
    // The check's answer is awaited once: a second press sends nothing, and an answer that never comes ends the
    // checking state with a box.
    EngineAnswerWait m_wait;
};
