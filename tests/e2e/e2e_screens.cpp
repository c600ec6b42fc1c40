// The real Halvi program on two monitors side by side under a window manager: the user drags the main window onto
// the second monitor, which is then unplugged or made smaller, or maximises it there first; or plugs a monitor in
// left of the one in use. The windows come back whole onto what is left, their title bars and buttons on the
// screens, not a sliver at the edge of the first monitor nor piled at its corner.
// Those cases run on an X server of two monitors (see the tests' CMakeLists), and fail where Qt sees one screen.
// On one small screen (a laptop's 1024 x 600, 960 x 700 with a task bar, or 800 x 600, narrower than the window), the
// main window opens after sign-in, and stands after Maximise, with its title bar's buttons on the screen, and they
// answer a hand's click.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"
#include "support/TwoScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::TwoScreens;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kLog = QStringLiteral("screens");
// The main window on a 1024 x 768 screen, and a point of its title bar to drag it by.
const QString kMain = QStringLiteral("@960x700");
constexpr QPoint kMainSize { 960, 700 };
constexpr QPoint kTitle { 300, 12 };
// The main window's title bar: 46 rows high; its buttons 30 pixels wide from the right inside the frame's 3-pixel
// margin (close, maximise, minimise), 24 high.
constexpr int kTitleHeight = 46;
constexpr QPoint kCloseButton { kMainSize.x() - 3 - 15, 12 };
constexpr QPoint kMaximiseButton { kMainSize.x() - 3 - 15 - 30, 12 };
constexpr QPoint kMinimiseButton { kMainSize.x() - 3 - 15 - 2 * 30, 12 };
// The close question asked when no choice is remembered.
const QString kCloseQuestion = QStringLiteral("@356x217");
const QRect kFirst = TwoScreens::kFirst;
const QRect kSecond = TwoScreens::kSecond;
// The two system messages of the world the cases give the client: they stay until closed.
const QSize kLowerMessage(322, 178);
const QSize kUpperMessage(322, 150);

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

} // namespace

