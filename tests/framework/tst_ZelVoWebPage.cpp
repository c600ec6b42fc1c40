#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "support/WebresFixture.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/GetString.h"
#include "framework/SelfWnd.h"
#include "framework/ZelVoWebPage.h"
#include "framework/cusWebCtrl.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

using halvi::test::PageHarness;
using halvi::test::WebresFixture;

namespace {

// %1 takes the address of the first link. Its target='_blank' asks for a new window, while the
// second link has no target and so navigates the view itself.
const QString kLinksPage
    = QStringLiteral("<html><body style='margin:0'>"
                     "<a id='link' target='_blank' href='%1' style='display:block;width:200px;height:20px'>link</a>"
                     "<a id='inside' href='second.html' style='display:block;width:200px;height:20px'>inside</a>"
                     "</body></html>");

// Stands in for the main window: runs the pending action URL as the real one does, by reading it from the
// start-up parameters, and keeps what it ran.
class ActionMainWindow : public halvi::test::FakeMainWnd
{
    Q_OBJECT

public:
    QStringList ran;

    // Clears the pending flag after reading, so an action URL is recorded once however often this
    // is called, and a call with nothing pending adds no entry.
    int execWebProtocal() override
    {
        StartParam *param = CPlatformConfig::instance().GetStartParam();
        if (param->webProtocalPending)
            ran.append(QString::fromUtf16(param->webProtocal));
        param->webProtocalPending = 0;
        return 1;
    }
};

using halvi::test::openBoxes;

using halvi::test::mainLog;

} // namespace

class tst_ZelVoWebPage : public QObject
{
    Q_OBJECT

public slots:
    // The desktop's browser, as far as the tests see it.
    void openInBrowser(const QUrl &url) { m_browser.append(url); }

private:
    WebresFixture m_pages;
    QTemporaryDir m_appDir;
    QList<QUrl> m_browser;
    // Valid only between init() and cleanup(); each test gets a new one with an empty list of
    // runs.
    ActionMainWindow *m_main = nullptr;

    // A page whose one new-window link leads to the address, loaded in a harness of its own.
    bool loadLinkPage(PageHarness &page, const QString &href)
    {
        QString escaped = href;
        // The ampersand has to be escaped first: "a&b'c" becomes "a&amp;b&#39;c". The other way
        // round, the ampersand of "&#39;" would be escaped again and the link would be wrong. The
        // quote matters because the href attribute stands in single quotes.
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('\''), QLatin1String("&#39;"));
        const QUrl url = m_pages.writePage(QStringLiteral("links.html"), kLinksPage.arg(escaped));
        // Each call writes the same file, so the URL doesn't change between calls. The load is
        // forced because the view skips a URL it already shows, and a second call on one harness
        // would keep the old link.
        return page.loadUrl(url, true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(m_pages.writePage(QStringLiteral("second.html"), QStringLiteral("<p>second</p>")).isValid());
        // Qt calls the handler by its name, which is why openInBrowser is a slot. File and ftp are
        // caught too, so that a link opened by mistake shows up in m_browser instead of starting a
        // program on the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("ftp"), this, "openInBrowser");
    }

