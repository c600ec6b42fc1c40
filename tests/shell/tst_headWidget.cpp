/*
 * Checks the bar at the head of the main window: the links it builds, the sizes of its parts and
 * how it answers the mouse. The small tests build a bar alone or call the link functions with
 * fixed numbers. The large one signs in to a simulated world, puts the bar on a window and runs
 * one road per data row, noting what happens in a list that is compared with the row's outcome at
 * the end. Start parameters, window factories and the proxy belong to the whole application, so
 * tests that change them set them back.
 */
#include "ShellTestMain.h"

#include "app/AudioApplication.h"
#include "app/CPlatformConfig.h"
#include "framework/AppAccess.h"
#include "framework/RoomTicket.h"
#include "framework/wndManager.h"
#include "room/RoomTestWorld.h"
#include "room/roomLogic.h"
#include "shell/mainwindow/ImageButton.h"
#include "shell/mainwindow/SPushButton.h"
#include "shell/mainwindow/headToolBar.h"
#include "shell/mainwindow/headWidget.h"
#include "shell/small/singinWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// A mouse event as the window system delivers it, with the buttons held.
void sendMouse(QWidget *to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPoint &at)
{
    // The global point is worked out from where the widget lies at the moment of sending, so after
    // a move has shifted the window the same local point gives another global one. The call
    // returns once the event has been handled.
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

} // namespace

class tst_headWidget : public QObject
{
    Q_OBJECT

private slots:
    void zoneNameWidthIsBounded();
    void uncollectHiddenAtStart();
    void webBaseIsSecure_data();
    void webBaseIsSecure();
    void roomLinkHasTicketForm();
    void signinUrlEncodesTarget();
    void toolBarPictures();
    void signinAddressFollowsTheSwitch_data();
    void signinAddressFollowsTheSwitch();
    void roads_data();
    void roads();
};

void tst_headWidget::zoneNameWidthIsBounded()
{
    headWidget bar;
    QCOMPARE(bar.zoneNameLabel()->minimumWidth(), 50);
    QCOMPARE(bar.zoneNameLabel()->maximumWidth(), 195);
    // 300 letters need far more than 195 pixels in an ordinary font, so only the maximum can keep
    // the label narrow. The text is set before the first layout is made.
    bar.zoneNameLabel()->setText(QString(300, QLatin1Char('x')));
    bar.resize(800, 39);
    bar.show();
    QVERIFY(bar.zoneNameLabel()->width() <= 195);
}

void tst_headWidget::uncollectHiddenAtStart()
{
    headWidget bar;
    // isHidden is asked instead of isVisible because the bar is not shown: isVisible would be
    // false for both buttons and tell nothing apart.
    QVERIFY(bar.uncollectButton()->isHidden());
    QVERIFY(!bar.collectButton()->isHidden());
    QCOMPARE(bar.save_zone(), 0u); // no room logic: nothing happens
}

void tst_headWidget::webBaseIsSecure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    // A text without a scheme gets https and keeps its port, a plain http one changes to https and
    // loses its closing slash, and one already in that form stays unchanged.
    QTest::newRow("bare host") << "gate.halvi.example:8000"
                               << "https://gate.halvi.example:8000";
    QTest::newRow("plain http") << "http://www.halvi.example/"
                                << "https://www.halvi.example";
    QTest::newRow("https kept") << "https://www.halvi.example"
                                << "https://www.halvi.example";
}

void tst_headWidget::webBaseIsSecure()
{
    QFETCH(QString, text);
    QFETCH(QString, base);
    QCOMPARE(webBase(text), base);
}

