#pragma once

#include "support/PageHarness.h"

#include "framework/AppAccess.h"
#include "framework/wndManager.h"
#include "shell/login/loginWidget.h"
#include "zelui/UILineEdit.h"

#include <QString>
#include <QTest>

#include <memory>

namespace halvi::test {

// The login window as the registry opens it, with a harness on its page once the window has loaded the page itself
// (pictures and layout included) and the page's script answers; null when it did not come within the time.
inline loginWidget *openLoginPage(std::unique_ptr<PageHarness> *page, int timeoutMs)
{
    wndManager *windows = registry();
    if (!windows)
        return nullptr;
    windows->createLoginWnd();
    auto *login = qobject_cast<loginWidget *>(windows->getWnd(QStringLiteral("loginWidget")));
    if (!login)
        return nullptr;
    *page = std::make_unique<PageHarness>(login->webView());
    PageHarness *harness = page->get();
    if (!QTest::qWaitFor([harness] { return harness->finishedCount() > 0; }, timeoutMs)
        || !harness->waitFor(QStringLiteral("typeof on_login_res === 'function'")))
        return nullptr;
    return login;
}

// Types the account and the password into the window's edits as a user does and presses the page's button;
// whether the button was there to press.
inline bool signInOnPage(loginWidget *login, PageHarness &page, const QString &account, const QString &password)
{
    login->accountEdit()->setText(account);
    login->passwordEdit()->setText(password);
    return page.click(QStringLiteral("#btnLogin"));
}

} // namespace halvi::test
