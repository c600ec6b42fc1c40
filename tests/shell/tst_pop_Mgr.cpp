/*
 * Checks the system message pop-ups from three sides: notices sent by the simulated engine through
 * a hidden main window, raw notice blocks, and direct calls of the manager. The manager lays
 * windows out from the bottom right corner, shows three at a time and acknowledges a message to
 * the engine when it is shown or moved up, so the cases compare window positions with the engine's
 * call log. The manager, call log, mouse position and clock speed are shared by the cases; init
 * and cleanup put them back in between. The last case shuts the application down, so new cases
 * belong before it.
 */
#include "ShellTestMain.h"
#include "support/AppTestMain.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TimerWatch.h"
#include "support/TwoScreens.h"

#include "support/EngineFixture.h"
#include "tests/engine/SimEngineFixture.h"

#include "app/AudioApplication.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppClock.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "shell/popups/pop_Mgr.h"
#include "shell/popups/pop_widget.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebFrame>
#include <QWebSettings>
#include <QtEndian>
#include <QtTest>

using halvi::test::EngineFixture;
using halvi::test::TwoScreens;

using halvi::test::PageHarness;

namespace {

// Stands in for the main window and its hall view: every pop-up notice goes to the manager, as the hall view
// hands it on.
class HallStandIn : public SelfWnd
{
public:
    explicit HallStandIn(QWidget *parent)
        : SelfWnd(parent)
    { }
    // Other notice codes are dropped, and the manager's answer is not looked at, so a refused
    // notice shows itself in these tests only by a missing window or acknowledgement.
    void onServerMsg(uint code, DataHead *data) override
    {
        if (code == C_SYS_POP_NOTIFY)
            pop_Mgr::instance()->AddSysPopNotice(data);
    }
};

pop_Mgr *manager()
{
    return pop_Mgr::instance();
}

// The extra text goes in unchanged before the closing brace, so it must begin with its own comma:
// 200 with ,"position":1 gives {"height":200,"position":1}.
QByteArray heightFormat(int height, const QByteArray &more = QByteArray())
{
    return "{\"height\":" + QByteArray::number(height) + more + "}";
}

QRect area()
{
    // The available area leaves out task bars and docks, so the expected positions hold on a
    // desktop that has them.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Where a stacked window of this size belongs.
QPoint stacked(const QSize &size, int offset)
{
    // QRect::right() and bottom() name the last pixel inside, one less than left plus width. On an
    // area of 1024 x 768 at the origin, a 322 x 178 window with offset 0 belongs at (1023 - 322,
    // 767 - 178) = (701, 589). It ends at column 1022 and row 766, which leaves one free pixel at
    // the right and at the bottom.
    return QPoint(area().right() - size.width(), area().bottom() - size.height() - offset);
}

// Looks at Qt's own list instead of the manager's, so a window that the manager has forgotten but
// that is not yet deleted still counts. Hidden windows are in that list too.
QList<pop_widget *> openPopups()
{
    QList<pop_widget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *pop = qobject_cast<pop_widget *>(widget))
            found.append(pop);
    }
    return found;
}

// The data of a pop-up notice as the engine builds it, with the two length fields set as given (a damaged
// notice may claim more than its fields hold), cut to the length.
QByteArray noticeData(int length, uint32_t id, uint32_t type, uint32_t contentLength, const QByteArray &content,
    uint32_t formatLength, const QByteArray &format)
{
    // The notice is first built with its true lengths, then both length fields are overwritten.
    // The header is cut off because addNotice puts a new one in front. mid() stops at the end of
    // the block, so a length past it gives no extra bytes.
    zelsim::SimNotice notice = zelsim::sysPopNotice(id, type, content, format);
    ByteWriter data = notice.data();
    data.u32(SysPopNotice::kContentLengthOffset, contentLength);
    data.u32(SysPopNotice::kFormatLengthOffset, formatLength);
    return notice.toBlock().mid(int(sizeof(DataHead)), length);
}

bool addNotice(const QByteArray &data)
{
    // The manager gets a bare pointer into this block, so the block has to stay alive until the
    // call returns. The result is the manager's own verdict on the notice.
    const QByteArray block = simNoticeBlock(0, data);
    return manager()->AddSysPopNotice(reinterpret_cast<const DataHead *>(block.constData()));
}