void tst_headWidget::roomLinkHasTicketForm()
{
    // The numbers are chosen for their width: 12345678901 does not fit in 32 bits and 4000000000
    // fits only unsigned. If either were cut or signed, the link would show another number.
    const QString text = roomTicketText(12345678901ull, 4000000000u, 77ull);
    QVERIFY2(text.endsWith(QStringLiteral("/live/ticket-12345678901-4000000000-77.html")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(ID:4000000000")));
    QVERIFY(text.contains(QStringLiteral(" https://")));
    QVERIFY(text.size() <= 1023);
}

void tst_headWidget::signinUrlEncodesTarget()
{
    const QString url = headWidget::signinUrl(42);
    QVERIFY2(url.startsWith(QStringLiteral("https://")), qPrintable(url));
    const QString marker = QStringLiteral("/plat/login?ReturnUrl=");
    QVERIFY(url.contains(marker));
    // What follows the marker is the target address. A raw slash or question mark in it would mean
    // that it was not encoded as one query value; decoded, it must name the zone asked for.
    const QString target = url.mid(url.indexOf(marker) + marker.size());
    QVERIFY(!target.contains(QLatin1Char('/')) && !target.contains(QLatin1Char('?')));
    QVERIFY(QUrl::fromPercentEncoding(target.toLatin1()).endsWith(QStringLiteral("/plat/user/signin?zoneid=42")));
}

void tst_headWidget::toolBarPictures()
{
    headToolBar bar;
    QCOMPARE(bar.size(), QSize(105, 18));
    QCOMPARE(bar.feedbackButton()->size(), QPixmap(QStringLiteral(":/client/settings_normal.png")).size());
    // A picture missing from the resources has the size 0 by 0, and an empty button could match
    // that, so the picture must also be shown to load.
    QVERIFY(!QPixmap(QStringLiteral(":/client/settings_normal.png")).isNull());
    QVERIFY(bar.logoutButton()->isHidden());
}

// The sign-in page's site is the internal one exactly when the client was started with "internaladdress"; the
// internal start of the client ("innerstart") does not choose it.
void tst_headWidget::signinAddressFollowsTheSwitch_data()
{
    QTest::addColumn<int>("inaddress");
    QTest::addColumn<int>("internal");
    QTest::addColumn<QString>("key");
    QTest::newRow("neither") << 0 << 0 << "IDS_OUTSIDE_ADDRESS";
    QTest::newRow("internaladdress") << 1 << 0 << "IDS_INTERNAL_ADDRESS";
    QTest::newRow("internal start only") << 0 << 1 << "IDS_OUTSIDE_ADDRESS";
}

void tst_headWidget::signinAddressFollowsTheSwitch()
{
    QFETCH(int, inaddress);
    QFETCH(int, internal);
    QFETCH(QString, key);
    // The parameters are one object for the whole application. They go back to 0 before the first
    // check, because a failing check leaves the function at once and would hand the changed values
    // to later tests.
    StartParam *param = CPlatformConfig::instance().GetStartParam();
    param->inaddress = inaddress;
    param->internal = internal;
    const QString url = headWidget::signinUrl(7);
    param->inaddress = 0;
    param->internal = 0;
    const QString base = webBase(AudioApplication::instance()->GetString(key));
    // The two sites must differ; if they were equal, the checks below would pass whichever one was
    // chosen.
    QVERIFY(base
        != webBase(AudioApplication::instance()->GetString(key == QLatin1String("IDS_OUTSIDE_ADDRESS")
                ? QStringLiteral("IDS_INTERNAL_ADDRESS")
                : QStringLiteral("IDS_OUTSIDE_ADDRESS"))));
    QVERIFY2(url.startsWith(base + QStringLiteral("/plat/login?ReturnUrl=")), qPrintable(url));
    QVERIFY(QUrl::fromPercentEncoding(url.toLatin1()).endsWith(base + QStringLiteral("/plat/user/signin?zoneid=7")));
}

// The head bar as a user meets it in a room of zone 7 (group 701), on a stand-in main window: each road and
// what it left behind, in order.
void tst_headWidget::roads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("manager");
    // The outcome is compared as a whole list, so an entry too many, missing or out of order fails
    // the row.
    QTest::addColumn<QStringList>("outcome");
    QTest::newRow("copy the room link") << "airlink" << false
                                        << QStringList { "clipboard: ticket", "airlinktip shown" };
    QTest::newRow("sign-in page, twice") << "signin" << false
                                         << QStringList { "signin windows 1", "signin windows 1", "signin shown" };
    QTest::newRow("zone name, manager") << "zonename" << true << QStringList { "zoneinfoset 7 7" };
    QTest::newRow("zone name, visitor") << "zonename" << false << QStringList { "zoneinfo 7 7" };
    QTest::newRow("drag the bar") << "drag" << false << QStringList { "moved 30,20" };
    QTest::newRow("drag a maximised window") << "drag maximised" << false << QStringList { "not moved" };
    QTest::newRow("double-click the bar") << "double-click" << false << QStringList { "maximised", "restored" };
    // The event filter: the bar's children never start a drag or a maximise, take only the left button, and
    // a left press on the link tip hides it.
    QTest::newRow("double-click the zone name") << "double-click child" << false << QStringList { "restored" };
    QTest::newRow("drag from a button") << "drag child" << false << QStringList { "not moved" };
    QTest::newRow("right press on the link button") << "right press" << false << QStringList { "not down" };
    QTest::newRow("left press on the link tip")
        << "press tip" << false << QStringList { "airlinktip shown", "airlinktip hidden" };
    QTest::newRow("first show") << "show" << false
                                << QStringList { "signintip shown", "tip flag set", "signintip not shown again" };
}

void tst_headWidget::roads()
{
    QFETCH(QString, road);
    QFETCH(bool, manager);
    QFETCH(QStringList, outcome);
    using namespace roomtest;
    // One record in the world makes user 10001 a manager. For a visitor it is cut out by its exact
    // text, so a change to its spelling in the world would leave the user a manager here.
    QString json = world();
    if (!manager)
        json.replace(QStringLiteral("{\"userId\": 10001, \"identity\": 6}, "), QString());
    QVERIFY(EngineFixture::loadWorld(json));
    QVERIFY(EngineFixture::signIn());
    QVERIFY(enterZone());
    // The sign-in page is a site of the web: here it never leaves the machine.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    // Set before the window is shown, since the first show reads it. The show road starts with the
    // tip not yet shown; on the others it counts as shown already.
    clientApp()->setTipShownFlag(road != QLatin1String("show"));

    QStringList happened;
    wndManager *windows = AudioApplication::instance()->getWndManager();
    windows->showZoneinfoWnd.setFactory([&](uint32_t zone, uint64_t group) -> zoneinfoWidget * {
        happened << QStringLiteral("zoneinfo %1 %2").arg(zone).arg(group);
        return nullptr;
    });
    windows->showZoneinfosetWnd.setFactory([&](uint32_t zone, uint64_t group) -> zoneinfosetWidget * {
        happened << QStringLiteral("zoneinfoset %1 %2").arg(zone).arg(group);
        return nullptr;
    });
    // Declared before the window and so destroyed after it: the bar is a child of the window and
    // has been given a pointer to this logic.
    roomLogic logic;
    logic.setZoneId(kZone);
    logic.setGroupId(kLobby);
    QWidget main;
    main.resize(800, 600);
    main.move(100, 100);
    auto *bar = new headWidget(&main);
    bar->setRoomLogic(&logic);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *airlink = bar->findChild<QPushButton *>(QStringLiteral("airlink"));
    auto *signin = bar->findChild<QPushButton *>(QStringLiteral("signin"));
    auto *airlinkTip = bar->findChild<QWidget *>(QStringLiteral("airlinktip"));
    auto *signinTip = bar->findChild<QWidget *>(QStringLiteral("signintip"));
    QVERIFY(airlink && signin && airlinkTip && signinTip);
    // Taken once the window is on the screen, because the window system may have put it elsewhere
    // than the 100,100 asked for.
    const QPoint home = main.pos();
    auto place = [&] {
        happened << (main.pos() == home
                ? QStringLiteral("not moved")
                : QStringLiteral("moved %1,%2").arg(main.x() - home.x()).arg(main.y() - home.y()));
    };
    // From (2, 2) to (32, 22) is 30 right and 20 down, which gives the "moved 30,20" of the plain
    // drag. The move event names no button of its own but has the left one among the held buttons.
    auto drag = [&](QWidget *from) {
        sendMouse(from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
        sendMouse(from, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(32, 22));
        sendMouse(from, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(32, 22));
    };

    if (road == QLatin1String("airlink")) {
        QApplication::clipboard()->clear();
        QTest::mouseClick(airlink, Qt::LeftButton);
        const QString ticket = roomTicketText(kMe, kZone, kLobby);
        happened << (QApplication::clipboard()->text() == ticket ? QStringLiteral("clipboard: ticket")
                                                                 : QApplication::clipboard()->text());
        if (airlinkTip->isVisible())
            happened << QStringLiteral("airlinktip shown");
    } else if (road == QLatin1String("signin")) {
        QPointer<QWidget> first;
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(signin, Qt::LeftButton);
            QWidget *window = windows->getWnd(QStringLiteral("singinWidget"));
            if (!first)
                first = window;
            // Counts 1 while the second click finds the window the first one made; no window, or
            // another one beside the first, counts 2.
            happened << QStringLiteral("signin windows %1").arg(window && window == first ? 1 : 2);
        }
        if (first && first->isVisible())
            happened << QStringLiteral("signin shown");
        windows->removeWnd(QStringLiteral("singinWidget"), true);
    } else if (road == QLatin1String("zonename")) {
        QTest::mouseClick(bar->zoneNameStrip(), Qt::LeftButton);
    } else if (road == QLatin1String("drag")) {
        drag(bar);
        place();
    } else if (road == QLatin1String("drag maximised")) {
        main.showMaximized();
        // A maximised window need not lie at home, so its own place is the reference here.
        const QPoint maximised = main.pos();
        drag(bar);
        happened << (main.pos() == maximised ? QStringLiteral("not moved") : QStringLiteral("moved"));
    } else if (road == QLatin1String("double-click") || road == QLatin1String("double-click child")) {
        QWidget *target = road == QLatin1String("double-click") ? static_cast<QWidget *>(bar) : bar->zoneNameStrip();
        // The bar gets two double-clicks, to maximise and to restore. The zone name gets one, as
        // the condition holds for it only while i is 0; had that one maximised the window, the
        // list would say so.
        for (int i = 0; i < 2 && (i == 0 || target == bar); ++i) {
            sendMouse(target, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
            happened << (main.isMaximized() ? QStringLiteral("maximised") : QStringLiteral("restored"));
        }
    } else if (road == QLatin1String("drag child")) {
        drag(airlink);
        place();
    } else if (road == QLatin1String("right press")) {
        sendMouse(airlink, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(2, 2));
        happened << (airlink->isDown() ? QStringLiteral("down") : QStringLiteral("not down"));
        sendMouse(airlink, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(2, 2));
    } else if (road == QLatin1String("press tip")) {
        QTest::mouseClick(airlink, Qt::LeftButton);
        happened << (airlinkTip->isVisible() ? QStringLiteral("airlinktip shown") : QStringLiteral("no tip"));
        sendMouse(airlinkTip, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
        happened << (airlinkTip->isVisible() ? QStringLiteral("airlinktip shown")
                                             : QStringLiteral("airlinktip hidden"));
    } else if (road == QLatin1String("show")) {
        if (signinTip->isVisible())
            happened << QStringLiteral("signintip shown");
        if (clientApp()->getTipShownFlag())
            happened << QStringLiteral("tip flag set");
        // The tip is hidden by hand, so if it were visible after the second show, that show would
        // have opened it.
        signinTip->hide();
        bar->hide();
        bar->show();
        if (!signinTip->isVisible())
            happened << QStringLiteral("signintip not shown again");
    }
    // The factories write to a list of this function, so they are taken back before it goes. The
    // comparison is last because a failing one returns at once and would leave the proxy set for
    // the next row.
    windows->showZoneinfoWnd.setFactory({});
    windows->showZoneinfosetWnd.setFactory({});
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QCOMPARE(happened, outcome);
}

HALVI_SHELL_TEST_MAIN(tst_headWidget)
#include "tst_headWidget.moc"
