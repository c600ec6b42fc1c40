#pragma once

#include "app/AccountStore.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class QWidget;
class loginWidget;

// The page object of the login page, "login": the remembered accounts, the stored options and the manual
// login. A saved password never reaches the page: get_pwd answers a mark in its place, and start_login swaps
// the mark for the saved password of the account it is given. The password of a login is kept only while the
// login runs, until the gate login has been handled or the login failed, timed out or was stopped.
class logicLogin : public basic_logic
{
    Q_OBJECT

public:
    explicit logicLogin(loginWidget *window, QObject *parent = nullptr);
    ~logicLogin() override;

    // What get_pwd answers for an account with a saved password; characters of the private-use area, which
    // nobody types.
    static QString savedPasswordMark();

    // The account of the login that runs or ran last (the user name of a single-sign-on login).
    QString account() const { return m_account; }
    // A single-sign-on login starts for the user name; it has no password of its own.
    void setSsoAccount(const QString &account);
    // Whether the last login went by single sign-on.
    bool isSsoLogin() const { return m_sso; }

    // Remembers the account after a gate login; nothing for an empty account. With savePassword the
    // password of the login is stored with it, otherwise a stored one is forgotten. A single-sign-on login
    // has no password, so it keeps whatever the account has stored. When the list cannot be written, or the
    // password could not be kept with it, tellAccountNotKept tells the user.
    void saveSignedInAccount(bool savePassword);
    // Tells the user over the window, once, that the last saveSignedInAccount did not keep the account or its
    // password; nothing when it did.
    void tellAccountNotKept(QWidget *over);
    // The account with the login's password; what was left out, as AccountStore::Save.
    AccountStore::Kept saveAccountPwd();
    // The account alone, a password stored for it forgotten; what was left out, as AccountStore::Save.
    AccountStore::Kept saveAccount();

    // Overwrites and forgets the login's password.
    void wipePassword();

public slots:
    // The remembered account names, oldest first.
    QVariant get_current_user();
    // The stored save-password option; the argument is not used.
    QVariant is_save_pwd(QString user);
    // savedPasswordMark() when a password is saved for the account, else an empty text.
    QVariant get_pwd(QString user);
    // Starts the manual login; false when it did not start (another login runs, or the engine refused).
    QVariant start_login(QString account, QString pwd);
    // Cancels the running login; the engine's answer.
    QVariant stop_login();
    QVariant get_errcode(uint32_t errid);
    // False after a restart for a change of user, else the stored automatic-login option.
    QVariant is_autologin();
    // The handle of the login window, the host of the page's input boxes.
    qulonglong get_mainwnd();
    void set_webctrl_focus();

private:
    loginWidget *m_window = nullptr;
    QString m_password;
    QString m_account;
    bool m_sso = false;
    // What the last saveSignedInAccount left out, until the user is told.
    AccountStore::Kept m_accountKept;
};
