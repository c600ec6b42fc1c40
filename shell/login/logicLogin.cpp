#include "shell/login/logicLogin.h"

#include "app/AccountStore.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/ObjectHandleMap.h"
#include "framework/SettingsNotKept.h"
#include "framework/cusWebCtrl.h"
#include "shell/login/loginWidget.h"

#include <QMetaType>
#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

void wipe(std::string &secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The saved password of the account, as text; the store's copy is overwritten before it is dropped.
QString storedPassword(const QString &account)
{
    std::string stored = AccountStore::GetPassword(utf8(account));
    const QString password = QString::fromStdString(stored);
    wipe(stored);
    return password;
}

} // namespace

logicLogin::logicLogin(loginWidget *window, QObject *parent)
    : basic_logic(parent)
    , m_window(window)
{
    // The page calls get_errcode with a number; the bridge finds the parameter's type by this name.
    qRegisterMetaType<uint32_t>("uint32_t");
}

logicLogin::~logicLogin()
{
    wipePassword();
}

QString logicLogin::savedPasswordMark()
{
    return QStringLiteral("\uE000\uE001\uE002\uE003\uE004\uE005\uE006\uE007");
}

void logicLogin::setSsoAccount(const QString &account)
{
    wipePassword();
    m_account = account;
    m_sso = true;
}

void logicLogin::wipePassword()
{
    m_password.fill(QChar(0));
    m_password.clear();
}

void logicLogin::saveSignedInAccount(bool savePassword)
{
    if (m_account.isEmpty())
        return;
    AccountStore::Kept kept;
    if (m_sso) {
        // A single-sign-on login carries no password: the one the user saved for the account stays as stored.
        kept = AccountStore::KeepAccount(utf8(m_account));
    } else {
        kept = savePassword ? saveAccountPwd() : saveAccount();
    }
    // A list that was not written keeps what it held: a password the user asked to forget would still be filled
    // in at the next start, a new one would be missing. The sign-in goes on; the user is told once the main window
    // is there (tellAccountNotKept), since this window goes soon after.
    m_accountKept = kept;
}

void logicLogin::tellAccountNotKept(QWidget *over)
{
    const AccountStore::Kept kept = std::exchange(m_accountKept, AccountStore::Kept());
    // The box names what was left out, for which account, and the folder at fault: the engine's settings were
    // saved either way, and an account kept without its password is not a sign-in that was lost.
    QStringList what;
    QStringList told;
    // The account and the folder go in in one pass, so an account name never brings placeholders of its own.
    const auto tell = [&](const QString &lost, const QString &key, const QString &folder) {
        what.append(lost.arg(m_account));
        told.append(GetString(key).arg(m_account, folder));
    };
    using Lost = AccountStore::Kept::Lost;
    if (kept.lost == Lost::List)
        tell(QStringLiteral("the remembered account %1"), QStringLiteral("ACCOUNT_LIST_NOT_SAVED"), kept.folder);
    else if (kept.lost == Lost::Password)
        tell(QStringLiteral("the password of the remembered account %1"), QStringLiteral("ACCOUNT_PASSWORD_NOT_SAVED"),
            kept.folder);
    else if (kept.passwordUnread)
        tell(QStringLiteral("the saved password of %1, which could not be read"),
            QStringLiteral("ACCOUNT_PASSWORD_NOT_READ"), kept.folder);
    if (!kept.setAside.isEmpty()) {
        what.append(QStringLiteral("the saved accounts, whose list could not be read"));
        const QString key = kept.setAsideOtherForm ? QStringLiteral("ACCOUNT_LIST_SET_ASIDE_OTHER_FORM")
                                                   : QStringLiteral("ACCOUNT_LIST_SET_ASIDE");
        told.append(GetString(key).arg(kept.setAside));
    }
    if (!what.isEmpty())
        SettingsNotKept::report(over, what.join(QStringLiteral("; ")), told.join(QLatin1Char(' ')));
}

AccountStore::Kept logicLogin::saveAccountPwd()
{
    std::string password = utf8(m_password);
    AccountStore::Kept kept = AccountStore::AddAccountPwd(utf8(m_account), password);
    wipe(password);
    return kept;
}

AccountStore::Kept logicLogin::saveAccount()
{
    return AccountStore::AddAccount(utf8(m_account));
}

QVariant logicLogin::get_current_user()
{
    QStringList accounts;
    for (const std::string &account : AccountStore::GetAccounts())
        accounts.append(QString::fromStdString(account));
    return QVariant(accounts);
}

QVariant logicLogin::is_save_pwd(QString)
{
    ZelAudioClientApp *client = clientApp();
    return QVariant(client ? client->getSavePassword() : false);
}

QVariant logicLogin::get_pwd(QString user)
{
    return QVariant(AccountStore::HasPassword(utf8(user)) ? savedPasswordMark() : QString());
}

QVariant logicLogin::start_login(QString account, QString pwd)
{
    CLogManager::Log_Main_Append(0, u"click login btn.");
    if (!m_window || m_window->loginState() != loginWidget::LoginState::Idle) {
        // The running login keeps its timer and its password; this start is refused.
        CLogManager::Log_Main_Append(0, u"a login runs already.");
        return QVariant(false);
    }
    m_account = account;
    m_sso = false;
    wipePassword();
    m_password = pwd == savedPasswordMark() ? storedPassword(account) : pwd;

    m_window->beginLogin();
    AudioApplication *app = AudioApplication::instance();
    const bool started = app && app->getAppLogic()->login(m_account, m_password);
    if (!started) {
        CLogManager::Log_Main_Append(0, u"auth init failed!");
        m_window->endLogin();
        wipePassword();
        return QVariant(false);
    }
    CLogManager::Log_Main_Append(0, u"logining!");
    return QVariant(true);
}

QVariant logicLogin::stop_login()
{
    if (m_window && m_window->loginRunning()) {
        m_window->endLogin();
        wipePassword();
    }
    ZelAudioClientApp *client = clientApp();
    return QVariant(client ? client->stopLogin() : false);
}

QVariant logicLogin::get_errcode(uint32_t)
{
    CLogManager::Log_Main_Append(0, u"get_errcode is UNKNOWN_ERROR.");
    return QVariant(GetString(QStringLiteral("UNKNOWN_ERROR")));
}

QVariant logicLogin::is_autologin()
{
    if (CPlatformConfig::instance().GetStartParam()->restartswitchuser)
        return QVariant(false);
    ZelAudioClientApp *client = clientApp();
    return QVariant(client ? client->getAutoLogin() : false);
}

qulonglong logicLogin::get_mainwnd()
{
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    return handles ? handles->handleOf(m_window) : 0;
}

void logicLogin::set_webctrl_focus()
{
    if (view)
        view->setFocus(Qt::OtherFocusReason);
}
