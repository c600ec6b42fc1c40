// The hall view: its place in the main window, its page and page data, its timers, and the notices it turns
// into page calls, boxes and engine calls. Entering a room is in tst_hallEnter, the page object's own
// services in tst_hallLogic.
#include "ShellTestMain.h"

#include "support/EngineFixture.h"
#include "tst_hallFixture.h"

#include "app/AudioApplication.h"
#include "app/CPlatformConfig.h"
#include "engine/include/NoticeCodes.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "shell/hall/hallWidget.h"
#include "shell/mainwindow/headWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/popups/pop_Mgr.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using halvi::test::app;
using namespace halltest;

namespace {

QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// A parent that counts the keys that reach it.
class KeyCounter : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        event->accept();
    }
};

} // namespace

class tst_hallWidget : public QObject
{
    Q_OBJECT

private:
    ISimControl *m_engine = nullptr;
    QList<QUrl> m_browser;

public slots:
    // The desktop's browser while a test stands in for it.
    void openInBrowser(const QUrl &url) { m_browser << url; }

private slots:
    void init()
    {
        m_engine = EngineFixture::signedIn(world());
        QVERIFY(m_engine);
        AppClock::setSpeedUp(1);
    }

    void cleanup()
    {
        EngineFixture::waitIdle();
        closeBoxes();
        AppClock::setSpeedUp(1);
        app().bNeverStartApp = false;
    }

    void theMainWindowHoldsTheHallView()
    {
        AudioApplication::instance()->getWndManager()->createMainWnd();
        auto *main = qobject_cast<mainframe *>(AudioApplication::instance()->getWndManager()->getWnd("MainWidget"));
        QVERIFY(main);
        QVERIFY(main->findChild<hallWidget *>(QStringLiteral("hall.view")));
        // The room's head bar waits, hidden, until a room is entered.
        auto *head = main->findChild<headWidget *>(QStringLiteral("Head"));
        QVERIFY(head);
        QVERIFY(!head->isVisibleTo(main));
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
    }

    // The engine's pop-up notice travels engine thread → application queue → registry → main window → hall
    // view → pop-up manager, which shows the message and acknowledges it.
    void aPopUpNoticeFromTheEngineOpensAPopUp()
    {
        ISimControl *engine = EngineFixture::engine();
        QVERIFY(engine);
        AudioApplication::instance()->getWndManager()->createMainWnd();
        engine->clearCallLog();
        const int before = pop_Mgr::instance()->count();
        engine->injectSysPop(77, 0, QByteArray("Maintenance tonight."), QByteArray());
        QTRY_COMPARE(pop_Mgr::instance()->count(), before + 1);
        QTRY_VERIFY(!EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());
        pop_Mgr::instance()->RemoveAllWnd();
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
    }

    void otherNoticesOpenNothing()
    {
        hallWidget hall;
        const int before = pop_Mgr::instance()->count();
        QByteArray block(kNoticeBlockSize, '\0');
        hall.onServerMsg(C_SYS_POP_NOTIFY, nullptr);
        hall.onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(block.data()));
        // A pop-up notice shorter than its layout is dropped.
        hall.onServerMsg(C_SYS_POP_NOTIFY, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(pop_Mgr::instance()->count(), before);
        // Every notice without data, handled or not, is harmless.
        for (const uint code : { 1002u, 1007u, 1008u, 1009u, 1012u, 1018u, 1019u, 1020u, 1021u, 1022u, 1023u, 1026u,
                 1027u, 1028u, 1032u, 1040u, 1041u, 2005u, 2010u, 2200u, 5000u, 6000u, 6101u, 6106u })
            hall.onServerMsg(code, nullptr);
        closeBoxes();
    }

    // The view the main window builds: the page "index.html" with the page object "hall" in a borderless
    // layout.
    void builtForTheMainWindow()
    {
        hallWidget hall;
        QCOMPARE(hall.objectName(), QStringLiteral("hall.view"));
        QVERIFY(!hall.webView());
        hall.setupUi();
        auto *view = hall.findChild<cusWebCtrl *>(QStringLiteral("webView"));
        QVERIFY(view);
        QCOMPARE(hall.webView(), view);
        QCOMPARE(hall.get_webview(), static_cast<QWidget *>(view));
        auto *layout = qobject_cast<QVBoxLayout *>(hall.layout());
        QVERIFY(layout);
        QCOMPARE(layout->objectName(), QStringLiteral("vlayout"));
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(view->currentUrl(), QUrl::fromLocalFile(appDir() + "/webres/index.html"));
        QCOMPARE(hall.logic()->view, view);
        QCOMPARE(hall.logic()->objectName(), QStringLiteral("halllogic"));

        HallOnPage onPage;
        QVERIFY(onPage.load());
        QCOMPARE(onPage.page->eval("typeof hall.enter_zone_complex").toString(), QStringLiteral("function"));
        QCOMPARE(onPage.page->eval("hall.window_width()").toInt(), 1024);
    }

