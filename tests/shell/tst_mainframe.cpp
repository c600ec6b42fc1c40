// The main window: its hall state after the login, the set-up it runs then (second gate login, removal of
// the login window) and the action links it executes.

#include "ShellTestMain.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimControl.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppClock.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "room/MicQueueManager.h"
#include "room/roomWidget.h"
#include "shell/hall/hallWidget.h"
#include "shell/mainwindow/GateLoginRecordBuilder.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/popups/broadcastinfo_widget.h"
#include "shell/popups/broadcastmgr.h"
#include "shell/small/exittipWidget.h"
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "support/TimerWatch.h"
#include "tests/engine/SimEngineFixture.h"
#include "tests/shell/BroadcastTestRecords.h"
#include "tests/shell/MainWindowAnswerer.h"
#include "zelui/ElementPainter.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIButton.h"
#include "zelui/UIMenu.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"
#include "zelui/edBase.h"
#include "zelui/treeNotifyData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstring>

using halvi::test::app;
using halvi::test::closeBoxes;
using halvi::test::EngineFixture;
using halvi::test::PageHarness;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);

using halvi::test::mainLog;

int indexStarting(const QStringList &log, const QString &head, int from = 0)
{
    for (int i = from; i < log.size(); ++i) {
        if (log.at(i).startsWith(head))
            return i;
    }
    return -1;
}

QByteArray field(const QByteArray &bytes, int offset, int size)
{
    return bytes.mid(offset, size);
}

QByteArray hostField(const char *host)
{
    QByteArray field(host);
    field.append(QByteArray(32 - field.size(), '\0'));
    return field;
}

QString bundle(const char *key)
{
    return app().GetString(QLatin1String(key));
}

