/*
 * Opens the about window through the window registry and compares what its web page displays with
 * the translated strings and the expected version. A PageHarness wraps the window's web view,
 * waits until the page has its data, and then reads text, runs scripts or clicks. The registry is
 * shared by the tests, so the window is removed by its name after each one.
 */
#include "ShellTestMain.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"

#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "shell/small/aboutWidget.h"

#include <QPointer>
#include <QtTest>

using halvi::test::PageHarness;

namespace {

} // namespace

class tst_aboutWidget : public QObject
{
    Q_OBJECT

private slots:
    // Clicking OK leaves the window registered, so it has to be removed by name here; otherwise
    // the next test would start with this one's window still in the registry.
    void cleanup() { registry()->removeWnd(QStringLiteral("aboutWidget"), true); }

    void thePageShowsTheVersionInformation()
    {
        aboutWidget *window = registry()->showAboutWnd();
        QVERIFY(window);
        QCOMPARE(registry()->getWnd(QStringLiteral("aboutWidget")), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->capital(), GetString(QStringLiteral("ABOUT_TARVO")));
        // Equal minimum and maximum sizes are what make the window fixed at 382 by 271.
        QCOMPARE(window->minimumSize(), QSize(382, 271));
        QCOMPARE(window->maximumSize(), QSize(382, 271));

        PageHarness page(window->webView());
        QVERIFY(page.waitLoaded());
        // A loaded page need not have its data yet. The page's own variable turning non-null is
        // the sign that the texts can be read.
        QVERIFY(page.waitFor(QStringLiteral("versionInfo !== null")));
        QCOMPARE(page.text(QStringLiteral("#version")), QStringLiteral("2.1.2.0120"));
        QCOMPARE(page.text(QStringLiteral("#company")), GetString(QStringLiteral("SOFTWARE_OWNER")));
        QCOMPARE(page.text(QStringLiteral("#rights")), GetString(QStringLiteral("ALL_RIGHT_RESERVED")));
        QVERIFY(!GetString(QStringLiteral("SOFTWARE_OWNER")).isEmpty());
        const QString link = page.text(QStringLiteral("#link"));
        QVERIFY(link.startsWith(QStringLiteral("https://")));
        // getAttribute returns the address as written, while the href property would give the
        // browser's normalised form, which could differ from the visible text.
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('link').getAttribute('href')")).toString(), link);
        // The link asks for a new window, which the client hands to the desktop's browser.
        QCOMPARE(
            page.eval(QStringLiteral("document.getElementById('link').target")).toString(), QStringLiteral("_blank"));
    }

    void theVersionInformationIsTheSameEveryTime()
    {
        aboutWidget *window = registry()->showAboutWnd();
        PageHarness page(window->webView());
        QVERIFY(page.waitLoaded());
        QVERIFY(page.waitFor(QStringLiteral("versionInfo !== null")));
        const QString first = page.eval(QStringLiteral("JSON.stringify(aboutwnd.get_version_info())")).toString();
        const QString second = page.eval(QStringLiteral("JSON.stringify(aboutwnd.get_version_info())")).toString();
        QVERIFY(first.contains(QStringLiteral("\"version\":\"2.1.2.0120\"")));
        QCOMPARE(second, first);
    }

    void okClosesTheWindowAndItStaysRegistered()
    {
        aboutWidget *window = registry()->showAboutWnd();
        PageHarness page(window->webView());
        QVERIFY(page.waitLoaded());
        QVERIFY(page.waitFor(QStringLiteral("versionInfo !== null")));
        QVERIFY(page.click(QStringLiteral("#btnOk")));
        // The click travels from the page to the window, so the hiding is polled for rather than
        // expected at once.
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(registry()->getWnd(QStringLiteral("aboutWidget")), window);
    }

    void aSecondRequestReplacesTheWindow()
    {
        // The QPointer turns null when the first window is deleted. That may happen later, from
        // the event loop, hence the polling at the end of the test.
        QPointer<aboutWidget> first = registry()->showAboutWnd();
        aboutWidget *second = registry()->showAboutWnd();
        QVERIFY(second != first.data());
        QCOMPARE(registry()->getWnd(QStringLiteral("aboutWidget")), second);
        QVERIFY(second->isVisible());
        QTRY_VERIFY(first.isNull());
    }
};

HALVI_SHELL_TEST_MAIN(tst_aboutWidget)
#include "tst_aboutWidget.moc"