class e2e_screens : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    bool m_monitorsChanged = false;

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_session)
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_screens_%1_failed.png")
                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client.reset();
        m_session.reset();
        if (m_monitorsChanged) {
            m_monitorsChanged = false;
            QVERIFY(TwoScreens::restore());
            QTRY_VERIFY(TwoScreens::atStart());
        }
    }

    void theMainWindowComesBackWhenItsScreenChanges_data()
    {
        QTest::addColumn<QStringList>("change");
        // The second monitor, made too small for the main window, or taken away: the first holds it whole.
        QTest::newRow("the second monitor shrinks") << QStringList { "--output", "DUMMY1", "--mode", "800x600" };
        QTest::newRow("the second monitor is unplugged") << QStringList { "--output", "DUMMY1", "--off" };
    }

    void theMainWindowComesBackWhenItsScreenChanges()
    {
        QFETCH(QStringList, change);
        HALVI_NEED_TWO_SCREENS();
        QString main;
        startOnTheSecondMonitor(&main);
        if (QTest::currentTestFailed())
            return;

        m_monitorsChanged = true;
        QVERIFY(TwoScreens::xrandr(change));
        // Whole on the first monitor, its title bar's buttons with it.
        QRect place;
        const auto kept = [&] { return kFirst.contains(place = XTool::windowRect(main)); };
        QVERIFY2(E2eWait::waitUntil(kept, kWaitMs),
            qPrintable(QStringLiteral("the main window stands %1").arg(rectText(place))));
        QVERIFY(m_session->shots().saveScreen(
            QStringLiteral("e2e_screens_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
        QCOMPARE(m_client->state(), QProcess::Running);
    }

    // With the second monitor unplugged, the client's windows (the main window, two messages) on the first; a
    // monitor is then plugged in left of it. For a moment the first monitor stands at its new place with no area:
    // the windows are not piled at the desktop's corner, each stays whole on a screen.
    void aMonitorPluggedInOnTheLeft()
    {
        HALVI_NEED_TWO_SCREENS();
        m_monitorsChanged = true;
        QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--off" }));
        QTRY_COMPARE(QGuiApplication::screens().size(), 1);
        startWithMessages(kFirst);
        if (QTest::currentTestFailed())
            return;
        const QString pid = XTool::pidOf(*m_client);
        const QStringList targets { pid + kMain, pid + sizeText(kLowerMessage), pid + sizeText(kUpperMessage) };
        QVector<QRect> before;
        E2E_WAIT(std::all_of(targets.cbegin(), targets.cend(),
                     [](const QString &target) { return kFirst.contains(XTool::windowRect(target)); }),
            kWaitMs);
        for (const QString &target : targets)
            before.append(XTool::windowRect(target));

        QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--mode", "1024x768", "--left-of", "DUMMY0" }));
        QTRY_VERIFY(
            QGuiApplication::screens().size() == 2 && QGuiApplication::primaryScreen()->availableGeometry() == kSecond);
        // Long enough for the client to have placed its windows on the screens as they settled.
        QTest::qWait(5000);
        QVector<QRect> after;
        for (const QString &target : targets)
            after.append(XTool::windowRect(target));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_screens_plugged_in_on_the_left.png")));
        // Each whole on a screen, the messages not over each other; the main window where it was, or moved with its
        // monitor (the messages keep to the monitor they opened on).
        for (int i = 0; i < targets.size(); ++i) {
            QVERIFY2(kFirst.contains(after[i]) || kSecond.contains(after[i]),
                qPrintable(
                    QStringLiteral("%1 went from %2 to %3").arg(targets[i], rectText(before[i]), rectText(after[i]))));
        }
        QVERIFY2(after[0] == before[0] || after[0] == before[0].translated(kSecond.left(), 0),
            qPrintable(
                QStringLiteral("the main window went from %1 to %2").arg(rectText(before[0]), rectText(after[0]))));
        QVERIFY(!after[1].intersects(after[2]));
    }

    // The main window maximised on the second monitor, which is then unplugged: the window manager maximises it
    // again on the first. Restored by a double click on its title, where it stood before is off every screen; it
    // comes back whole onto the first.
    void aMaximisedMainWindowRestoredAfterItsMonitorWent()
    {
        HALVI_NEED_TWO_SCREENS();
        QString main;
        startOnTheSecondMonitor(&main);
        if (QTest::currentTestFailed())
            return;
        const QString pid = XTool::pidOf(*m_client);
        QVERIFY(XTool::act(
            { QStringLiteral("doubleclick"), main, QString::number(kTitle.x()), QString::number(kTitle.y()) }));
        E2E_WAIT(XTool::windowRect(pid) == kSecond, kWaitMs);

        m_monitorsChanged = true;
        QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--off" }));
        E2E_WAIT(XTool::windowRect(pid) == kFirst, kWaitMs);
        QVERIFY(XTool::act(
            { QStringLiteral("doubleclick"), pid, QString::number(kTitle.x()), QString::number(kTitle.y()) }));
        QRect place;
        QVERIFY2(E2eWait::waitUntil([&] { return kFirst.contains(place = XTool::windowRect(main)); }, kWaitMs),
            qPrintable(QStringLiteral("the main window was restored to %1").arg(rectText(place))));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_screens_restored_after_unplug.png")));
        QCOMPARE(m_client->state(), QProcess::Running);
    }

    // The main window maximised on the first monitor, which then shrinks below the window's minimum size: the
    // window manager keeps it maximised at that size, its buttons in the gap before the second monitor. It comes
    // back whole onto the second, which holds it, and its buttons answer a hand's click.
    void aMaximisedMainWindowOnAMonitorThatShrinks()
    {
        HALVI_NEED_TWO_SCREENS();
        QString main;
        QRect place;
        startInTheHall(&main, &place);
        if (QTest::currentTestFailed())
            return;
        const QString pid = XTool::pidOf(*m_client);
        QVERIFY2(kFirst.contains(place), qPrintable(rectText(place)));
        QVERIFY(XTool::handClick(main, kMaximiseButton));
        E2E_WAIT(XTool::windowRect(pid) == kFirst, kWaitMs);

        m_monitorsChanged = true;
        QVERIFY(TwoScreens::shrinkFirst());
        QTRY_VERIFY(TwoScreens::firstShrunk());
        QVERIFY2(E2eWait::waitUntil([&] { return kSecond.contains(place = XTool::windowRect(main)); }, kWaitMs),
            qPrintable(QStringLiteral("the main window stands %1").arg(rectText(XTool::windowRect(pid)))));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_screens_maximised_on_a_shrinking_monitor.png")));
        minimiseByHand(main);
        QCOMPARE(m_client->state(), QProcess::Running);
    }

    // Started by an action link into a room with the pointer on the second monitor, or into the hall: the main
    // window opens on the pointer's monitor, and the two system messages of the start stack together on it.
    void theStartMessagesOnTheMainWindowsMonitor_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QRect>("monitor");
        QTest::newRow("into a room on the second monitor") << true << kSecond;
        QTest::newRow("into the hall on the second monitor") << false << kSecond;
        QTest::newRow("into a room on the first monitor") << true << kFirst;
    }

    void theStartMessagesOnTheMainWindowsMonitor()
    {
        QFETCH(bool, link);
        QFETCH(QRect, monitor);
        HALVI_NEED_TWO_SCREENS();
        startWithMessages(monitor, link);
        if (QTest::currentTestFailed())
            return;
        const QString pid = XTool::pidOf(*m_client);
        const QStringList targets { pid + kMain, pid + sizeText(kLowerMessage), pid + sizeText(kUpperMessage) };
        QVector<QRect> places(targets.size());
        const auto together = [&] {
            for (int i = 0; i < targets.size(); ++i)
                places[i] = XTool::windowRect(targets[i]);
            return std::all_of(places.cbegin(), places.cend(), [&](const QRect &place) {
                return monitor.contains(place);
            }) && !places[1].intersects(places[2]);
        };
        const bool met = E2eWait::waitUntil(together, kWaitMs);
        QVERIFY(m_session->shots().saveScreen(
            QStringLiteral("e2e_screens_start_messages_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
        QVERIFY2(met,
            qPrintable(QStringLiteral("the main window %1, the messages %2 and %3")
                           .arg(rectText(places[0]), rectText(places[1]), rectText(places[2]))));
    }

    // On one small screen, under a window manager: after sign-in, or after a click of a hand on Maximise, the main
    // window's title bar lies on the screen's work area, the rest of the window past its bottom where the screen is
    // lower than the window; on a screen narrower than the window, its right end with the buttons lies on the area
    // and the rest runs past its left edge. A click of a hand on each of its buttons then does what the button says.
    // The window manager may place the window elsewhere than the client put it; the client moves it back.
    void theTitleBarOnASmallScreen_data()
    {
        QTest::addColumn<bool>("maximiseFirst");
        QTest::addColumn<QPoint>("button");
        for (const bool maximiseFirst : { false, true }) {
            const char *road = maximiseFirst ? "after Maximise" : "after sign-in";
            QTest::addRow("%s, minimise: minimised", road) << maximiseFirst << kMinimiseButton;
            QTest::addRow("%s, maximise: as far as the screen allows", road) << maximiseFirst << kMaximiseButton;
            QTest::addRow("%s, close: the close question", road) << maximiseFirst << kCloseButton;
        }
    }

    void theTitleBarOnASmallScreen()
    {
        QFETCH(bool, maximiseFirst);
        QFETCH(QPoint, button);
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        // A screen narrower than the window cannot show it maximised with its buttons: Maximise leaves it as it is.
        const bool maximisable = area.width() >= kMainSize.x();
        QString main;
        QRect place;
        startInTheHall(&main, &place);
        if (QTest::currentTestFailed())
            return;
        const QString pid = XTool::pidOf(*m_client);
        QVERIFY2(E2eWait::waitUntil([&] { return titleOnTheArea(place = XTool::windowRect(main), area); }, kWaitMs),
            qPrintable(
                QStringLiteral("the main window stands %1 on a work area of %2").arg(rectText(place), rectText(area))));
        // Where the screen is lower than the window, the window keeps its size, its top on the area's top.
        if (area.height() < kMainSize.y())
            QCOMPARE(place.top(), area.top());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(':'), 0, 0);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_screens_small_%1x%2_%3.png")
                                                  .arg(screen->size().width())
                                                  .arg(screen->size().height())
                                                  .arg(QString(tag)
                                                           .replace(QLatin1String(", "), QLatin1String("_"))
                                                           .replace(QLatin1Char(' '), QLatin1Char('_')))));

        bool maximised = false;
        if (maximiseFirst)
            maximiseByHand(pid, maximisable, &maximised, area);
        if (QTest::currentTestFailed())
            return;
        if (button == kMinimiseButton) {
            // The window manager's state is asked of the main window by its size, which a maximised one changed.
            minimiseByHand(pid + sizeText(XTool::windowRect(pid).size()));
        } else if (button == kMaximiseButton) {
            maximiseByHand(pid, maximisable, &maximised, area);
        } else {
            clickTitleButton(pid, button);
            E2E_WAIT(XTool::windowRect(pid + kCloseQuestion).isValid(), kWaitMs);
        }
        QCOMPARE(m_client->state(), QProcess::Running);
    }

private:
    static QString sizeText(const QSize &size) { return QStringLiteral("@%1x%2").arg(size.width()).arg(size.height()); }

    // Whether the main window's title bar lies on the area: whole, or, where the window is wider than the area, its
    // right end with the buttons, the rest past the area's left edge.
    static bool titleOnTheArea(const QRect &place, const QRect &area)
    {
        const QRect title(place.topLeft(), QSize(place.width(), kTitleHeight));
        return area.contains(title.topRight()) && area.contains(title.bottomRight())
            && (area.contains(title.topLeft()) || (place.width() > area.width() && title.top() >= area.top()));
    }

    // A click of a hand on a button of the main window's title bar, at its place from the window's right end whatever
    // the window's width (a maximised one is wider). The caller sees a failure in QTest::currentTestFailed.
    static void clickTitleButton(const QString &main, const QPoint &button)
    {
        const QRect place = XTool::windowRect(main);
        QVERIFY(place.isValid());
        QVERIFY(XTool::handClick(main, QPoint(place.width() - (kMainSize.x() - button.x()), button.y())));
    }

    // A click of a hand on the main window's maximise button: a window its screen can show maximised is maximised, or
    // restored when it was (*maximised says which it is then). One its screen cannot show so stays as it is: the
    // close question that a click on close then brings shows that the client has taken the click on maximise, and
    // the window is seen not maximised, its title bar on the area, before the question is closed again. The caller
    // sees a failure in QTest::currentTestFailed.
    static void maximiseByHand(const QString &pid, bool maximisable, bool *maximised, const QRect &area)
    {
        clickTitleButton(pid, kMaximiseButton);
        if (QTest::currentTestFailed())
            return;
        if (maximisable) {
            *maximised = !*maximised;
            waitForTheState(pid, *maximised, area);
            return;
        }
        clickTitleButton(pid, kCloseButton);
        if (QTest::currentTestFailed())
            return;
        const QString question = pid + kCloseQuestion;
        E2E_WAIT(XTool::windowRect(question).isValid(), kWaitMs);
        waitForTheState(pid, false, area);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(XTool::act({ QStringLiteral("close"), question }));
        E2E_WAIT(!XTool::windowRect(question).isValid(), kWaitMs);
    }

    // Waits until the window manager keeps the main window maximised or not, as expected, with its title bar on the
    // area; maximised, never below its minimum size. The caller sees a failure in QTest::currentTestFailed.
    static void waitForTheState(const QString &pid, bool maximised, const QRect &area)
    {
        QRect place;
        bool state = false;
        QVERIFY2(E2eWait::waitUntil(
                     [&] {
                         state = XTool::xtool({ QStringLiteral("maximised"), pid }) == 0;
                         place = XTool::windowRect(pid);
                         return state == maximised && titleOnTheArea(place, area) && place.width() >= kMainSize.x()
                             && place.height() >= kMainSize.y();
                     },
                     kWaitMs),
            qPrintable(QStringLiteral("the main window stands %1, %2, on a work area of %3")
                           .arg(rectText(place), state ? "maximised" : "not maximised", rectText(area))));
    }

    // The client in its hall, with no system messages, its main window opened on the first screen where the pointer
    // is; the target of the main window in *main, its place on the screen in *place. The caller sees a failure in
    // QTest::currentTestFailed.
    void startInTheHall(QString *main, QRect *place)
    {
        QCursor::setPos(kFirst.center());
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("signInTipShown"), true } }));
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("sysPops"), QJsonArray() } }));
        m_client = m_session->enterHall(kLog);
        QVERIFY(m_client);
        *main = XTool::pidOf(*m_client) + kMain;
        E2E_WAIT((*place = XTool::windowRect(*main)).isValid(), kWaitMs);
    }

    // A hand's click on the main window's minimise button minimises it. The caller sees a failure in
    // QTest::currentTestFailed.
    static void minimiseByHand(const QString &main)
    {
        clickTitleButton(main, kMinimiseButton);
        if (QTest::currentTestFailed())
            return;
        QString state;
        QVERIFY2(E2eWait::waitUntil([&] { return (state = XTool::wmState(main)) == QLatin1String("iconic"); }, kWaitMs),
            qPrintable(QStringLiteral("the main window is %1").arg(state)));
    }

    // The client in its hall, its main window dragged by its title wholly onto the second monitor; the target of
    // the main window in *main. The caller sees a failure in QTest::currentTestFailed.
    void startOnTheSecondMonitor(QString *main)
    {
        QRect place;
        startInTheHall(main, &place);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(kFirst.contains(place), qPrintable(rectText(place)));
        QVERIFY(XTool::act({ QStringLiteral("drag"), *main, QString::number(kTitle.x()), QString::number(kTitle.y()),
            QString::number(kSecond.left() + 40 - place.left()), QStringLiteral("0") }));
        E2E_WAIT(kSecond.contains(place = XTool::windowRect(*main)), kWaitMs);
    }

    // The client in its hall, or with link in a room by an action link, its main window opened on the monitor with
    // the pointer there, and two system messages that stay until closed stacked on the main window's monitor. The
    // caller sees a failure in QTest::currentTestFailed.
    void startWithMessages(const QRect &monitor, bool link = false)
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("signInTipShown"), true } }));
        const auto message = [](int id, const QString &text, int height) {
            return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), 1 },
                { QStringLiteral("content"), text },
                { QStringLiteral("format"),
                    QJsonObject { { QStringLiteral("show_time"), 0 }, { QStringLiteral("height"), height } } } };
        };
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("sysPops"),
            QJsonArray { message(601, QStringLiteral("The lower message"), kLowerMessage.height()),
                message(602, QStringLiteral("The upper message"), kUpperMessage.height()) } } }));
        // The main window opens on the monitor with the pointer, and the messages on the main window's.
        QCursor::setPos(monitor.center());
        // Zone 1001 of the demo world, its group "Music corner".
        m_client = link ? m_session->enterRoom(1001, 1001001, kLog) : m_session->enterHall(kLog);
        QVERIFY(m_client);
    }
};

HALVI_TEST_MAIN(e2e_screens)
#include "e2e_screens.moc"