    void cleanupTestCase()
    {
        // The handlers point at this object, so they have to be removed before it is destroyed.
        for (const char *scheme : { "http", "https", "file", "ftp" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        CLogManager::WaitForCleanUp();
    }

    void init()
    {
        m_browser.clear();
        m_main = new ActionMainWindow;
        registry()->registerWnd(QStringLiteral("MainWidget"), m_main);
    }

    void cleanup()
    {
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
        m_main = nullptr;
        // This runs even after a check has failed halfway, so a notice left open is not counted by
        // the next test.
        for (tipsWidget *box : openBoxes())
            delete box;
    }

    void actionUrlFromLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("action");
        QTest::newRow("enter zone") << "http://zelaudio//action=EnterZone&zid=7&gid=3"
                                    << "url=zelaudio://action=EnterZone&zid=7&gid=3";
        QTest::newRow("shortest") << "http://zelaudio//action=E"
                                  << "url=zelaudio://action=E";
        QTest::newRow("24 characters") << "http://zelaudio//action="
                                       << "";
        QTest::newRow("scheme in capitals") << "HTTP://zelaudio//action=EnterZone"
                                            << "";
        QTest::newRow("secure scheme") << "https://zelaudio//action=EnterZone"
                                       << "";
        QTest::newRow("other host") << "http://zelaudio.example//action=EnterZone"
                                    << "";
        QTest::newRow("web site") << "https://www.halvi.example/rooms/7"
                                  << "";
    }

    void actionUrlFromLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, action);
        QCOMPARE(ZelVoWebPage::actionUrlFromLink(link), action);
    }

    void actionUrlFromLink_longLinkIsCut()
    {
        // The link has 39 + 2000 = 2039 characters and would give 2037 after the rewrite, so the
        // limit of 1023 takes effect. The cut is made at the end: the 37 characters up to "name="
        // stay, followed by 986 of the 2000 x's.
        const QString link
            = QStringLiteral("http://zelaudio//action=EnterZone&name=") + QString(2000, QLatin1Char('x'));
        const QString action = ZelVoWebPage::actionUrlFromLink(link);
        QCOMPARE(action.size(), 1023);
        QVERIFY(action.startsWith(QLatin1String("url=zelaudio://action=EnterZone&name=xxx")));
    }

    void actionLink_becomesOnePendingActionUrl()
    {
        PageHarness page;
        QVERIFY(loadLinkPage(page, QStringLiteral("http://zelaudio//action=EnterZone&zid=7&gid=3")));
        // Taken before the click, to show afterwards that the action link left the view on its
        // page.
        const QUrl shown = page.view()->url();
        QVERIFY(page.click(QStringLiteral("#link")));
        QTRY_COMPARE(m_main->ran.size(), 1);
        QCOMPARE(m_main->ran.first(), QStringLiteral("url=zelaudio://action=EnterZone&zid=7&gid=3"));
        QCOMPARE(page.view()->url(), shown);
        QVERIFY(m_browser.isEmpty());
        // QTRY_COMPARE stops as soon as the count is 1. Another round of events gives a second run
        // of the same link the chance to show itself.
        QCoreApplication::processEvents();
        QCOMPARE(m_main->ran.size(), 1);
        QVERIFY(mainLog().contains(QStringLiteral("link:http://zelaudio//action=EnterZone&zid=7&gid=3.")));
    }

    void twoActionLinks_runInOrder()
    {
        PageHarness page;
        QVERIFY(loadLinkPage(page, QStringLiteral("http://zelaudio//action=subscribe&aid=1")));
        QVERIFY(page.click(QStringLiteral("#link")));
        // The test doesn't wait for the first action before loading the next page. Both pass
        // through the same start-up parameter, so this would show the second one overwriting the
        // first or running ahead of it.
        QVERIFY(loadLinkPage(page, QStringLiteral("http://zelaudio//action=unsubscribe&aid=1")));
        QVERIFY(page.click(QStringLiteral("#link")));
        QTRY_COMPARE(m_main->ran.size(), 2);
        QCOMPARE(m_main->ran,
            (QStringList { QStringLiteral("url=zelaudio://action=subscribe&aid=1"),
                QStringLiteral("url=zelaudio://action=unsubscribe&aid=1") }));
    }

    void otherLinks_goToTheBrowserOrNowhere_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("browser");
        QTest::newRow("web site") << "https://www.halvi.example/news" << true;
        QTest::newRow("plain web site") << "http://www.halvi.example/" << true;
        // With nothing after "action=" this is not an action, so it is treated like any other http
        // address and goes to the browser.
        QTest::newRow("action-like, 24 characters") << "http://zelaudio//action=" << true;
        QTest::newRow("local file") << "file:///etc/hosts" << false;
        QTest::newRow("file transfer") << "ftp://files.halvi.example/x" << false;
    }

    void otherLinks_goToTheBrowserOrNowhere()
    {
        QFETCH(QString, href);
        QFETCH(bool, browser);
        PageHarness page;
        QVERIFY(loadLinkPage(page, href));
        const QUrl shown = page.view()->url();
        QVERIFY(page.click(QStringLiteral("#link")));
        if (browser) {
            QTRY_COMPARE(m_browser.size(), 1);
            QCOMPARE(m_browser.first(), QUrl(href));
        } else {
            // There is no event to wait for when nothing should happen, so the pending events are
            // run once before the list is checked.
            QCoreApplication::processEvents();
            QVERIFY(m_browser.isEmpty());
        }
        QCOMPARE(page.view()->url(), shown);
        QVERIFY(m_main->ran.isEmpty());
    }

    // Without a browser on the desktop the user is told, and neither the link's log line nor the desktop's own
    // warning holds the sign-in ticket of the address.
    void webLinkWithoutBrowser_tellsTheUserAndLogsNoTicket()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Passing null brings back Qt's default handler and returns the one the test framework had
        // installed, which is kept to be put back below. Qt's own warnings are then routed to the
        // log, so that the search for the ticket covers them too.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        CLogManager::RouteQtMessages();
        PageHarness page;
        // The results are collected in flags because a failing QVERIFY returns at once, which
        // would skip the two lines that restore the message handler and the https handler for the
        // following tests.
        const bool loaded
            = loadLinkPage(page, QStringLiteral("https://www.halvi.example/plat/autologin?ticket=4711&to=x"));
        const bool clicked = loaded && page.click(QStringLiteral("#link"));
        const bool told = clicked && halvi::test::waitForBox();
        qInstallMessageHandler(testHandler);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
        QVERIFY(told);
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_NO_WEB_BROWSER")) });
        const QString log = mainLog();
        // The logged address ends where the query would begin: "?ticket=4711&to=x" is missing and
        // the closing full stop follows "autologin" directly.
        QVERIFY(log.contains(QStringLiteral("link:https://www.halvi.example/plat/autologin.")));
        QVERIFY(log.contains(QStringLiteral("https://www.halvi.example/plat/autologin")));
        QVERIFY2(!log.contains(QStringLiteral("4711")), qPrintable(log.right(2000)));
        QVERIFY(m_browser.isEmpty());
    }

    void linkInsideThePage_navigatesTheView()
    {
        PageHarness page;
        QVERIFY(loadLinkPage(page, QStringLiteral("https://www.halvi.example/")));
        // The first load has already been counted, so the test waits for the count to rise above
        // this value. The relative link finds second.html because initTestCase() wrote it through
        // the same fixture as links.html.
        const int finished = page.finishedCount();
        QVERIFY(page.click(QStringLiteral("#inside")));
        QTRY_VERIFY(page.finishedCount() > finished);
        QCOMPARE(page.view()->url().fileName(), QStringLiteral("second.html"));
        QVERIFY(m_browser.isEmpty());
    }

    void alert_opensANoticeOverTheWindowAndGoesOn()
    {
        // The view sits inside a window so that the test can tell which of the two becomes the
        // notice's parent: it has to be the window, not the view.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *view = new cusWebCtrl(&window);
        layout->addWidget(view);
        window.resize(400, 300);
        PageHarness page(view);
        QVERIFY(page.load(QStringLiteral("roomAlert")));

        // The value of the last expression comes back only if the script runs on past alert(), so
        // this shows that the call doesn't wait for the notice to be closed.
        QCOMPARE(page.eval(QStringLiteral("alert('Name is taken.'); 'went on'")).toString(), QStringLiteral("went on"));
        QCOMPARE(openBoxes().size(), 1);
        tipsWidget *box = openBoxes().first();
        QCOMPARE(box->parentWidget(), &window);
        // The notice shows its text in a web page of its own, which gets a second harness. That
        // page fills tipsInfo some time after the box opens, hence the wait.
        PageHarness alert(box->webView());
        QVERIFY(alert.waitFor(QStringLiteral("tipsInfo !== null")));
        QCOMPARE(alert.eval(QStringLiteral("tipsInfo.tipsType")).toInt(), 2);
        QCOMPARE(alert.eval(QStringLiteral("tipsInfo.btnType")).toInt(), 0);
        QCOMPARE(alert.text(QStringLiteral("#text")), QStringLiteral("Name is taken."));
    }

    void consoleMessages_areLoggedInDebugModeOnly()
    {
        StartParam *param = CPlatformConfig::instance().GetStartParam();
        // The start-up parameters are shared by the whole process. The old value is put back
        // before the log is checked, so a failing check can't leave debug mode on for other tests.
        const int32_t saved = param->internal;
        PageHarness page;
        QVERIFY(page.load(QStringLiteral("roomAlert")));

        param->internal = 0;
        // The same loaded page logs under both settings, so the flag has to be looked at for each
        // message and not just when the page is created. The "%s" has to reach the log unchanged,
        // as text and not as a format.
        page.eval(QStringLiteral("console.log('quiet %s line')"));
        param->internal = 1;
        page.eval(QStringLiteral("console.log('loud %s line')"));
        param->internal = saved;

        const QString log = mainLog();
        QVERIFY(!log.contains(QStringLiteral("quiet %s line")));
        QVERIFY2(log.contains(QStringLiteral("js error :loud %s line | ")), qPrintable(log));
    }
};

HALVI_APP_TEST_MAIN(tst_ZelVoWebPage)
#include "tst_ZelVoWebPage.moc"