// Picks the menu entry with the text, in the menu or its submenus; the entries' texts once seen.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            if (QAction *found = findAction(action->menu(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class tst_mainframe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(app().getAppLogic()->loadDll());
        QVERIFY(app().initAppDll());
        m_control = loadSimControl();
        QVERIFY(m_control);
    }

    void cleanupTestCase()
    {
        registry()->removeAllWnd();
        app().uninitApp();
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn());
        AppClock::setSpeedUp(1);
        setActionUrl(QString());
        app().bRelogin = false;
        clientApp()->setExitRemembered(false);
        clientApp()->setExitOption(0);
        m_main = registry()->replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QVERIFY(m_main);
    }

    void cleanup()
    {
        QVERIFY(EngineFixture::waitIdle());
        endQuit();
        AppClock::setSpeedUp(1);
        UIMenu::setPicker(nullptr);
        CPlatformConfig::instance().GetStartParam()->internal = 0;
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
        m_main = nullptr;
    }

    // After the login the window shows the hall: nothing of a room is on the title bar.
    void startsInHallState()
    {
        m_main->loadHallInfo();
        m_main->show();
        QVERIFY(m_main->isVisible());
        for (const char *name : { "return2hall", "return2room", "Head" }) {
            auto *child = m_main->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(child, name);
            QVERIFY2(!child->isVisible(), name);
        }
        QVERIFY(m_main->minimumSize() == QSize(1024, 768) || m_main->minimumSize() == QSize(960, 700));
    }

    // The second gate login gets a record the engine accepts (own id and cookie) and is started after it.
    void loadHallInfoLogsInSecondGate()
    {
        m_main->loadHallInfo();
        QVERIFY(EngineFixture::waitIdle());
        const QStringList log = m_control->callLog();
        QVERIFY(log.contains(QStringLiteral("ZelAudioClientApp::loadUserData(10001)")));
        const int info = indexStarting(log, QStringLiteral("ZelAudioApp::setGateLoginInfo("));
        QVERIFY(info >= 0);
        QVERIFY(indexStarting(log, QStringLiteral("ZelAudioClientApp::getGateSession(")) < info);
        const int login = indexStarting(log, QStringLiteral("ZelAudioApp::gateLogin("), info);
        QVERIFY(login > info);
        QVERIFY(indexStarting(log, QStringLiteral("ZelAudioClientApp::reportEvent(8, "), login) > login);

        const QByteArray record = m_control->lastGateLoginRecord();
        QCOMPARE(record.size(), 616);
        QCOMPARE(qFromLittleEndian<quint64>(record.constData() + 68), quint64(10001));
        QCOMPARE(qFromLittleEndian<quint64>(record.constData() + 80), clientApp()->getGateSession());
        QCOMPARE(qFromLittleEndian<quint32>(record.constData() + 88), CPlatformConfig::instance().GetPlatformVer());
        QVERIFY(!mainLog().contains(QStringLiteral("gate2 login call rtn=")));
    }

    void refusedSecondGateLoginIsOnlyLogged()
    {
        m_control->failNextCall(QStringLiteral("ZelAudioApp::gateLogin"), 7);
        m_main->loadHallInfo();
        QVERIFY(mainLog().contains(QStringLiteral("gate2 login call rtn=7.")));
        QVERIFY(m_main->hallLoaded());
    }

    // Fields at their offsets; a host that fills its 16 bytes stops there, and a damaged cookie length is
    // clamped to the 512 cookie bytes.
    void gateLoginRecordLayout()
    {
        UserRecord user;
        std::memset(&user, 0, sizeof user);
        qToLittleEndian<quint64>(0x1122334455667788ull, user.bytes + 0);
        qToLittleEndian<quint64>(77, user.bytes + 456);
        qToLittleEndian<quint32>(100000, user.bytes + 464);
        for (int i = 0; i < 512; ++i)
            user.bytes[468 + i] = uint8_t(i);
        std::memset(user.bytes + 980, 'a', 16); // no terminating zero inside the field
        std::memcpy(user.bytes + 996, "gate2.example", 13);
        qToLittleEndian<quint16>(8001, user.bytes + 1012);
        qToLittleEndian<quint16>(8002, user.bytes + 1014);

        const GateLoginRecord gate = GateLoginRecordBuilder::build(user, 0xABCDEF0123ull, 42);
        const QByteArray r(reinterpret_cast<const char *>(gate.bytes), sizeof gate.bytes);
        QCOMPARE(field(r, 0, 32), QByteArray(16, 'a') + QByteArray(16, '\0'));
        QCOMPARE(field(r, 32, 32), hostField("gate2.example"));
        QCOMPARE(qFromLittleEndian<quint16>(r.constData() + 64), quint16(8001));
        QCOMPARE(qFromLittleEndian<quint16>(r.constData() + 66), quint16(8002));
        QCOMPARE(qFromLittleEndian<quint64>(r.constData() + 68), quint64(0x1122334455667788ull));
        QCOMPARE(field(r, 76, 4), QByteArray(4, '\0'));
        QCOMPARE(qFromLittleEndian<quint64>(r.constData() + 80), quint64(0xABCDEF0123ull));
        QCOMPARE(qFromLittleEndian<quint32>(r.constData() + 88), quint32(42));
        QCOMPARE(qFromLittleEndian<quint64>(r.constData() + 92), quint64(77));
        QCOMPARE(qFromLittleEndian<quint32>(r.constData() + 100), quint32(512));
        QCOMPARE(field(r, 104, 512), QByteArray(reinterpret_cast<const char *>(user.bytes + 468), 512));
    }

    // In real time: however long loading the hall takes on a busy machine, the window goes no sooner than two
    // seconds after it began (a coarse timer may fire up to 5% early).
    void loginWindowRemovedTwoSecondsLater()
    {
        registry()->createLoginWnd();
        QVERIFY(registry()->getWnd(QStringLiteral("loginWidget")));
        QElapsedTimer sinceLoad;
        sinceLoad.start();
        m_main->loadHallInfo();
        QTRY_VERIFY_WITH_TIMEOUT(!registry()->getWnd(QStringLiteral("loginWidget")), 4 * kWait);
        QVERIFY2(sinceLoad.elapsed() >= 1900, qPrintable(QString::number(sinceLoad.elapsed())));
        QVERIFY(mainLog().contains(QStringLiteral("del login wnd(916).")));
    }

    // What each link asks of the hall or the room: "zone <zone> <group>", "follow <user> <on>", or nothing.
    void actionUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("request");

        QTest::newRow("enter, any case") << "url=ZELAUDIO://ACTION=ENTERZONE?zoneid=5;groupid=7"
                                         << "zone 5 7";
        QTest::newRow("enter, slash form") << "url=zelaudio://action=EnterZone/?zoneid=5"
                                           << "zone 5 0";
        QTest::newRow("enter, no question mark") << "url=zelaudio://action=EnterZone;zoneid=5"
                                                 << "";
        QTest::newRow("value to the end") << "url=zelaudio://action=EnterZone?from=2;zoneid=12"
                                          << "zone 12 0";
        QTest::newRow("keys in any case") << "url=zelaudio://action=EnterZone?ZoneID=9;GroupId=3"
                                          << "zone 9 3";
        QTest::newRow("64-bit group")
            << "url=zelaudio://action=EnterZone?zoneid=4294967295;groupid=18446744073709551615"
            << "zone 4294967295 18446744073709551615";
        QTest::newRow("whole keys only") << "url=zelaudio://action=EnterZone?myzoneid=5;zoneid=6"
                                         << "zone 6 0";
        QTest::newRow("containing key only") << "url=zelaudio://action=EnterZone?myzoneid=5"
                                             << "";
        QTest::newRow("no zone") << "url=zelaudio://action=EnterZone?groupid=7"
                                 << "";
        QTest::newRow("zone 0") << "url=zelaudio://action=EnterZone?zoneid=0;groupid=7"
                                << "";
        QTest::newRow("zone overflow") << "url=zelaudio://action=EnterZone?zoneid=4294967301"
                                       << "";
        QTest::newRow("group overflow") << "url=zelaudio://action=EnterZone?zoneid=5;groupid=18446744073709551616"
                                        << "";
        QTest::newRow("negative zone") << "url=zelaudio://action=EnterZone?zoneid=-5"
                                       << "";
        QTest::newRow("blanks and sign") << "url=zelaudio://action=EnterZone?zoneid= +15x;groupid=2"
                                         << "zone 15 2";
        QTest::newRow("subscribe") << "url=zelaudio://action=subscribe?userid=10000001;serviceid=3"
                                   << "follow 10000001 1";
        QTest::newRow("unsubscribe") << "url=zelaudio://action=unsubscribe?userid=10000001;serviceid=3"
                                     << "follow 10000001 0";
        QTest::newRow("subscribe, no user") << "url=zelaudio://action=subscribe?serviceid=3"
                                            << "";
        QTest::newRow("unknown action") << "url=zelaudio://action=Erase?zoneid=5"
                                        << "";
        QTest::newRow("other scheme") << "url=http://action=EnterZone?zoneid=5"
                                      << "";
    }

    void actionUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, request);
        m_main->loadHallInfo();
        watch();
        app().postActionUrl(url);
        QTRY_VERIFY_WITH_TIMEOUT(CPlatformConfig::instance().GetStartParam()->webProtocalPending == 0, kWait);
        QCOMPARE(requests().join(QLatin1Char('|')), request);
    }

    // A link runs once: a repeated event without a new link does nothing.
    void actionRunsOnce()
    {
        m_main->loadHallInfo();
        watch();
        app().postActionUrl(QStringLiteral("url=zelaudio://action=EnterZone?zoneid=5;groupid=7"));
        QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 1, kWait);
        QCoreApplication::postEvent(&app(), new QEvent(EVENT_PROCESS_PARAM));
        QCoreApplication::sendPostedEvents(&app(), EVENT_PROCESS_PARAM);
        QCoreApplication::processEvents();
        QCOMPARE(requests(), QStringList { QStringLiteral("zone 5 7") });
        QCOMPARE(mainLog().count(QStringLiteral("webProtocal=url=zelaudio://action=EnterZone?zoneid=5;groupid=7.")), 1);
        QCOMPARE(QString::fromUtf16(CPlatformConfig::instance().GetStartParam()->webProtocal), QString());
    }

    // Links that arrive together run one after the other, in order.
    void linksRunInArrivalOrder()
    {
        m_main->loadHallInfo();
        watch();
        app().postActionUrl(QStringLiteral("url=zelaudio://action=EnterZone?zoneid=5"));
        app().postActionUrl(QStringLiteral("url=zelaudio://action=subscribe?userid=20001"));
        QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 2, kWait);
        QCOMPARE(requests(), (QStringList { QStringLiteral("zone 5 0"), QStringLiteral("follow 20001 1") }));
        // Run in arrival order.
        const QString log = mainLog();
        QVERIFY(log.indexOf(QStringLiteral("action=EnterZone?zoneid=5"))
            < log.indexOf(QStringLiteral("action=subscribe?userid=20001")));
    }

    // A link that arrives before the login waits and is run by the set-up after it.
    void linkBeforeLoginWaits()
    {
        watch();
        app().postActionUrl(QStringLiteral("url=zelaudio://action=EnterZone?zoneid=8;groupid=1"));
        QCoreApplication::sendPostedEvents(&app(), EVENT_PROCESS_PARAM);
        QCoreApplication::processEvents();
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(CPlatformConfig::instance().GetStartParam()->webProtocalPending, 1);
        m_main->loadHallInfo();
        QCOMPARE(m_requests, QStringList { QStringLiteral("zone 8 1") });
    }

    // The close button's roads: the remembered choice, else the exit tip's answer.
    void closeRoads_data()
    {
        QTest::addColumn<int>("remembered"); // -1: nothing remembered
        QTest::addColumn<int>("tipAnswer"); // -1: cancel
        QTest::addColumn<int>("tips");
        QTest::addColumn<QString>("outcome"); // quit, minimised or stays

        QTest::newRow("remembered quit") << 0 << -1 << 0 << "quit";
        QTest::newRow("remembered tray") << 1 << -1 << 0 << "minimised";
        QTest::newRow("unknown remembered, asked, cancelled") << 7 << -1 << 1 << "stays";
        QTest::newRow("unknown remembered, asked, quit") << 7 << 0 << 1 << "quit";
        QTest::newRow("asked, quit") << -1 << 0 << 1 << "quit";
        QTest::newRow("asked, tray") << -1 << 1 << 1 << "minimised";
        QTest::newRow("asked, cancelled") << -1 << -1 << 1 << "stays";
    }

    void closeRoads()
    {
        QFETCH(int, remembered);
        QFETCH(int, tipAnswer);
        QFETCH(int, tips);
        QFETCH(QString, outcome);
        if (remembered >= 0) {
            clientApp()->setExitRemembered(true);
            clientApp()->setExitOption(uint8_t(remembered));
        }
        m_main->loadHallInfo();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QSignalSpy quitting(m_main, &mainframe::quitting);
        Answerer answer(true, tipAnswer);

        // The window's own close goes the same road and never closes the window itself.
        QVERIFY(!m_main->QWidget::close());

        QCOMPARE(answer.tips, tips);
        QCOMPARE(quitting.count(), outcome == QLatin1String("quit") ? 1 : 0);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->isMinimized(), outcome == QLatin1String("minimised"));
        // No tray in this session: nothing may hide the window without a way back.
        QVERIFY(!m_main->trayIcon());
    }

    void changeUser_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    // Driven through the main menu, as the user does.
    void changeUser()
    {
        QFETCH(bool, yes);
        QSignalSpy quitting(m_main, &mainframe::quitting);
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) { return findAction(menu, bundle("MITEM_CHANGE_USER")); });
        Answerer answer(yes);
        m_main->mainMenu()->exec(QPoint());
        QCOMPARE(answer.texts, QStringList { QStringLiteral("Sign out and sign in as another user?") });
        QCOMPARE(app().bRelogin, yes);
        QCOMPARE(quitting.count(), yes ? 1 : 0);
        QCOMPARE(EngineFixture::calls(QStringLiteral("reportEvent")).contains(QStringLiteral("(4, 1, 0, 0)")), yes);
    }

    // The engine ending the login asks once, whichever road ends it and however often.
    void reloginAskedOnce()
    {
        QSignalSpy quitting(m_main, &mainframe::quitting);
        Answerer answer(true);
        EngineFixture::inject(2000, simNoticeBlock(0));
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, kWait);
        EngineFixture::inject(2000, simNoticeBlock(0));
        EngineFixture::inject(6001, simNoticeBlock(0));
        QVERIFY(EngineFixture::waitIdle());
        // A second question would be on screen by now: every box has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(halvi::test::openBoxes().isEmpty(), kWait);
        QCOMPARE(answer.texts, QStringList { QStringLiteral("You have been signed out. Sign in again?") });
        QCOMPARE(quitting.count(), 1);
        QVERIFY(app().bRelogin);
    }

    void reloginDeclinedStillQuits()
    {
        QSignalSpy quitting(m_main, &mainframe::quitting);
        Answerer answer(false);
        EngineFixture::inject(6001, simNoticeBlock(0));
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, kWait);
        QCOMPARE(answer.texts.size(), 1);
        QVERIFY(!app().bRelogin);
    }

    void trayMenuExit()
    {
        QSignalSpy quitting(m_main, &mainframe::quitting);
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) { return findAction(menu, bundle("IDS_EXIT_AUDIO")); });
        m_main->trayMenu()->exec(QPoint());
        QCOMPARE(quitting.count(), 1);
    }

    // The main menu's Exit quits, whatever the close button is set to do, and never asks what the close button
    // should do.
    void mainMenuExitQuits_data()
    {
        QTest::addColumn<int>("remembered"); // -1: nothing remembered
        QTest::newRow("close button asks") << -1;
        QTest::newRow("close button minimises") << 1;
        QTest::newRow("close button quits") << 0;
    }
    void mainMenuExitQuits()
    {
        QFETCH(int, remembered);
        clientApp()->setExitRemembered(remembered >= 0);
        clientApp()->setExitOption(uint8_t(qMax(remembered, 0)));
        QSignalSpy quitting(m_main, &mainframe::quitting);
        Answerer answer(true, -1);
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) { return findAction(menu, bundle("MITEM_EXIT")); });
        m_main->mainMenu()->exec(QPoint());
        QCOMPARE(answer.tips, 0);
        QCOMPARE(quitting.count(), 1);
    }

    void logFolderEntryOnlyInInternalMode()
    {
        QVERIFY(!findAction(m_main->mainMenu(), QStringLiteral("open log path")));
        CPlatformConfig::instance().GetStartParam()->internal = 1;
        m_main = registry()->replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QVERIFY(findAction(m_main->mainMenu(), QStringLiteral("open log path")));
    }

    // The simulated engine refuses updates unless told to accept the next one.
    void onlineUpdate()
    {
        {
            Answerer answer(true);
            m_main->checkUpdate(0);
            QTRY_COMPARE_WITH_TIMEOUT(
                answer.texts, QStringList { QStringLiteral("The update could not be started.") }, kWait);
        }
        closeBoxes();
        m_control->failNextCall(QStringLiteral("startUpdate"), 1);
        m_main->checkUpdate(1);
        QCOMPARE(EngineFixture::calls(QStringLiteral("startUpdate")).size(), 2);
        {
            Answerer answer(true);
            m_main->checkUpdate(0);
            QTRY_VERIFY_WITH_TIMEOUT(!answer.texts.isEmpty(), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(
                answer.texts, QStringList { QStringLiteral("An update is already running. Please wait.") }, kWait);
        }
        closeBoxes();
        QCOMPARE(EngineFixture::calls(QStringLiteral("startUpdate")).size(), 2);
    }

    // Only a click (mark 1) on the back elements of "return2room" enters the room state.
    void backToRoomNotify_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("mark");
        QTest::addColumn<bool>("room");
        QTest::newRow("click on back.btn") << 13 << "back.btn" << 1 << true;
        QTest::newRow("click on the label") << 13 << "default.label" << 1 << true;
        QTest::newRow("press on back.btn") << 13 << "back.btn" << 0 << false;
        QTest::newRow("other element") << 13 << "item" << 1 << false;
        QTest::newRow("other kind") << 7 << "back.btn" << 1 << false;
    }

    void backToRoomNotify()
    {
        QFETCH(int, kind);
        QFETCH(QString, element);
        QFETCH(int, mark);
        QFETCH(bool, room);
        auto *button = m_main->findChild<UIButton *>(QStringLiteral("return2room"));
        QVERIFY(button);
        QCOMPARE(button->SubItem_Count(), 1);
        QCOMPARE(button->SubItem_Elements(0)->size(), size_t(3));
        QCOMPARE(button->SubItem_Elements(0)->at(0).name(), std::string("g100"));
        QCOMPARE(button->SubItem_Elements(0)->at(1).u16(84), uint16_t(91));

        m_main->show();
        QSignalSpy exitRB(m_main, &mainframe::showExitRB);
        edBase target;
        target.setName(element.toStdString());
        target.setMark(uint8_t(mark));
        treeNotifyData notify;
        notify.kind = uint8_t(kind);
        notify.element = &target;
        emit button->triggerNotify(&notify);
        QCOMPARE(m_main->findChild<QWidget *>(QStringLiteral("return2hall"))->isVisible(), room);
        QCOMPARE(m_main->findChild<QWidget *>(QStringLiteral("Head"))->isVisible(), room);
        QCOMPARE(exitRB.count(), room ? 1 : 0);
    }

    void returnToHall()
    {
        m_main->show();
        m_main->showroom();
        auto *back = m_main->findChild<QPushButton *>(QStringLiteral("return2hall"));
        QVERIFY(back && back->isVisible());
        QSignalSpy exitRB(m_main, &mainframe::showExitRB);
        back->click();
        QVERIFY(!back->isVisible());
        QVERIFY(!m_main->findChild<QWidget *>(QStringLiteral("return2room"))->isVisible());
        QCOMPARE(exitRB.count(), 1);
        QCOMPARE(exitRB.first().first().toBool(), false);
    }

    void skinFromEngine_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("theme");
        QTest::newRow("1") << 1 << "green";
        QTest::newRow("2") << 2 << "blue";
        QTest::newRow("3") << 3 << "black";
        QTest::newRow("4") << 4 << "brown";
        QTest::newRow("unknown") << 9 << "green";
    }

    void skinFromEngine()
    {
        QFETCH(int, skin);
        QFETCH(QString, theme);
        m_control->failNextCall(QStringLiteral("getSkin"), skin);
        m_main = registry()->replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QCOMPARE(GetResourceManager()->theme()->skinName(), theme);
    }

    // A screen no larger than 1024 x 768 shrinks a larger window to 960 x 700.
    void displayChangeFitsSmallScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (area.width() > 1024 && area.height() >= 768)
            QSKIP("needs a screen of at most 1024 x 768");
        m_main->setMinimumSize(0, 0);
        m_main->resize(1200, 900);
        m_main->show();
        AppClock::setSpeedUp(20);
        m_main->display_change(32, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->minimumSize(), QSize(960, 700), kWait);
        QCOMPARE(m_main->size(), QSize(960, 700));
    }

    void roomHeadCentredOnResize()
    {
        m_main->setMinimumSize(0, 0);
        m_main->resize(1001, 700);
        m_main->show();
        auto *head = m_main->findChild<QWidget *>(QStringLiteral("Head"));
        QVERIFY(head);
        QCOMPARE(head->pos(), QPoint(1001 / 2 - 200, 8));
    }

    // News while the window sits in the tray makes the icon flash; a double click opens at most ten waiting
    // items and keeps flashing while more remain, then the icon is still.
    void trayFlashesUntilEverythingIsOpened()
    {
        mainframe::setTrayCheck([] { return true; });
        clientApp()->setExitRemembered(true);
        clientApp()->setExitOption(1);
        m_main->loadHallInfo();
        m_main->show();
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isHidden());
        QSystemTrayIcon *tray = m_main->trayIcon();
        QVERIFY(tray);

        broadcastmgr::instance()->removeAll();
        for (uint32_t zone = 1; zone <= 12; ++zone)
            broadcastmgr::instance()->addMsg(
                zone, broadcasttest::roomUser(zone, QStringLiteral("u")), QStringLiteral("hi"));
        // The icon goes on and off every half second.
        QTRY_VERIFY(tray->icon().isNull());
        QTRY_VERIFY(!tray->icon().isNull());

        emit tray->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(broadcastmgr::instance()->pendingCount(), 2);
        QVERIFY(m_main->isHidden());
        QTRY_VERIFY(tray->icon().isNull());

        emit tray->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(broadcastmgr::instance()->pendingCount(), 0);
        QVERIFY(!tray->icon().isNull());
        // The flashing has stopped: no flash timer is left to take the icon away.
        QVERIFY(!halvi::test::TimerWatch(m_main).running(AppClock::interval(500)));
        halvi::test::settleWindows();
        QVERIFY(!tray->icon().isNull());
        QVERIFY(m_main->isHidden());

        // Without news a double click brings the window back.
        emit tray->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_main->isVisible());
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<broadcastinfo_widget *>(widget))
                widget->deleteLater();
        }
        mainframe::setTrayCheck(&QSystemTrayIcon::isSystemTrayAvailable);
    }

    // A hidden window without a tray icon, or a shown one, does not flash.
    void noFlashWhileShown()
    {
        m_main->show();
        broadcastmgr::instance()->addMsg(3, broadcasttest::roomUser(3, QStringLiteral("u")), QStringLiteral("hi"));
        QVERIFY(!m_main->trayIcon());
        broadcastmgr::instance()->removeAll();
    }

    // Entering a zone through the hall: the sim's 2007 completes the user list and the window shows the room.
    void enteringAZoneShowsTheRoom()
    {
        m_main->loadHallInfo();
        m_main->show();
        QSignalSpy exitRB(m_main, &mainframe::showExitRB);
        m_main->enter_zone(1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->roomView()->isVisible(), kWait);
        QVERIFY(!m_main->hallView()->isVisible());
        QCOMPARE(exitRB.count(), 1);
        QCOMPARE(exitRB.first().first().toBool(), true);
        QVERIFY(m_main->findChild<QWidget *>(QStringLiteral("return2hall"))->isVisible());
        QVERIFY(m_main->findChild<QWidget *>(QStringLiteral("logoutroom"))->isVisible());
        auto *head = m_main->findChild<QWidget *>(QStringLiteral("Head"));
        QVERIFY(head->isVisible());
        // The head bar names the room and counts its users.
        // A short name is shown whole.
        QCOMPARE(head->findChild<QLabel *>(QStringLiteral("head_zonename"))->text(), QStringLiteral("Lobby"));
        QVERIFY(head->findChild<QLabel *>(QStringLiteral("members"))->text().toUInt() > 0);
        // The "return2room" label names the zone.
        auto *back = m_main->findChild<UIButton *>(QStringLiteral("return2room"));
        const edBaseVector *elements = back->SubItem_Elements(0);
        QVERIFY(elements);
        QVERIFY(QString::fromStdU16String(elements->at(2).wideText()).contains(QStringLiteral("Back to room 1")));

        // Back to the hall while still in the room: "return2room" leads back, its label shown whole.
        m_main->onclick_2hall();
        QVERIFY(m_main->hallView()->isVisible());
        QVERIFY(back->isVisible());
        const QString label = QString::fromStdU16String(elements->at(2).wideText());
        const qreal needed = QFontMetricsF(ElementPainter::textFont(elements->at(2))).horizontalAdvance(label);
        QVERIFY2(back->elementRect(0, 2).width() >= needed,
            qPrintable(QStringLiteral("%1 < %2").arg(back->elementRect(0, 2).width()).arg(needed)));
        QVERIFY(back->elementRect(0, 2).right() < back->width());
        QVERIFY(!head->isVisible());
        m_main->onclick_2room();
        QVERIFY(m_main->roomView()->isVisible());

        // Leaving the room without the microphone asks nothing and ends in the hall.
        Answerer answer(false);
        m_control->clearCallLog();
        m_main->on_logoutRoom();
        QTRY_VERIFY(m_main->hallView()->isVisible());
        QVERIFY(answer.texts.isEmpty());
        QVERIFY(!m_main->roomView()->isInRoom());
        QVERIFY(!back->isVisible());
        QVERIFY(!EngineFixture::calls(QStringLiteral("exitZone")).isEmpty());
    }

    // The room view's user panel floats over the main window: its place is asked of the main window by name,
    // on the screen at 259 pixels wide; any other name gives an empty rectangle.
    void floatingUserPanel()
    {
        m_main->show();
        auto *panel = m_main->roomView()->findChild<MaskWidget *>(QStringLiteral("leftmainwidget"));
        QVERIFY(panel);
        QCOMPARE(panel->outerWnd(), static_cast<QWidget *>(m_main));
        const QRect place = m_main->floatUserlistView(QStringLiteral("leftmainwidget"));
        QCOMPARE(place.topLeft(), panel->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(place.size(), QSize(259, panel->height()));
        QCOMPARE(m_main->floatUserlistView(QStringLiteral("usr_listview")), QRect());
        QCOMPARE(m_main->floatUserlistView(QString()), QRect());
    }

    // The own user is the room's anchor: a new head picture, whether its upload was answered or the picture is
    // ready, reaches the room's anchor ticker through the hall; another user's ready picture does not.
    void anchorPictureReachesTheTicker()
    {
        m_main->loadHallInfo();
        m_main->show();
        m_main->enter_zone(1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->roomView()->isVisible(), kWait);
        const uint64_t me = m_main->roomView()->getMicQueue()->myUserId();
        EngineFixture::inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, me));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(m_main->roomView()->roleId(), qulonglong(me));
        PageHarness ticker(m_main->roomView()->widgets().anchorView);
        QVERIFY(ticker.waitLoaded());
        QVERIFY(ticker.record(QStringLiteral("roleHeaderChanged")));
        EngineFixture::inject(zelsim::userImageReadyNotice(me + 1));
        EngineFixture::inject(zelsim::userImageAnswer(0, me));
        EngineFixture::inject(zelsim::userImageReadyNotice(me));
        QVERIFY(EngineFixture::waitIdle());
        const QVariant header = QVariantList { QString::number(me) };
        QTRY_COMPARE(ticker.calls(QStringLiteral("roleHeaderChanged")), (QVariantList { header, header }));
    }

    // While the user holds the microphone or waits for it, leaving asks first; "no" keeps the room.
    void leavingOnTheMicrophoneAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes leaves") << true;
        QTest::newRow("no stays") << false;
    }

    void leavingOnTheMicrophoneAsks()
    {
        QFETCH(bool, yes);
        m_main->loadHallInfo();
        m_main->show();
        m_main->enter_zone(1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->roomView()->isVisible(), kWait);
        MicQueueManager *queue = m_main->roomView()->getMicQueue();
        const uint64_t me = queue->myUserId();
        QVERIFY(me != 0);
        queue->setQueue(&me, 1);
        QVERIFY(queue->isOnMicOrQueued());

        Answerer answer(yes);
        m_main->on_logoutRoom();
        QTRY_COMPARE(answer.texts.size(), 1);
        QCOMPARE(answer.texts.first(), QStringLiteral("You are on the microphone or waiting for it. Leave the room?"));
        QTRY_COMPARE(m_main->roomView()->isInRoom(), !yes);
        QCOMPARE(m_main->hallView()->isVisible(), yes);
    }

    // The bottom bar's exit button leaves as the head bar's does: the question while on the microphone, then
    // the room view empties, the engine leaves the zone once and the window shows the hall; "no" keeps all.
    void bottomBarExitLeavesTheRoom_data()
    {
        QTest::addColumn<bool>("onMic");
        QTest::addColumn<bool>("yes");
        QTest::newRow("off the microphone") << false << false;
        QTest::newRow("on the microphone, yes") << true << true;
        QTest::newRow("on the microphone, no") << true << false;
    }

    void bottomBarExitLeavesTheRoom()
    {
        QFETCH(bool, onMic);
        QFETCH(bool, yes);
        m_main->loadHallInfo();
        m_main->show();
        m_main->enter_zone(1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->roomView()->isVisible(), kWait);
        roomWidget *room = m_main->roomView();
        PageHarness bottom(qobject_cast<cusWebCtrl *>(room->get_webview()));
        QVERIFY(bottom.waitLoaded());
        QVERIFY(bottom.waitFor(QStringLiteral("!!bridge.object('roombottom')")));
        MicQueueManager *queue = room->getMicQueue();
        const uint64_t me = queue->myUserId();
        if (onMic)
            queue->setQueue(&me, 1);
        QVERIFY(EngineFixture::waitIdle());
        const int users = room->userTree()->itemCount();
        QVERIFY(users > 0);
        auto *head = m_main->findChild<QWidget *>(QStringLiteral("Head"));
        QSignalSpy exitRB(m_main, &mainframe::showExitRB);
        m_control->clearCallLog();
        const int exitsLogged = mainLog().count(QStringLiteral("roomLogic::exit_room."));

        Answerer answer(yes);
        bottom.eval(QStringLiteral("document.getElementById('exit').click()"));
        const bool leaves = !onMic || yes;
        if (onMic)
            QTRY_COMPARE(answer.texts,
                QStringList { QStringLiteral("You are on the microphone or waiting for it. Leave the room?") });
        else
            QVERIFY(answer.texts.isEmpty());
        QTRY_COMPARE(m_main->hallView()->isVisible(), leaves);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), leaves ? 1 : 0);
        QCOMPARE(room->isInRoom(), !leaves);
        QCOMPARE(room->isVisible(), !leaves);
        QCOMPARE(head->isVisible(), !leaves);
        QCOMPARE(room->userTree()->itemCount(), leaves ? 0 : users);
        QCOMPARE(queue->isOnMicOrQueued(), onMic && !leaves);
        QCOMPARE(mainLog().count(QStringLiteral("roomLogic::exit_room.")) - exitsLogged, leaves ? 1 : 0);
        QCOMPARE(exitRB.count(), leaves ? 2 : 0);
    }

    void enterGroupRefusesWideZone()
    {
        watch();
        m_main->entergroup(5, 9);
        m_main->entergroup(0x100000005ull, 9);
        QCOMPARE(m_requests, QStringList { QStringLiteral("zone 5 9") });
    }

