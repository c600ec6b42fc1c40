// The live-video network test on the simulated engine: one speed test window at a time through its registry
// request, its page object's rate test calls and results shown as text, and the notice that offers the test
// after lost frames, which keeps the never-show choice whatever closes it.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/netTestNotifyLogic.h"
#include "live/netTestNotifyWidget.h"
#include "live/onLiveVideoNetWorkSpeedTest.h"
#include "shell/ShellWindowFactories.h"

#include <QApplication>
#include <QtTest>

using halvi::test::EngineFixture;
using halvi::test::PageHarness;

namespace {

wndManager &windows()
{
    return *AudioApplication::instance()->getWndManager();
}

QStringList rateCalls()
{
    return EngineFixture::engine()->callLog().filter(QStringLiteral("RateTest("));
}

} // namespace

class tst_liveSpeedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        registerShellWindowFactories(windows());
    }

    void init() { QVERIFY(EngineFixture::signedIn()); }

    // Two requests show one window; once it is closed the next request builds a new one.
    void oneWindowAtATime()
    {
        QPointer<onLiveVideoNetWorkSpeedTest> first = windows().showLiveSpeedTestWnd();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(windows().showLiveSpeedTestWnd(), first.data());
        QCOMPARE(first->capital(), GetString(QStringLiteral("LIVE_VIDEO_NETSPEED_TEST")));
        QCOMPARE(first->size(), QSize(550, 376));
        first->close();
        QTRY_VERIFY(!first);
        QPointer<onLiveVideoNetWorkSpeedTest> second = windows().showLiveSpeedTestWnd();
        QVERIFY(second);
        QCOMPARE(second->logic()->uploadSpeed(), 0u);
        second->close();
        QTRY_VERIFY(!second);
    }

    // The page starts the engine's test (always stopping a running one first) and shows the results as text.
    void rateTestAndResults()
    {
        QPointer<onLiveVideoNetWorkSpeedTest> window = windows().showLiveSpeedTestWnd();
        QVERIFY(window);
        PageHarness page(window->view());
        QVERIFY(page.waitLoaded());
        QVERIFY(page.waitFor(QStringLiteral("document.readyState === 'complete'")));
        EngineFixture::engine()->clearCallLog();
        QVERIFY(page.click(QStringLiteral("#start")));
        QCOMPARE(rateCalls(), (QStringList { QStringLiteral("ZelAudioClientApp::stopRateTest()"),
                                  QStringLiteral("ZelAudioClientApp::startRateTest()") }));
        // A second press soon after the first would be taken for a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(page.click(QStringLiteral("#stop")));
        QCOMPARE(rateCalls().size(), 3);

        networkSpeedTestLogic *logic = window->logic();
        logic->setUploadSpeed(512);
        logic->setDownloadSpeed(2048);
        logic->setAdviseNetSpeed(300);
        logic->setIp(QStringLiteral("<b>127.0.0.1</b>"));
        logic->setAddress(QStringLiteral("Test server <img src=x>"));
        logic->showTestResult();
        QCOMPARE(page.text(QStringLiteral("#upload")), QStringLiteral("512 KB/s"));
        QCOMPARE(page.text(QStringLiteral("#download")), QStringLiteral("2048 KB/s"));
        QCOMPARE(page.text(QStringLiteral("#ip")), QStringLiteral("<b>127.0.0.1</b>"));
        QCOMPARE(page.text(QStringLiteral("#address")), QStringLiteral("Test server <img src=x>"));
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#ip b, #address img').length")).toInt(), 0);
        window->close();
        QTRY_VERIFY(!window);
    }

    // The notice: its map, its caption, and the never-show choice kept by every way of closing it.
    void notice_data()
    {
        QTest::addColumn<QString>("how"); // ok, close, manager
        QTest::addColumn<bool>("ticked");
        for (const char *how : { "ok", "close", "manager" }) {
            QTest::addRow("%s, ticked", how) << how << true;
            QTest::addRow("%s, not ticked", how) << how << false;
        }
    }

    void notice()
    {
        QFETCH(QString, how);
        QFETCH(bool, ticked);
        EngineFixture::engine()->clearCallLog();
        QPointer<netTestNotifyWidget> notice = new netTestNotifyWidget(
            QStringLiteral("Frames lost"), QString(), 1, 1, 318, 143, true, QStringLiteral("直播测速"), QStringLiteral("取消"), 0);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->capital(), GetString(QStringLiteral("IDS_HALL")));
        QCOMPARE(notice->size(), QSize(320, 174));
        QCOMPARE(notice->logic()->get_current_tipsinfo().toMap().value(QStringLiteral("nevershowType")).toInt(), 1);
        PageHarness page(notice->webView());
        QVERIFY(page.waitLoaded());
        QTRY_COMPARE(page.text(QStringLiteral("#btnOk")), QStringLiteral("直播测速"));
        if (ticked)
            QVERIFY(page.click(QStringLiteral("#nevershow")));
        if (how == QLatin1String("ok"))
            QVERIFY(page.click(QStringLiteral("#btnOk")));
        else if (how == QLatin1String("close"))
            QVERIFY(page.click(QStringLiteral("#btnCancel")));
        else
            notice->close();
        QTRY_VERIFY(!notice);
        QVERIFY(EngineFixture::waitIdle());
        const QStringList stored = EngineFixture::engine()->callLog().filter(QStringLiteral("setNeverShowFlag"));
        QCOMPARE(stored.size(), ticked ? 1 : 0);
        // OK brings up the speed test window.
        QPointer<QWidget> test = windows().getWnd(windows().showLiveSpeedTestWnd.name());
        QCOMPARE(test && test->isVisible(), how == QLatin1String("ok"));
        if (test)
            test->close();
        QTRY_VERIFY(!test);
    }
};

HALVI_APP_TEST_MAIN(tst_liveSpeedTest)
#include "tst_liveSpeedTest.moc"
