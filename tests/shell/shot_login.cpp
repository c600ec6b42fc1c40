// Shows the login window on a real X server and saves what the screen shows of it: as it opens with a
// remembered account, and after a failed login.
#include "ShellTestMain.h"
#include "support/PageHarness.h"
#include "support/WindowShot.h"

#include "app/AccountStore.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/sim/SimControl.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "shell/login/loginWidget.h"
#include "zelui/UILineEdit.h"

#include <QTemporaryDir>

using halvi::test::PageHarness;

// The single test takes one window through its states in a fixed order, so each picture builds on
// the steps before it. Bringing up the application belongs to initTestCase; when a check there
// fails, Qt Test does not run loginWindow at all.
class shot_login : public QObject
{
    Q_OBJECT

private:
    // The login window at its one size.
    void shoot(loginWidget *window, const QString &file) { halvi::test::shootWindow(window, file, QSize(402, 241)); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_appDir.isValid());
        // Given before CLogManager::Init, so that the folder is already known when the log manager
        // starts.
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(AudioApplication::instance()->getAppLogic()->loadDll());
        QVERIFY(AudioApplication::instance()->initAppDll());
        ISimControl *control = loadSimControl();
        QVERIFY(control);
        // The simulated engine is to answer without an added wait.
        control->setAnswerDelay(0);
    }

    void cleanupTestCase()
    {
        // The windows go first, while the application they were built on is still initialised.
        AudioApplication::instance()->getWndManager()->removeAllWnd();
        AudioApplication::instance()->uninitApp();
    }

    void loginWindow()
    {
        // The order matters below: guest is added first and so ends up last in the newest-first
        // list, and it has no password, which is why choosing it must leave the password edit
        // empty.
        AccountStore::AddAccount("guest");
        AccountStore::AddAccountPwd("demo", "demo123");
        AudioApplication::instance()->getClientApp()->setSavePassword(true);
        wndManager *registry = AudioApplication::instance()->getWndManager();
        registry->createMainWnd();
        registry->createLoginWnd();
        // The cast gives null both for a window that is not registered and for one of another
        // class; the next check catches either.
        auto *window = qobject_cast<loginWidget *>(registry->getWnd(QStringLiteral("loginWidget")));
        QVERIFY(window);
        PageHarness page(window->webView());
        // The window loads its page itself: wait for that load to end.
        QTRY_VERIFY_WITH_TIMEOUT(page.finishedCount() > 0, 10000);
        QTRY_VERIFY(window->isVisible());
        window->move(40, 40);
        shoot(window, QStringLiteral("login.png"));

        // The failed login is played by calling the page's own script function with the error
        // text; no login is sent.
        page.eval(QStringLiteral("on_login_res(\"%1\")").arg(GetString(QStringLiteral("LOGIN_ERROR"))));
        shoot(window, QStringLiteral("login-error.png"));

        // The remembered accounts, newest first, over the password edit.
        QVERIFY(page.click(QStringLiteral("#accountMenuBtn")));
        QVERIFY(page.waitFor(QStringLiteral("document.getElementById('accountList').className === 'open'")));
        QVERIFY(!window->passwordEdit()->isVisible());
        shoot(window, QStringLiteral("login-accounts.png"));
        // The last entry is the oldest account, guest. Choosing it has to bring back the password
        // edit that the open list had hidden.
        QVERIFY(page.click(QStringLiteral("#accountList div:last-child")));
        QCOMPARE(window->accountEdit()->text(), QStringLiteral("guest"));
        QVERIFY(window->passwordEdit()->isVisible());
        QCOMPARE(window->passwordEdit()->text(), QString());

        page.eval(QStringLiteral("on_show_loading(\"1\")"));
        shoot(window, QStringLiteral("login-loading.png"));
    }

private:
    // Lives as long as the test object, so the folder outlasts cleanupTestCase and is deleted
    // after it.
    QTemporaryDir m_appDir;
};

HALVI_SHELL_TEST_MAIN(shot_login)
#include "shot_login.moc"
