// The page object of the notice that offers the speed test: the message box's page and map, and an OK that opens
// the speed test window through its one request before the notice closes; the close button only closes.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/netTestNotifyLogic.h"

#include <QtTest>

using halvi::test::PageHarness;

class tst_netTestNotifyLogic : public QObject
{
    Q_OBJECT

private:
    int m_requests = 0;
    bool m_noticeShownAtRequest = true;
    QPointer<QWidget> m_notice;

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        AudioApplication::instance()->getWndManager()->showLiveSpeedTestWnd.setFactory(
            [this]() -> onLiveVideoNetWorkSpeedTest * {
                ++m_requests;
                m_noticeShownAtRequest = m_notice && m_notice->isVisible();
                return nullptr;
            });
    }

    void cleanupTestCase() { AudioApplication::instance()->getWndManager()->showLiveSpeedTestWnd.setFactory(nullptr); }

    // The page's buttons: OK hides the notice, asks for the speed test window and closes; close only closes.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("requests");
        QTest::newRow("OK") << "#btnOk" << 1;
        QTest::newRow("close") << "#btnCancel" << 0;
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, requests);
        m_requests = 0;
        m_noticeShownAtRequest = true;
        QWidget notice;
        m_notice = &notice;
        notice.show();
        netTestNotifyLogic logic;
        logic.setOwner(&notice);
        logic.setSize(318, 143);
        logic.setTips(1, 1, QStringLiteral("Video frames were lost. <b>Test</b> the line?"), true, 0);
        logic.setButtonName(0, QStringLiteral("直播测速"));
        logic.setButtonName(1, QStringLiteral("取消"));
        PageHarness page;
        page.view()->addJsObject(QStringLiteral("tipswnd"), &logic);
        logic.view = page.view();
        QVERIFY(page.load(QStringLiteral("roomAlert")));
        QTRY_COMPARE(page.text(QStringLiteral("#btnOk")), QStringLiteral("直播测速"));
        QCOMPARE(page.text(QStringLiteral("#text")), QStringLiteral("Video frames were lost. <b>Test</b> the line?"));
        QVERIFY(page.click(button));
        QTRY_VERIFY(!notice.isVisible());
        QCOMPARE(m_requests, requests);
        // The notice is out of the way before the speed test window comes up.
        if (requests > 0)
            QVERIFY(!m_noticeShownAtRequest);
        QCOMPARE(logic.getResult(), requests > 0 ? 1 : 2);
    }

    void tipsInfo()
    {
        netTestNotifyLogic logic;
        logic.setTips(1, 1, QStringLiteral("text"), true, 0);
        const QVariantMap info = logic.get_current_tipsinfo().toMap();
        QCOMPARE(info.value(QStringLiteral("nevershowType")).toInt(), 1);
        QCOMPARE(info.value(QStringLiteral("btnType")).toInt(), 1);
        logic.setTips(1, 1, QStringLiteral("text"), false, 0);
        QCOMPARE(logic.get_current_tipsinfo().toMap().value(QStringLiteral("nevershowType")).toInt(), 0);
    }
};

HALVI_APP_TEST_MAIN(tst_netTestNotifyLogic)
#include "tst_netTestNotifyLogic.moc"