    void pageCalls_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("calls");

        const QString mine
            = QStringLiteral("on_update_myroom_info(504,%1,,1,%2)")
                  .arg(AudioApplication::base64Encode("Mine"), appDir() + "/webres/images/hall/zoneiconbig.png");
        const QByteArray experience = u64(10001) + u64(0x100000005ull) + QByteArray(36, '\0');
        QTest::newRow("saved") << 1008u << 0 << u32(501) << QStringList { "on_zone_saved(501)" };
        QTest::newRow("saved, no zone") << 1008u << 0 << QByteArray(2, '\0') << QStringList {};
        QTest::newRow("unsaved") << 1012u << 0 << u32(501) << QStringList { "on_zone_unsaved(501)" };
        QTest::newRow("own room deleted") << 1018u << 0 << u32(504) << QStringList { "on_delete_myroom(504)" };
        QTest::newRow("own room not deleted") << 1018u << 5 << u32(504) << QStringList {};
        QTest::newRow("zone entered") << 2005u << 0 << u32(501) << QStringList { "on_insert_recently_list()" };
        QTest::newRow("zone entry refused") << 2005u << 5 << u32(501) << QStringList {};
        // Without the picture's file the page gets its default picture.
        QTest::newRow("cover ready") << 1032u << 0 << u32(501)
                                     << QStringList { "on_room_coverimage_complete(501," + appDir()
                                            + "/webres/images/room.png)" };
        const QString zoneIcon = "on_roomimage_complete(501," + appDir() + "/webres/images/hall/zoneiconbig.png)";
        QTest::newRow("picture ready") << 1027u << 0 << u32(501) << QStringList { zoneIcon };
        QTest::newRow("picture uploaded") << 1023u << 0 << u32(501) << QStringList { zoneIcon };
        QTest::newRow("picture of an odd extension") << 1027u << 0 << u32(505) << QStringList {};
        QTest::newRow("room information saved")
            << 1019u << 0 << u32(504) << QStringList { mine, "on_save_roominfo(0,)" };
        QTest::newRow("room information refused")
            << 1019u << 0x400000c << u32(504)
            << QStringList { "on_save_roominfo(67108876," + GetString("CHG_ROOM_DATA_FAILURE") + ")" };
        QTest::newRow("zone changed") << 2010u << 0 << u32(504) << QStringList { mine };
        QTest::newRow("own score") << 2200u << 0 << experience + u32(4) + QByteArray(4, '\0')
                                   << QStringList { "update_score_grade(5)" };
        QTest::newRow("own score, flag unset")
            << 2200u << 0 << experience + u32(3) + QByteArray(4, '\0') << QStringList {};
        QTest::newRow("another user's score")
            << 2200u << 0 << u64(20001) + experience.mid(8) + u32(4) + QByteArray(4, '\0') << QStringList {};
        QTest::newRow("score notice too short") << 2200u << 0 << experience + u32(4) << QStringList {};
        QTest::newRow("not the hall's") << 6101u << 0 << u32(501) << QStringList {};
    }

    void pageCalls()
    {
        QFETCH(uint, code);
        QFETCH(int, result);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, calls);

        HallOnPage view;
        QVERIFY(view.load());
        QByteArray storage;
        view.hall.onServerMsg(code, block(storage, result, data));
        QCOMPARE(view.take(), calls);
        QCOMPARE(openBoxes().size(), 0);
    }

    // Zone user numbers reach the page, those that come while it loads once it has loaded; a later pair for a
    // zone replaces an earlier.
    void zoneUserNumbers()
    {
        HallOnPage view;
        QVERIFY(view.load());
        QByteArray storage;
        const QByteArray pairs = u32(5) + u32(9) + u32(3) + u32(7) + u32(5) + u32(11) + QByteArray(5, '\x7f');
        view.hall.onServerMsg(C_ZONE_USERNUM_MSG, block(storage, 0, pairs));
        QCOMPARE(view.take(), QStringList { "on_time_refeash_zonenum(3:7|5:11)" });
        view.hall.onServerMsg(C_ZONE_USERNUM_MSG, block(storage, 1, pairs));
        QVERIFY(view.take().isEmpty());

        view.hall.webView()->loadUrl(view.url, true);
        view.hall.onServerMsg(C_ZONE_USERNUM_MSG, block(storage, 0, pairs));
        view.hall.onServerMsg(C_ZONE_USERNUM_MSG, block(storage, 0, u32(3) + u32(8)));
        QVERIFY(view.page->waitLoaded(kWait));
        QCOMPARE(view.take(), (QStringList { "on_time_refeash_zonenum(3:7|5:11)", "on_time_refeash_zonenum(3:8)" }));
    }

    // The page's save and unsave go to the engine, whose answers come back to the page.
    void savingAZone()
    {
        HallOnPage view;
        QVERIFY(view.load());
        QCOMPARE(view.page->eval("hall.save_zone(502)").toInt(), 0);
        QCOMPARE(EngineFixture::calls("saveZone"), QStringList { "(10001, 502)" });
        QCOMPARE(view.takeWhenThere(1), QStringList { "on_zone_saved(502)" });
        QCOMPARE(view.page->eval("hall.is_zone_saved(502)").toBool(), true);
        view.page->eval("hall.unsave_zone(502)");
        QCOMPARE(view.takeWhenThere(1), QStringList { "on_zone_unsaved(502)" });
        QCOMPARE(view.page->eval("hall.delete_zone_from_recent(503)").toInt(), 0);
        QCOMPARE(clientApp()->getRecentZoneCount(), 1u);
    }

    // A refused save is told only to a user who is looking at the hall.
    void refusedSaveTellsOnlyTheLookingUser()
    {
        HallOnPage view;
        QVERIFY(view.load());
        view.hall.logic()->save_zone(501); // saved already: refused
        EngineFixture::waitIdle();
        QVERIFY(view.take().isEmpty());
        QCOMPARE(openBoxes().size(), 0);

        view.hall.show();
        QApplication::setActiveWindow(&view.hall);
        view.hall.webView()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(view.hall.webView()->hasFocus(), kWait);
        view.hall.logic()->save_zone(501);
        EngineFixture::waitIdle();
        QTRY_COMPARE_WITH_TIMEOUT(
            boxTexts(), QStringList { QStringLiteral("The room could not be added to your saved rooms.") }, kWait);
    }

    void createRoomAnswers_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("no more rooms") << 0 << u32(1000) + u32(0)
                                       << QStringList { GetString("PRESENT_CANNOT_CREATE_ROOM") } << QStringList {};
        QTest::newRow("allowed") << 0 << u32(1000) + u32(2) << QStringList {} << QStringList { "2 1000" };
        QTest::newRow("refused with a text")
            << 0x4000002 << text16("Not now", 8) << QStringList { "Not now" } << QStringList {};
        QTest::newRow("no data") << 0 << QByteArray() << QStringList { "" } << QStringList {};
    }

    // The answer ends the question: loading off, the question may be asked again, and what the user may do
    // is shown.
    void createRoomAnswers()
    {
        QFETCH(int, result);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, dialogs);

        // The create-room dialog is asked for with the rooms left and the offered room id.
        QStringList asked;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->showCreatezoneWnd.setFactory([&asked](int count, uint32_t zone) -> createzoneWidget * {
            asked << QStringLiteral("%1 %2").arg(count).arg(zone);
            return nullptr;
        });
        HallOnPage view;
        QVERIFY(view.load());
        m_engine->failNextCall("queryCreateZone", 1);
        view.page->eval("hall.query_create_zone()");
        QVERIFY(view.hall.logic()->createQuestionPending());
        QByteArray storage;
        view.hall.onServerMsg(C_QUERY_CREATE_ZONE_MSG, block(storage, result, data));
        QVERIFY(!view.hall.logic()->createQuestionPending());
        windows->showCreatezoneWnd.setFactory({});
        QCOMPARE(asked, dialogs);
        QCOMPARE(view.take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));
        if (boxes.isEmpty()) {
            settleWindows();
            QCOMPARE(openBoxes().size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), boxes, kWait);
        }
    }

    void createQuestionTimesOut()
    {
        AppClock::setSpeedUp(100);
        HallOnPage view;
        QVERIFY(view.load());
        m_engine->failNextCall("queryCreateZone", 1);
        view.hall.logic()->query_create_zone();
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(),
            QStringList {
                QStringLiteral("The server did not answer whether you may create a room. Please try again later.") },
            kWait);
        QVERIFY(!view.hall.logic()->createQuestionPending());
        QCOMPARE(view.take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));
    }

    // A new own room joins the page's list; one that cannot be fetched leaves the list alone; a refusal says what
    // was refused, and why: in the engine's text, or by its code when it gave none.
    void roomCreated()
    {
        // The room-created dialog is asked for with the new room and its name.
        QStringList asked;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->showCreatezoneresWnd.setFactory([&asked](uint32_t zone, const QString &name) -> createzoneresWidget * {
            asked << QStringLiteral("%1 %2").arg(zone).arg(name);
            return nullptr;
        });
        HallOnPage view;
        QVERIFY(view.load());
        QByteArray storage;
        view.hall.onServerMsg(C_CREATE_ZONE_MSG, block(storage, 0, u32(504)));
        QCOMPARE(asked, QStringList { "504 Mine" });
        QCOMPARE(view.take(),
            QStringList {
                QStringLiteral("on_update_myroom_list(504,%1,,1,%2)")
                    .arg(AudioApplication::base64Encode("Mine"), appDir() + "/webres/images/hall/zoneiconbig.png") });
        view.hall.onServerMsg(C_CREATE_ZONE_MSG, block(storage, 0, u32(501)));
        windows->showCreatezoneresWnd.setFactory({});
        QCOMPARE(asked, (QStringList { "504 Mine", "501 " }));
        QVERIFY(view.take().isEmpty());
        QCOMPARE(openBoxes().size(), 0);
        const QString refused = GetString(QStringLiteral("IDS_CREATE_ZONE_FAILED"));
        view.hall.onServerMsg(C_CREATE_ZONE_MSG, block(storage, 0x400000c, text16("Name taken", 11)));
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { refused.arg(QStringLiteral("Name taken")) }, kWait);
        closeBoxes();
        view.hall.onServerMsg(C_CREATE_ZONE_MSG, block(storage, 0x400000c));
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { refused.arg(gateResultText(0x400000c)) }, kWait);
        closeBoxes();
    }

    // The signed-in feedback page opens in the desktop's browser; without a browser the user is told. Other
    // kinds (the room dialogs' pages), refusals and addresses that are no web address open nothing.
    void feedbackPageOpensInTheBrowser()
    {
        HallOnPage view;
        QVERIFY(view.load());
        const QString address = QStringLiteral("https://www.halvi.example/plat/autologin?ticket=7&to=x");
        const auto answer = [](uint32_t kind, const QString &text) { return u32(kind) + text16(text, text.size()); };
        QByteArray storage;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("javascript"), this, "openInBrowser");
        m_browser.clear();
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 0, answer(3, address)));
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 1, answer(0, address)));
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 0, answer(0, QStringLiteral("javascript:alert(1)"))));
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 0, u32(0)));
        QCOMPARE(m_browser, QList<QUrl>());
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 0, answer(0, address)));
        QCOMPARE(m_browser, QList<QUrl> { QUrl(address) });
        QDesktopServices::unsetUrlHandler(QStringLiteral("javascript"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(openBoxes().size(), 0);
        view.hall.onServerMsg(C_WEB_AUTOLOGIN_MSG, block(storage, 0, answer(0, address)));
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { GetString(QStringLiteral("IDS_NO_WEB_BROWSER")) }, kWait);
    }

    // Data asked for while the page still loads are asked once it has loaded, and its answer makes them ready.
    void dataAskedWhileThePageLoadsAreReadyOnceItHas()
    {
        HallOnPage view;
        view.hall.webView()->loadUrl(view.url, true);
        view.hall.on_load_data();
        QVERIFY(!view.hall.isDataReady());
        QVERIFY(view.page->waitLoaded());
        QVERIFY(view.hall.isDataReady());
        QCOMPARE(view.take(), QStringList { "on_load_data()" });
    }

    // Once the page has its data, the hall and anchor numbers are asked for at once and then every 30 s, but
    // only while the hall is shown.
    void refreshWhileShown()
    {
        AppClock::setSpeedUp(300);
        HallOnPage view;
        QVERIFY(view.load());
        view.hall.show();
        view.hall.on_load_data();
        QVERIFY(view.hall.isDataReady());
        QVERIFY(view.hall.isDataRequested());
        QCOMPARE(view.take(), QStringList { "on_load_data()" });
        QTRY_VERIFY_WITH_TIMEOUT(EngineFixture::calls("refreshHall").size() >= 3, kWait);

        // While the engine finds no room for the anchors, each tick asks for them again.
        QByteArray storage;
        view.hall.onServerMsg(C_ANCHOR_IDS_NOTIFY, block(storage, 0, u64(42)));
        QTRY_VERIFY_WITH_TIMEOUT(view.hall.logic()->anchorReRequest(), kWait);
        const int asked = EngineFixture::calls("reqAnchorRoomInfo").size();
        QTRY_VERIFY_WITH_TIMEOUT(EngineFixture::calls("reqAnchorRoomInfo").size() > asked, kWait);

        view.hall.hide();
        EngineFixture::waitIdle();
        const int refreshed = EngineFixture::calls("refreshHall").size();
        // Two refresh periods pass while the hall is hidden.
        halvi::test::TimerWatch timers(&view.hall);
        QTRY_VERIFY_WITH_TIMEOUT(timers.fired() >= 2, kWait);
        QCOMPARE(EngineFixture::calls("refreshHall").size(), refreshed);
        view.hall.refreshOnShow();
        QCOMPARE(EngineFixture::calls("refreshHall").size(), refreshed + 1);
    }

    // The page was loaded again after its data had been asked for: it is asked once more, 2 s later.
    void reloadedPageIsAskedAgain()
    {
        AppClock::setSpeedUp(100);
        HallOnPage view;
        QVERIFY(view.load());
        settleWindows();
        QVERIFY(view.take().isEmpty());
        view.hall.on_load_data();
        QVERIFY(view.load());
        // The hall's numbers may reach the new page too; only its data requests count here.
        QStringList requests;
        QTRY_VERIFY_WITH_TIMEOUT(!(requests += view.take().filter(QStringLiteral("on_load_data"))).isEmpty(), kWait);
        // Once the reload and the page check that follows it have run, nothing can ask again.
        halvi::test::TimerWatch timers(&view.hall);
        QTRY_VERIFY_WITH_TIMEOUT(!timers.running(AppClock::interval(hallWidget::kReloadMs))
                && !timers.running(AppClock::interval(hallWidget::kPageCheckMs)),
            kWait);
        requests += view.take().filter(QStringLiteral("on_load_data"));
        QCOMPARE(requests, QStringList { "on_load_data()" });
    }

    void versionCheck_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("runs");

        const QByteArray version = QByteArray("0.1").leftJustified(20, '\0');
        QTest::newRow("no data") << 1 << QByteArray() << true
                                 << QStringList { QStringLiteral("The update could not be started.") }
                                 << QStringList {};
        QTest::newRow("result 0") << 0 << u32(1) + version << true
                                  << QStringList { QStringLiteral("The update could not be started.") }
                                  << QStringList {};
        QTest::newRow("newest") << 1 << u32(0) + QByteArray("0").leftJustified(20, '\0') << true
                                << QStringList { QStringLiteral("You already have the newest version.") }
                                << QStringList {};
        QTest::newRow("forced") << 1 << u32(1) + version << true << QStringList {} << QStringList { "0.1.000" };
        QTest::newRow("asked, yes") << 1 << u32(0) + version << true
                                    << QStringList { QStringLiteral("A new version is available. Update now?") }
                                    << QStringList { "0.1.000" };
        QTest::newRow("asked, no") << 1 << u32(0) + version << false
                                   << QStringList { QStringLiteral("A new version is available. Update now?") }
                                   << QStringList {};
        // At most 19 characters of the version are read.
        QTest::newRow("long version") << 1 << u32(1) + QByteArray(24, '9') << true << QStringList {}
                                      << QStringList { QString(19, '9') + ".000" };
    }

    void versionCheck()
    {
        QFETCH(int, result);
        QFETCH(QByteArray, data);
        QFETCH(bool, yes);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, runs);

        hallWidget hall;
        BoxAnswerer answer(yes);
        QByteArray storage;
        hall.onServerMsg(C_VERSION_CHECK_MSG, block(storage, result, data));
        QTRY_COMPARE_WITH_TIMEOUT(answer.texts, boxes, kWait);
        const QString commandLine = CPlatformConfig::instance().GetCmdLine();
        QStringList expected;
        for (const QString &run : runs)
            expected << QStringLiteral("(\"%1\", \"%2\")").arg(run, commandLine);
        QCOMPARE(EngineFixture::calls("runUpdate"), expected);
        // The engine could not start the installer: the program goes on.
        QVERIFY(!app().bNeverStartApp);
    }

    // The installer started: the launcher is not started again when the program ends.
    void updateStarted()
    {
        hallWidget hall;
        m_engine->failNextCall("runUpdate", 1);
        QByteArray storage;
        hall.onServerMsg(C_VERSION_CHECK_MSG, block(storage, 1, u32(1) + QByteArray("0.2").leftJustified(20, '\0')));
        QVERIFY(app().bNeverStartApp);
    }

    // The engine's own answer to an update check reaches the hall through the main window's road.
    void updateCheckThroughTheEngine()
    {
        QString text = world();
        text.replace(QStringLiteral("\"answerDelayMs\": 0,"),
            QStringLiteral("\"answerDelayMs\": 0, \"update\": {\"version\": \"0\"},"));
        QVERIFY(EngineFixture::loadWorld(text));
        m_engine->setAnswerDelay(0);
        QCOMPARE(clientApp()->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        EngineFixture::waitIdle();
        HallOnPage view;
        QVERIFY(clientApp()->startUpdate(u"2.1.2.0120", 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(
            boxTexts(), QStringList { QStringLiteral("You already have the newest version.") }, kWait);
    }

    void messageServerLogin()
    {
        QVERIFY(app().getAppLogic()->getAudioApp());
        hallWidget hall;
        QByteArray storage;
        hall.onServerMsg(C_MSGSRV_LOGIN_NOTIFY, block(storage, 1));
        hall.onServerMsg(C_MSGSRV_LOGIN_NOTIFY, block(storage, 0));
        QStringList logins;
        for (const QString &line : m_engine->callLog()) {
            if (line.startsWith(QLatin1String("ZelAudioApp::msgsrvLogin")))
                logins << line;
        }
        QCOMPARE(logins.size(), 1);
    }

    void ownHeadPicture()
    {
        QString text = world();
        text.replace(QStringLiteral("\"sex\": 1,"),
            QStringLiteral("\"sex\": 1, \"pictureExtension\": \"jpg\", \"pictureId\": 2,"));
        QVERIFY(EngineFixture::loadWorld(text));
        m_engine->setAnswerDelay(0);
        QCOMPARE(clientApp()->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        EngineFixture::waitIdle();

        HallOnPage view;
        QVERIFY(view.load());
        // Without the picture's file the page gets its default picture.
        const QString picture = "on_myheadimage_complete(" + appDir() + "/webres/images/hall/pic.png)";
        QByteArray storage;
        view.room.role = 20001;
        view.hall.onServerMsg(C_USER_IMAGE_READY_MSG, block(storage, 0, u64(10001)));
        view.hall.onServerMsg(C_USER_IMAGE_MSG, block(storage, 0, u64(10001)));
        QCOMPARE(view.take(), (QStringList { picture, picture }));
        QVERIFY(view.room.asked.isEmpty());

        // The room view's head bar shows the user whose picture is ready.
        view.hall.onServerMsg(C_USER_IMAGE_READY_MSG, block(storage, 0, u64(20001)));
        view.hall.onServerMsg(C_USER_IMAGE_MSG, block(storage, 0, u64(20001)));
        QVERIFY(view.take().isEmpty());
        QCOMPARE(view.room.asked, QStringList { "changeRoleHeadPic(20001)" });
        view.room.role = 10001;
        view.hall.onServerMsg(C_USER_IMAGE_MSG, block(storage, 0, u64(10001)));
        QCOMPARE(view.take(), QStringList { picture });
        QCOMPARE(view.room.asked, (QStringList { "changeRoleHeadPic(20001)", "changeRoleHeadPic(10001)" }));
    }

    void keysStopAtTheHall_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("reachParent");
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("return") << int(Qt::Key_Return) << 0;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 0;
        QTest::newRow("another key") << int(Qt::Key_A) << 1;
    }

    void keysStopAtTheHall()
    {
        QFETCH(int, key);
        QFETCH(int, reachParent);
        KeyCounter parent;
        auto *hall = new hallWidget(&parent);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(hall, &press);
        QCOMPARE(parent.keys, reachParent);
    }
};

HALVI_SHELL_TEST_MAIN(tst_hallWidget)
#include "tst_hallWidget.moc"
