#pragma once

#include "framework/SelfWnd.h"
#include "shell/login/logicLogin.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QCloseEvent;
class QEvent;
class QTimerEvent;
class UILineEdit;
class cusWebCtrl;

// The login window "loginWidget": the page "login" with two native edits laid over it (account and password),
// and both roads to a signed-in user. The manual road starts from the page (logicLogin::start_login); the
// single-sign-on road starts by itself, with the window hidden, when the launcher handed the client a
// sign-on file. Both end in the engine's login notices; after the channel list the window hides and hands
// over to the main window. Closing the window quits the application.
class loginWidget : public SelfWnd
{
    Q_OBJECT

public:
    // Where a login stands. Only one login runs at a time; notices that belong to no running login (late
    // answers after a time-out or a stop) are ignored.
    enum class LoginState {
        Idle, // no login runs
        SigningIn, // a login runs and its time-out timer with it, except while the engine reads its world
        SignedIn, // the gate login succeeded; the channel list is awaited
        HandedOver // the main window took over
    };

    explicit loginWidget(QWidget *parent = nullptr);
    ~loginWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    LoginState loginState() const { return m_state; }
    bool loginRunning() const { return m_state == LoginState::SigningIn; }
    // Starts the time-out (30 s of the shell's clock) and marks the login running; false when one runs already.
    bool beginLogin();
    // Stops the time-out and marks no login running.
    void endLogin();
    // The time-out timer's id, 0 when none runs (no login, or one that waits for the engine's world).
    int timeoutTimerId() const { return m_timerId; }
    // Whether a failed sign-on asked the page to empty the edits when they are focused.
    bool errorInformation() const { return m_errorInfo; }

    cusWebCtrl *webView() const { return m_view; }
    UILineEdit *accountEdit() const { return m_pEditAccount; }
    UILineEdit *passwordEdit() const { return m_pEditPassword; }
    logicLogin *pageObject() { return &m_logic; }

public slots:
    // The page's objects are in place: choose the road.
    void on_webcompleted();
    // A changed account makes the password in the edit meaningless.
    void account_contentChanged(QString text);
    QVariant call_js(QString script);
    void richedit_ptrnotify(QString key, QWidget *pedit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape would only hide the dialog and leave the application running without a window; it does nothing.
    void reject() override;

private:
    void setupUi();
    // The page's answer to a yes-or-no question now, or the fallback while the page cannot answer (still
    // loading, or calls before this one still waiting).
    bool askPage(const QString &script, bool fallback);
    void report(const QString &key);
    void stopRunningLogin();
    void showIfFromPlatform();
    void loginFailed(const QString &key);
    // The automatic sign-in did not happen: the window and the whole reason in a box over it.
    void signOnFailed(const QString &key);
    // The answer to the single sign-on (signOn) or to the login of the account typed in.
    void onLoginAnswer(bool signOn, int32_t result);
    void tellPlatformTooOld();
    void startSsoLogin();
    void gateLoginDone();
    void handOver();
    void loginTimedOut();
    void startTimeout();
    void stopTimeout();
    // The engine's answer waits for its world: the time-out waits too, and starts again once the engine answers.
    void waitForWorld();
    void engineAnswered();

    cusWebCtrl *m_view = nullptr;
    logicLogin m_logic;
    UILineEdit *m_pEditAccount = nullptr;
    UILineEdit *m_pEditPassword = nullptr;
    int m_timerId = 0;
    bool m_waitingForWorld = false;
    bool m_errorInfo = false;
    bool m_ssoTried = false;
    LoginState m_state = LoginState::Idle;
};