// Counts the ticks of a window's countdown as the window receives them.
class TickCounter : public QObject
{
public:
    // Must be made before the event loop runs again after the window opened, or the first ticks
    // are missed.
    explicit TickCounter(pop_widget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    int ticks = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the window's own handler, so the id compared is the one in force
        // when the tick arrives, and the tick that closes the window is counted as well. Comparing
        // ids leaves out any other timer of the window. The pointer is tested before it is used
        // because the window may be gone already.
        if (watched == m_window && event->type() == QEvent::Timer && m_window
            && static_cast<QTimerEvent *>(event)->timerId() == m_window->countdownTimerId())
            ++ticks;
        // False lets the event go on to the window; true would swallow the ticks and the countdown
        // would stand still.
        return false;
    }

private:
    // The window deletes itself while the counter is still in scope, and the pointer then turns
    // null instead of dangling.
    QPointer<pop_widget> m_window;
};

// Answers every request with one small page whose title tells whether the page found the pop-up's object.
class TinyWebServer : public QTcpServer
{
public:
    TinyWebServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes all waiting connections, so nothing depends on getting one signal for each of
            // them.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away together with
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                  "<html><head><title>News</title></head><body>"
                                  "<script>document.title = 'News:' + typeof window.poplogic;</script>"
                                  "</body></html>");
                    // The answer carries no content length, so closing the connection is what
                    // marks the end of the page. disconnectFromHost() first sends what is still
                    // waiting to be written.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