private:
    // A quit asked of the application makes every later nested event loop (a modal box) return at once;
    // a short run of the application's own loop ends that state, as the program's end would.
    static void endQuit()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    void setActionUrl(const QString &text)
    {
        StartParam *param = CPlatformConfig::instance().GetStartParam();
        std::memset(param->webProtocal, 0, sizeof param->webProtocal);
        std::memcpy(param->webProtocal, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        param->webProtocalPending = text.isEmpty() ? 0 : 1;
    }

    // Enter requests reach the hall view, which announces each through try_enter; anchor follows reach the
    // second engine object.
    void watch()
    {
        m_requests.clear();
        m_control->clearCallLog();
        connect(m_main->hallView(), &hallWidget::try_enter, this, [this](uint32_t zone, uint64_t group) {
            m_requests.append(QStringLiteral("zone %1 %2").arg(zone).arg(group));
        });
    }

    // What was asked, in order: the hall's enter requests, then the anchor follows of the call log.
    QStringList requests() const
    {
        QStringList all = m_requests;
        for (const QString &line : m_control->callLog()) {
            for (const auto &follow : { qMakePair(QStringLiteral("ZelAudioApp::msgsrvSubscribe("), 1),
                     qMakePair(QStringLiteral("ZelAudioApp::msgsrvUnsubscribe("), 0) }) {
                if (line.startsWith(follow.first))
                    all.append(QStringLiteral("follow %1 %2")
                                   .arg(line.mid(follow.first.size()).section(QLatin1Char(')'), 0, 0))
                                   .arg(follow.second));
            }
        }
        return all;
    }

    QTemporaryDir m_appDir;
    ISimControl *m_control = nullptr;
    mainframe *m_main = nullptr;
    QStringList m_requests;
};

HALVI_SHELL_TEST_MAIN(tst_mainframe)
#include "tst_mainframe.moc"