// Rules the cases rely on: windows() lists the messages in the order they were added, with a null
// entry for one that is still waiting; a window is 322 wide, and 178 high unless the format gives
// a height; a logged acknowledgement reads as (id, type).
class tst_pop_Mgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_engine = EngineFixture::engine();
        QVERIFY(m_engine);
        AudioApplication::instance()->getWndManager()->replaceWnd<HallStandIn>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        // The stacked windows open at the bottom right. A mouse left there would count as hovering
        // and keep their countdown from starting.
        QCursor::setPos(0, 0);
    }

    void init()
    {
        m_engine->clearCallLog();
        QCursor::setPos(0, 0);
    }

    // The clock goes back to normal before the first check, because a failed check returns from
    // the function at once and would leave the next case running at the wrong speed.
    void cleanup()
    {
        manager()->RemoveAllWnd();
        AppClock::setSpeedUp(1);
        // A window closed by the test itself goes once the event loop has run.
        QTRY_COMPARE(openPopups().size(), 0);
        if (m_monitorsChanged) {
            // Cleared before the checks for the same reason: if restoring fails, the cleanup of
            // the next case does not try it again.
            m_monitorsChanged = false;
            QVERIFY(TwoScreens::restore());
            QTRY_VERIFY(TwoScreens::atStart());
        }
    }

    void fourNoticesStackThreeAndQueueTheFourth()
    {
        // Unequal heights make a wrong offset visible. Each window's offset is the sum of the
        // heights below it: 0, then 178, then 178 + 150 = 328. The fourth message has no place and
        // stays a null entry.
        const int heights[] = { 178, 150, 120, 100 };
        for (uint32_t i = 0; i < 4; ++i)
            m_engine->injectSysPop(i + 1, 10 + i, "message " + QByteArray::number(i + 1), heightFormat(heights[i]));
        QVERIFY(m_engine->waitIdle(EngineFixture::kWait));
        QTRY_COMPARE(manager()->count(), 4);

        QList<pop_widget *> windows = manager()->windows();
        QVERIFY(windows[0] && windows[1] && windows[2]);
        QVERIFY(!windows[3]);
        QCOMPARE(windows[0]->pos(), stacked(QSize(322, 178), 0));
        QCOMPARE(windows[1]->pos(), stacked(QSize(322, 150), 178));
        QCOMPARE(windows[2]->pos(), stacked(QSize(322, 120), 178 + 150));
        for (pop_widget *window : windows.mid(0, 3)) {
            QVERIFY(window->isVisible());
            QCOMPARE(window->state(), int(pop_widget::Shown));
        }
        // The waiting fourth message, (4, 13), must be missing here: it is acknowledged when it is
        // shown, not when it arrives.
        QCOMPARE(EngineFixture::calls(QStringLiteral("ackSysPop")), QStringList({ "(1, 10)", "(2, 11)", "(3, 12)" }));
        m_engine->clearCallLog();

        // The lowest window is closed by its page's own button.
        QPointer<pop_widget> lowest = windows[0];
        {
            PageHarness page(lowest->webView());
            QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
            QCOMPARE(page.text(QStringLiteral("#text")), QStringLiteral("message 1"));
            QVERIFY(page.click(QStringLiteral("#btnClose")));
        }
        QTRY_VERIFY(lowest.isNull());

        // The closed window's entry is gone and the others moved up one place, so index 0 is now
        // the second message and index 2 the fourth. The offsets are counted anew from 0: 0, 150
        // and 150 + 120 = 270.
        windows = manager()->windows();
        QCOMPARE(windows.size(), 3);
        QVERIFY(windows[0] && windows[1] && windows[2]);
        QCOMPARE(windows[2]->info().id, 4u);
        QCOMPARE(windows[0]->pos(), stacked(QSize(322, 150), 0));
        QCOMPARE(windows[1]->pos(), stacked(QSize(322, 120), 150));
        QCOMPARE(windows[2]->pos(), stacked(QSize(322, 100), 150 + 120));
        // The two moved windows are acknowledged again, with the one now shown.
        QCOMPARE(EngineFixture::calls(QStringLiteral("ackSysPop")), QStringList({ "(2, 11)", "(3, 12)", "(4, 13)" }));
    }

    void centredPopupsCountTowardsTheLimitButAreNotRestacked()
    {
        // The centred window takes one of the three places, so the second and third messages are
        // shown and the fourth has to wait.
        manager()->AddSysPopInfo(heightFormat(200, ",\"position\":1"), "centred", 1, 0);
        manager()->AddSysPopInfo(heightFormat(150), "second", 2, 0);
        manager()->AddSysPopInfo(heightFormat(120), "third", 3, 0);
        manager()->AddSysPopInfo(heightFormat(100), "fourth", 4, 0);
        QList<pop_widget *> windows = manager()->windows();
        QVERIFY(windows[0] && windows[1] && windows[2] && !windows[3]);
        const QPoint centre((area().width() - 322) / 2, (area().height() - 200) / 2);
        QCOMPARE(windows[0]->pos(), centre);
        // The centred window's height counts in the offsets of the windows added after it.
        QCOMPARE(windows[1]->pos(), stacked(QSize(322, 150), 200));
        QCOMPARE(windows[2]->pos(), stacked(QSize(322, 120), 350));

        // Closing the centred window re-stacks nothing: the fourth stays queued and nothing is acknowledged.
        m_engine->clearCallLog();
        QPointer<pop_widget> centred = windows[0];
        // Only the centred window goes here. The stacked one checked below keeps its offset of 200
        // although nothing of that height is left under it.
        centred->clearAll();
        QTRY_VERIFY(centred.isNull());
        windows = manager()->windows();
        QCOMPARE(windows.size(), 3);
        QVERIFY(!windows[2]);
        QCOMPARE(windows[0]->pos(), stacked(QSize(322, 150), 200));
        QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());

        // Closing a stacked one re-stacks the rest from the bottom and shows the queued one.
        windows[0]->close();
        // No event loop has run since close(), so the manager must have dropped the window, moved
        // the third message down and shown the fourth before close() returned. The new offsets are
        // 0 and 120.
        windows = manager()->windows();
        QCOMPARE(windows.size(), 2);
        QVERIFY(windows[0] && windows[1]);
        QCOMPARE(windows[0]->pos(), stacked(QSize(322, 120), 0));
        QCOMPARE(windows[1]->pos(), stacked(QSize(322, 100), 120));
        QCOMPARE(EngineFixture::calls(QStringLiteral("ackSysPop")), QStringList({ "(3, 0)", "(4, 0)" }));
    }

    void aQueuedCentredMessageIsShownWhenAWindowCloses()
    {
        // An empty format is accepted and gives a stacked window of the default size. Three of
        // them fill all places.
        for (uint32_t id = 1; id <= 3; ++id)
            manager()->AddSysPopInfo(QByteArray(), "stacked", id, 0);
        manager()->AddSysPopInfo(R"({"position":1})", "centred", 4, 0);
        QVERIFY(!manager()->windows()[3]);
        m_engine->clearCallLog();
        manager()->windows()[0]->close();
        const QList<pop_widget *> windows = manager()->windows();
        QCOMPARE(windows.size(), 3);
        QVERIFY(windows[2]);
        QCOMPARE(windows[2]->pos(), QPoint((area().width() - 322) / 2, (area().height() - 178) / 2));
        // Looks for one entry instead of comparing the whole log, because the two stacked windows
        // that move down are acknowledged as well.
        QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).contains(QStringLiteral("(4, 0)")));
    }

    // On two monitors side by side (see the tests' CMakeLists), with the main window on the second (hidden, as in
    // the tray): a centred message opens in the middle of that screen, a stacked one at its bottom right. Skipped on
    // one screen.
    void messagesOnTheMainWindowsScreen()
    {
        HALVI_NEED_TWO_SCREENS();
        const QRect second = QGuiApplication::screens().at(1)->availableGeometry();
        QWidget *main = AudioApplication::instance()->getWndManager()->mainWidget();
        QVERIFY(main);
        const QRect kept = main->geometry();
        // The manager reads the main window's place when a message is added, so the window has to
        // stand on the second screen before the two calls below.
        main->setGeometry(QRect(second.topLeft() + QPoint(100, 50), QSize(800, 600)));
        manager()->AddSysPopInfo(heightFormat(200, ",\"position\":1"), "centred", 1, 0);
        manager()->AddSysPopInfo(heightFormat(150), "stacked", 2, 0);
        const QList<pop_widget *> windows = manager()->windows();
        // Put back before the checks: a failed check leaves the function, and later cases would
        // then find the main window on the wrong screen.
        main->setGeometry(kept);
        QVERIFY(windows[0] && windows[1]);
        QCOMPARE(windows[0]->pos(), second.topLeft() + QPoint((second.width() - 322) / 2, (second.height() - 200) / 2));
        // The 200 is the height of the centred window, which counts in the stack offset on this
        // screen too.
        QCOMPARE(windows[1]->pos(), QPoint(second.right() - 322, second.bottom() - 150 - 200));
    }

    // On two monitors (see the tests' CMakeLists), the shown main window comes to stand on the second after a
    // message opened by it on the first (a window manager may show it for a moment at another place than the one
    // it was given): the messages follow it, centred and stacked there.
    void messagesFollowTheShownMainWindow()
    {
        HALVI_NEED_TWO_SCREENS();
        QVERIFY(TwoScreens::atStart());
        QWidget *main = AudioApplication::instance()->getWndManager()->mainWidget();
        QVERIFY(main);
        const QRect kept = main->geometry();
        main->setGeometry(QRect(TwoScreens::kFirst.topLeft() + QPoint(30, 20), QSize(960, 700)));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        manager()->AddSysPopInfo(heightFormat(200, ",\"position\":1"), "centred", 1, 0);
        manager()->AddSysPopInfo(heightFormat(150), "stacked", 2, 0);
        const QList<pop_widget *> windows = manager()->windows();
        QVERIFY(windows[0] && windows[1]);
        // Stacked at the screen's bottom right, above it by its stack offset (which a change of the screens just
        // before may have laid out again).
        const auto stackedOn = [](const pop_widget *window, const QRect &screen) {
            // Takes the offset from the window itself instead of a fixed 200, so the check still
            // holds if the stack was laid out again without counting the centred window.
            return window->pos()
                == screen.bottomRight() - QPoint(window->width(), window->height() + window->info().stackOffset);
        };
        const auto centredOn = [](const pop_widget *window, const QRect &screen) {
            return window->pos() == screen.topLeft() + QPoint((screen.width() - 322) / 2, (screen.height() - 200) / 2);
        };
        QVERIFY(stackedOn(windows[1], TwoScreens::kFirst));
        QVERIFY(centredOn(windows[0], TwoScreens::kFirst));

        main->move(TwoScreens::kSecond.topLeft() + QPoint(30, 20));
        // The move reaches the messages through events, hence the wait. The centred window is then
        // checked without waiting, so both have to follow in the same step.
        QTRY_VERIFY(stackedOn(windows[1], TwoScreens::kSecond));
        QVERIFY(centredOn(windows[0], TwoScreens::kSecond));

        // Hidden before its old geometry is put back; otherwise that would be one more move of a
        // shown window, and the messages would follow it.
        main->hide();
        main->setGeometry(kept);
        manager()->AddSysPopInfo(heightFormat(120), "third", 3, 0);
        QVERIFY(manager()->windows()[2]);
        // The new one joins them on the screen where the main window stood before it was hidden.
        QVERIFY(stackedOn(manager()->windows()[2], TwoScreens::kSecond));
    }

    // After a change of the screens the stacked messages are laid out again together, from the bottom up, as a close
    // would, whatever each window did on its own meanwhile; nothing is acknowledged again, nothing waiting is shown.
    void aScreenChangeStacksTheMessagesAgain()
    {
        // The heights are 120, 140, 160 and 180, so the three shown windows belong at offsets 0,
        // 120 and 120 + 140 = 260.
        for (uint32_t id = 1; id <= 4; ++id)
            manager()->AddSysPopInfo(heightFormat(100 + int(id) * 20), "stacked", id, 0);
        QList<pop_widget *> windows = manager()->windows();
        QVERIFY(windows[0] && windows[1] && windows[2] && !windows[3]);
        // Moved one by one, the two upper ones over the lowest.
        windows[1]->move(windows[0]->pos());
        windows[2]->move(windows[0]->pos() + QPoint(-10, 0));
        m_engine->clearCallLog();
        QScreen *screen = QGuiApplication::primaryScreen();
        // The signal is sent by hand with the geometry unchanged, so the case needs no second
        // monitor, and any movement comes from the new layout alone.
        emit screen->availableGeometryChanged(screen->availableGeometry());
        // Waits for the one window and then checks the other two at once: the manager has to place
        // all of them in a single pass.
        QTRY_COMPARE(windows[1]->pos(), stacked(QSize(322, 140), 120));
        QCOMPARE(windows[0]->pos(), stacked(QSize(322, 120), 0));
        QCOMPARE(windows[2]->pos(), stacked(QSize(322, 160), 120 + 140));
        QVERIFY(!manager()->windows()[3]);
        QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());
    }

    // On two monitors (see the tests' CMakeLists), the main window on the second, which then shrinks to 800 x 600
    // under two stacked messages: both come back onto what is left of it, stacked at its bottom right, neither
    // over the other.
    void twoMessagesWhenTheirScreenShrinks()
    {
        HALVI_NEED_TWO_SCREENS();
        QVERIFY(TwoScreens::atStart());
        QWidget *main = AudioApplication::instance()->getWndManager()->mainWidget();
        QVERIFY(main);
        const QRect kept = main->geometry();
        main->setGeometry(QRect(TwoScreens::kSecond.topLeft() + QPoint(30, 20), QSize(960, 700)));
        manager()->AddSysPopInfo(heightFormat(178), "lower", 1, 0);
        manager()->AddSysPopInfo(heightFormat(150), "upper", 2, 0);
        main->setGeometry(kept);
        const QList<pop_widget *> windows = manager()->windows();
        QVERIFY(windows[0] && windows[1]);
        QCOMPARE(windows[0]->pos(), TwoScreens::kSecond.bottomRight() - QPoint(322, 178));
        QCOMPARE(windows[1]->pos(), TwoScreens::kSecond.bottomRight() - QPoint(322, 178 + 150));

        // Set before the command runs, so that cleanup restores the monitors even if the command
        // or a later check fails.
        m_monitorsChanged = true;
        QVERIFY(TwoScreens::xrandr({ "--output", "DUMMY1", "--mode", "800x600" }));
        const QRect shrunk(1024, 0, 800, 600);
        // The number of screens is tested first, because at(1) would be out of range if the second
        // screen is missing for a moment during the change.
        QTRY_VERIFY(
            QGuiApplication::screens().size() == 2 && QGuiApplication::screens().at(1)->availableGeometry() == shrunk);
        // The shrunk screen's last pixel is (1823, 599). The lower window belongs at (1501, 421),
        // and the upper one at y = 599 - 328 = 271, so it ends at row 420, right above the lower
        // one.
        QTRY_COMPARE(windows[0]->pos(), shrunk.bottomRight() - QPoint(322, 178));
        QTRY_COMPARE(windows[1]->pos(), shrunk.bottomRight() - QPoint(322, 178 + 150));
        QVERIFY(!windows[0]->frameGeometry().intersects(windows[1]->frameGeometry()));
        QVERIFY(shrunk.contains(windows[0]->frameGeometry()) && shrunk.contains(windows[1]->frameGeometry()));
    }

    void noticeFields_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("showTime");

        // The show time is given as text here, which is accepted like a number. The full notice of
        // 3088 bytes equals four 32-bit numbers plus 2048 bytes of content and 1024 of format; the
        // next row has one byte less and is refused as a whole.
        const QByteArray format = R"({"show_time":"7"})";
        QTest::newRow("whole notice") << noticeData(3088, 5, 6, 5, "hello", format.size(), format) << true
                                      << QByteArray("hello") << 7;
        QTest::newRow("one byte short") << noticeData(3087, 5, 6, 5, "hello", format.size(), format) << false
                                        << QByteArray() << 0;
        // The bytes of "hello" and of the format are all there, but the lengths decide: 3 gives
        // "hel", and 0 means no format, so the show time stays at its default.
        QTest::newRow("lengths pick the bytes") << noticeData(3088, 5, 6, 3, "hello", 0, format) << true
                                                << QByteArray("hel") << SysPopInfo::kDefaultShowTime;
        const QByteArray longText(2100, 'x');
        QTest::newRow("content limited to its field") << noticeData(3088, 5, 6, 5000, longText, 0, QByteArray()) << true
                                                      << QByteArray(2048, 'x') << SysPopInfo::kDefaultShowTime;
        // The format field is full of JSON followed by blanks; a claimed length past the field keeps the field.
        QByteArray fullFormat = format;
        // Blanks after the closing brace are legal JSON, so the format still parses when all 1024
        // bytes are read, and its show time of 7 proves that it did.
        fullFormat.append(QByteArray(1024 - format.size(), ' '));
        QTest::newRow("format limited to its field")
            << noticeData(3088, 5, 6, 2, "hi", 0xFFFFFFFFu, fullFormat + "garbage") << true << QByteArray("hi") << 7;
    }

    void noticeFields()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        m_engine->clearCallLog();
        QCOMPARE(addNotice(data), accepted);
        QCOMPARE(manager()->count(), accepted ? 1 : 0);
        // A refused notice must leave no trace: no window, no waiting entry and no
        // acknowledgement.
        if (!accepted) {
            QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());
            return;
        }
        const SysPopInfo &info = manager()->windows()[0]->info();
        QTEST(info.content, "content");
        QTEST(info.show_time, "showTime");
        QCOMPARE(info.id, 5u);
        QCOMPARE(info.type, 6u);
        QCOMPARE(EngineFixture::calls(QStringLiteral("ackSysPop")), QStringList({ "(5, 6)" }));
    }

    void theWindowClosesOnTheTickAfterItsTimeRanOut_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("text 5") << QByteArray(R"({"show_time":"5"})");
        QTest::newRow("number 5") << QByteArray(R"({"show_time":5})");
    }

    void theWindowClosesOnTheTickAfterItsTimeRanOut()
    {
        QFETCH(QByteArray, format);
        AppClock::setSpeedUp(50);
        manager()->AddSysPopInfo(format, "counting", 1, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        QCOMPARE(window->info().show_time, 5);
        QVERIFY(window->countdownTimerId() != 0);
        // No event loop has run since the window opened, so the counter sees the countdown from
        // its first tick.
        TickCounter counter(window);
        QTRY_VERIFY(window.isNull());
        // Five ticks count 5 down to 0; the sixth closes it: show_time + 1 seconds.
        QCOMPARE(counter.ticks, 6);
        QCOMPARE(manager()->count(), 0);
    }

    void eachTickCountsOneSecond()
    {
        manager()->AddSysPopInfo(R"({"show_time":2})", "counting", 1, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        for (int expected : { 1, 0 }) {
            // The ticks are made by hand and delivered at once by sendEvent(). The loop never
            // returns to the event loop, so no real tick can slip in between. The count goes from
            // 2 to 1 to 0 with the window still open, and the third tick closes it.
            QTimerEvent tick(window->countdownTimerId());
            QCoreApplication::sendEvent(window, &tick);
            QCOMPARE(window->info().show_time, expected);
            QVERIFY(window->isVisible());
        }
        QTimerEvent last(window->countdownTimerId());
        QCoreApplication::sendEvent(window, &last);
        // The window is hidden at once but deleted later from the event loop, which is why the
        // next check has to wait.
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(window.isNull());
    }

    // A fraction is not cut down to 5: a number that is not whole is passed over, as if no show
    // time had been given.
    void fiveAndAHalfKeepsTheDefault()
    {
        manager()->AddSysPopInfo(R"({"show_time":5.5})", "default", 1, 0);
        QCOMPARE(manager()->windows()[0]->info().show_time, SysPopInfo::kDefaultShowTime);
    }

    void aWindowWithoutTimeStaysOpen_data()
    {
        QTest::addColumn<int>("showTime");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
    }

    void aWindowWithoutTimeStaysOpen()
    {
        QFETCH(int, showTime);
        AppClock::setSpeedUp(50);
        manager()->AddSysPopInfo("{\"show_time\":" + QByteArray::number(showTime) + "}", "stays", 1, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        // A timer id of 0 means that no countdown is running. A show time of zero or less never
        // starts one, so such a window waits for the user.
        QCOMPARE(window->countdownTimerId(), 0);
        // No timer of its own is left that could close it.
        QVERIFY(!halvi::test::TimerWatch(window).running());
        halvi::test::settleWindows();
        QVERIFY(window && window->isVisible());
        // The page still closes it.
        PageHarness page(window->webView());
        QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
        page.eval(QStringLiteral("on_close()"));
        QTRY_VERIFY(window.isNull());
    }

    void hoveringPausesTheCountdown()
    {
        AppClock::setSpeedUp(50);
        manager()->AddSysPopInfo(R"({"show_time":3})", "hover", 1, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        QVERIFY(window->countdownTimerId() != 0);

        // The real mouse has to be moved as well, because the window looks at its position when a
        // leave event arrives; the event alone would not be enough.
        QCursor::setPos(window->geometry().center());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(window->isHovered());
        QCOMPARE(window->countdownTimerId(), 0);
        const int paused = window->info().show_time;
        QVERIFY(!halvi::test::TimerWatch(window).running());
        halvi::test::settleWindows();
        QVERIFY(window);
        QCOMPARE(window->info().show_time, paused);

        // A leave while the cursor is still inside (onto a child) keeps the pause.
        QEvent leaveInside(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leaveInside);
        QCOMPARE(window->countdownTimerId(), 0);

        QCursor::setPos(0, 0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
        QVERIFY(!window->isHovered());
        QVERIFY(window->countdownTimerId() != 0);
        // Leaving starts the timer again but does not refill the time: the count goes on from
        // where it was paused.
        QCOMPARE(window->info().show_time, paused);
        QTRY_VERIFY(window.isNull());
    }

    void aWindowOpenedUnderTheCursorWaitsForTheMouseToLeave()
    {
        // Five pixels in from the corner is inside the window about to open. On an area of 1024 x
        // 768 the mouse is at (1018, 762), and the window covers columns 701 to 1022 and rows 589
        // to 766. No enter event is sent, so the window has to find the mouse by itself.
        QCursor::setPos(area().right() - 5, area().bottom() - 5);
        manager()->AddSysPopInfo(R"({"show_time":3})", "under the cursor", 1, 0);
        pop_widget *window = manager()->windows()[0];
        QVERIFY(window->isHovered());
        QCOMPARE(window->countdownTimerId(), 0);
    }

    void theMessagePageShowsTextAndSetsTheCaption()
    {
        const QByteArray text = "<b>Maintenance</b> at 02:00\n& \"soon\"";
        manager()->AddSysPopInfo(QByteArray(), text, 1, 0);
        pop_widget *window = manager()->windows()[0];
        QVERIFY(!window->loadsAddress());
        PageHarness page(window->webView());
        QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
        QCOMPARE(page.text(QStringLiteral("#text")), QString::fromUtf8(text));
        // No element inside the text means that the markup was shown as plain characters and not
        // turned into page content.
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#text *').length")).toInt(), 0);
        QCOMPARE(window->capital(), QStringLiteral("       System message"));
        // Equal smallest and largest sizes keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), QSize(322, 178));
        QCOMPARE(window->maximumSize(), QSize(322, 178));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void onlyWebAddressesAreLoaded_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("https") << QStringLiteral("https://www.halvi.example/news") << true;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/x") << true;
        QTest::newRow("our own page") << PageHarness::pageUrl(QStringLiteral("message")).toString() << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://files.halvi.example/a") << false;
        QTest::newRow("no host") << QStringLiteral("https://") << false;
    }

    void onlyWebAddressesAreLoaded()
    {
        QFETCH(QString, content);
        QFETCH(bool, loaded);
        // The format asks for an address, but the content still has to be an http or https address
        // with a host. The rows below include one of the program's own pages, which a message must
        // not open.
        manager()->AddSysPopInfo(R"({"text_format":1})", content.toUtf8(), 1, 0);
        pop_widget *window = manager()->windows()[0];
        QCOMPARE(window->loadsAddress(), loaded);
        if (loaded) {
            // The address is compared right away, without waiting for a load, so the case does not
            // depend on a network.
            QCOMPARE(window->webView()->currentUrl(), QUrl(content));
            QVERIFY(!window->webView()->settings()->testAttribute(QWebSettings::PluginsEnabled));
            return;
        }
        // Anything else is shown as text in the local page.
        QCOMPARE(window->webView()->currentUrl(), PageHarness::pageUrl(QStringLiteral("message")));
        PageHarness page(window->webView());
        QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
        QCOMPARE(page.text(QStringLiteral("#text")), content);
    }

    void aWebPageGetsNoObjectAndGivesItsTitle()
    {
        TinyWebServer server;
        // No port is given, so the system picks a free one; it is known only after listen() has
        // succeeded.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/news").arg(server.serverPort());
        manager()->AddSysPopInfo(R"({"text_format":1})", address.toUtf8(), 1, 0);
        pop_widget *window = manager()->windows()[0];
        // The title proves two things at once: the page's script ran without finding the poplogic
        // object, and the window took its caption from the page.
        QTRY_COMPARE_WITH_TIMEOUT(window->capital(), QStringLiteral("News:undefined"), 10000);
    }

    void thePageCanSlideTheWindowOut()
    {
        AppClock::setSpeedUp(10);
        manager()->AddSysPopInfo(QByteArray(), "sliding", 1, 0);
        manager()->AddSysPopInfo(QByteArray(), "staying", 2, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        const QPoint start = window->pos();
        PageHarness page(window->webView());
        QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
        page.eval(QStringLiteral("poplogic.closeAnimation()"));
        QCOMPARE(window->state(), int(pop_widget::Closing));
        QCOMPARE(window->countdownTimerId(), 0);
        // The sped-up slide may be over between two looks, so a window that is already gone counts
        // as well as one that has moved down.
        QTRY_VERIFY(window.isNull() || window->pos().y() > start.y());
        QTRY_VERIFY(window.isNull());
        QCOMPARE(manager()->count(), 1);
        // Sliding out ends like a normal close: the window that stays drops to the bottom of the
        // stack.
        QCOMPARE(manager()->windows()[0]->pos(), stacked(QSize(322, 178), 0));
    }

    void escapeClosesLikeTheCloseButton()
    {
        manager()->AddSysPopInfo(QByteArray(), "one", 1, 0);
        manager()->AddSysPopInfo(QByteArray(), "two", 2, 0);
        QPointer<pop_widget> window = manager()->windows()[0];
        QTest::keyClick(window.data(), Qt::Key_Escape);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(manager()->count(), 1);
    }

    void theWorldSendsItsPopupsWithTheFirstChannelList()
    {
        QString world = simtest::testWorld();
        // Cuts the text from its last closing brace on, so that another member can be added before
        // the object is closed again. For {"a":1} and a line break, the size is 8 and the brace is
        // at 6, so two characters go.
        world.chop(world.size() - world.lastIndexOf(QLatin1Char('}')));
        // The format is given once as an object and once as a string holding JSON; both forms have
        // to reach the window.
        world += QStringLiteral(
            ", \"sysPops\": ["
            "{\"id\": 71, \"type\": 1, \"content\": \"Welcome!\", \"format\": {\"show_time\": \"20\"}},"
            "{\"id\": 72, \"type\": 2, \"content\": \"https://www.halvi.example/news\","
            " \"format\": \"{\\\"text_format\\\":1}\"}]}");
        QVERIFY(EngineFixture::loadWorld(world));
        QVERIFY(AudioApplication::instance()->getClientApp()->start());
        QVERIFY(AudioApplication::instance()->getAppLogic()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(EngineFixture::waitIdle());
        // Logging in alone must not bring the messages.
        QCOMPARE(manager()->count(), 0);
        // They follow the hall's first channel list of the session, and only that one.
        QVERIFY(AudioApplication::instance()->getClientApp()->reqChannelList());
        QVERIFY(m_engine->waitIdle(EngineFixture::kWait));
        QVERIFY(AudioApplication::instance()->getClientApp()->reqChannelList());
        QVERIFY(m_engine->waitIdle(EngineFixture::kWait));
        QTRY_COMPARE(manager()->count(), 2);
        const QList<pop_widget *> windows = manager()->windows();
        QCOMPARE(windows[0]->info().content, QByteArray("Welcome!"));
        QCOMPARE(windows[0]->info().show_time, 20);
        QVERIFY(windows[1]->loadsAddress());
        QCOMPARE(EngineFixture::calls(QStringLiteral("ackSysPop")), QStringList({ "(71, 1)", "(72, 2)" }));
        // Puts the usual world back, so that later cases do not get these messages.
        QVERIFY(EngineFixture::loadWorld(simtest::testWorld()));
    }

    void closingAllShowsNothingQueuedAndAcknowledgesNothing()
    {
        for (uint32_t id = 1; id <= 5; ++id)
            manager()->AddSysPopInfo(QByteArray(), "message", id, 0);
        // Five messages give three windows and two null entries, so the list checks the windows
        // that were really open, and the empty entries pass by themselves.
        QList<QPointer<pop_widget>> shown;
        for (pop_widget *window : manager()->windows())
            shown.append(window);
        m_engine->clearCallLog();
        manager()->RemoveAllWnd();
        QCOMPARE(manager()->count(), 0);
        // Checked without waiting: unlike a single close, removing all windows has to delete them
        // before the call returns.
        QCOMPARE(openPopups().size(), 0);
        for (const QPointer<pop_widget> &window : shown)
            QVERIFY(window.isNull());
        QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());
    }

    // Last: the application object releases the engine here.
    void shutDownClosesEveryPopupAfterTheEngineIsReleased()
    {
        // Four messages leave one waiting. Closing the others during the shutdown must not show
        // it, as that would need an acknowledgement to an engine already released.
        for (uint32_t id = 1; id <= 4; ++id)
            manager()->AddSysPopInfo(QByteArray(), "message", id, 0);
        m_engine->clearCallLog();
        AudioApplication::instance()->uninitApp();
        QVERIFY(!AudioApplication::instance()->getClientApp());
        QCOMPARE(manager()->count(), 0);
        QCOMPARE(openPopups().size(), 0);
        QVERIFY(EngineFixture::calls(QStringLiteral("ackSysPop")).isEmpty());
    }

private:
    // Comes from the engine fixture and is never deleted here.
    ISimControl *m_engine = nullptr;
    // Whether the case changed the monitors, which cleanup puts back.
    bool m_monitorsChanged = false;
};

HALVI_SHELL_TEST_MAIN(tst_pop_Mgr)
#include "tst_pop_Mgr.moc"
