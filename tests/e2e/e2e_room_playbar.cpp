// The live stage's video play bar in the real Halvi program under a window manager, reached as a user reaches it:
// from the Lobby out to the hall, and into the live stage (zone 1003) by the hall's search. The bar is a window the
// manager neither lists nor activates, so the keys typed after the entry reach the stage's chat box; with the
// pointer on the video it lies over the video's bottom, where the stage lays the video out, not where the Lobby's
// panes stood, and it is back there once the window manager has resized the window under the resting pointer.
// With the video played by the host program in the stage's pane, the keys typed with the pointer
// resting on that video reach the chat box too, after the window was maximised, restored, resized or minimised.
// After full screen, of the video in the page and of the host's video, the keys reach the chat box again, also where
// no window manager runs, and the play bar is left neither over the full-screen picture nor gone from the room.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ProcessTree.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::MachinePace;
using halvi::test::ProcessTree;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;

// Points of the 1024 x 768 main window: the Lobby's font tools above its chat box, drawn once its chat page
// stands; the hall's search field; the live stage's font tools above its chat box, and its video pane.
constexpr QRect kLobbyChatTools { 270, 636, 150, 18 };
constexpr QPoint kHallSearch { 797, 78 };
constexpr QRect kLiveChatTools { 718, 636, 150, 18 };
constexpr QRect kLiveVideo { 12, 46, 701, 682 };
constexpr int kBarHeight = 40;
// How long the stage stands before the pointer goes onto the video.
constexpr int kStoodMs = 6000;
// The head bar's maximise (restore) and minimise buttons, from the main window's right edge.
constexpr int kMaximiseFromRight = 3 + 15 + 30;
constexpr int kMinimiseFromRight = 3 + 15 + 2 * 30;
// A point of the host's video in the stage's pane, below the video's title, at any size of the window.
constexpr QPoint kHostVideoPoint { 200, 300 };
// The size the window manager is asked to give the window, and the main window's first size.
constexpr QSize kResized { 1100, 800 };
constexpr QSize kLiveWindow { 1024, 768 };

// The stage's chat box's first line of text at the window's size, right of where the caret stands in an empty box.
QRect typedLine(const QSize &window)
{
    return QRect(window.width() - 290, window.height() - 104, 140, 16);
}

// The process's main window named by its size, as the tool's commands for one window take it.
QString bySize(const QString &pid)
{
    const QRect window = XTool::windowRect(pid);
    return pid + QStringLiteral("@%1x%2").arg(window.width()).arg(window.height());
}

// Asks the window manager for the main window's new size; true once the window has it.
bool resizeTo(const QString &pid, const QSize &size)
{
    return XTool::xtool(
               { QStringLiteral("resize"), bySize(pid), QString::number(size.width()), QString::number(size.height()) })
        == 0
        && E2eWait::waitUntil([&] { return XTool::windowRect(pid).size() == size; }, kWaitMs);
}

} // namespace

class e2e_room_playbar : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    // The live stage with its video played by the host program, in a sandbox of its own.
    std::unique_ptr<E2eSession> m_liveSession;
    std::unique_ptr<QProcess> m_liveClient;
    // Since the last line of each client was seen sent.
    QElapsedTimer m_lineSent;
    QElapsedTimer m_lastLineSent;
    static constexpr qint64 kHeldBackMs = 600;

    QString pid() const { return XTool::pidOf(*m_client); }
    QStringList calls() const { return m_session->logs().callLogLines(); }

    // The process's shown windows of the bar's height.
    QList<QRect> bars() const
    {
        QList<QRect> found = XTool::viewableWindows(pid());
        found.erase(std::remove_if(
                        found.begin(), found.end(), [](const QRect &window) { return window.height() != kBarHeight; }),
            found.end());
        return found;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // The shipped world with its live pace off and without the system messages that would stand over the
        // room's lower right corner.
        QVERIFY(m_session->changeWorld([](QJsonObject &world) {
            world.insert(QStringLiteral("livePaceMs"), 0);
            world.remove(QStringLiteral("sysPops"));
        }));
    }

    void cleanupTestCase()
    {
        for (QProcess *client : { m_client.get(), m_liveClient.get() }) {
            if (client) {
                client->kill();
                client->waitForFinished();
            }
        }
    }

    void liveStageEnteredBySearch()
    {
        m_client = m_session->enterRoom(1001, 1001, QStringLiteral("playbar"));
        QVERIFY(m_client);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLobbyChatTools)), kWaitMs);

        // Out to the hall, and into the live stage by the hall's search.
        QCOMPARE(Journeys::clickLeaveRoom(pid()), 0);
        E2E_WAIT(
            m_session->logs().logHas(QStringLiteral("playbar"), QStringLiteral("mainframe::on_logoutRoom")), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(pid()));
        QVERIFY(XTool::handClick(pid(), kHallSearch));
        QVERIFY(XTool::typeKeys(QStringLiteral("1003{Return}")));
        E2E_WAIT(LogReader::inOrder(calls(),
                     { QStringLiteral("ZelAudioClientApp::findZone(1003)"),
                         QStringLiteral("ZelAudioClientApp::getGroupUserList(") })
                     .isEmpty(),
            kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLiveChatTools)), kWaitMs);
        const QRect window = XTool::windowRect(pid());
        QVERIFY(window.isValid());

        // The keys typed after the entry go to the stage's chat box, which has the keyboard.
        QVERIFY(XTool::typeKeys(QStringLiteral("aftersearch{Return}")));
        E2E_WAIT(!calls()
                      .filter(QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003, "))
                      .filter(QStringLiteral("\"aftersearch\""))
                      .isEmpty(),
            kWaitMs);

        // The window manager lists the main window alone and keeps it active.
        QCOMPARE(XTool::managedWindows(pid()), QList<QRect> { window });
        QCOMPARE(XTool::activeWindow(pid()), window);

        // The pointer still on the search field, beside the video as the stage lays it out, the bar is folded: it
        // shows nowhere, where the Lobby's panes stood least of all.
        const QRect video = kLiveVideo.translated(window.topLeft());
        QVERIFY(!video.contains(window.topLeft() + kHallSearch));
        QCOMPARE(bars(), QList<QRect>());

        // With the pointer on the video the bar lies over the video's bottom, wholly on it.
        QCOMPARE(XTool::pointerAt("move", pid(), kLiveVideo.center()), 0);
        E2E_WAIT(bars().size() == 1, kWaitMs);
        const QRect bar = bars().first();
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_playbar.png")));
        QCOMPARE(bar.left(), video.left() + 1);
        QCOMPARE(bar.bottom(), video.bottom() - 1);
        QCOMPARE(bar & video, bar);
        // Still neither listed nor active once it shows.
        QCOMPARE(XTool::managedWindows(pid()), QList<QRect> { window });
        QCOMPARE(XTool::activeWindow(pid()), window);

        // Off the video it folds away.
        QCOMPARE(XTool::pointerAt("move", pid(), kHallSearch), 0);
        E2E_WAIT(bars().isEmpty(), kWaitMs);
    }

    // Signed in to the hall and into the live stage by the search, without a room before: the bar comes with the
    // pointer on the video, also once the stage has stood a while.
    void liveStageEnteredBySearchFromTheHall()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client = m_session->enterHall(QStringLiteral("hallsearch"));
        QVERIFY(m_client);
        QVERIFY(m_session->shots().stillWindow(pid()));
        QVERIFY(XTool::handClick(pid(), kHallSearch));
        QVERIFY(XTool::typeKeys(QStringLiteral("1003{Return}")));
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLiveChatTools)), kWaitMs);
        const QRect window = XTool::windowRect(pid());
        QVERIFY(window.isValid());
        // Past the moment, a few seconds after the entry, when the room last changes its panes.
        QTest::qWait(kStoodMs);
        QCOMPARE(XTool::pointerAt("move", pid(), kLiveVideo.center()), 0);
        E2E_WAIT(bars().size() == 1, kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_playbar_from_the_hall.png")));

        // The window manager resizes the window, larger and back, the pointer resting on the video all the while:
        // once the window has settled, the bar is back over the video's bottom, inside the window.
        for (const QSize &size : { kResized, window.size() }) {
            QVERIFY(resizeTo(pid(), size));
            const QRect resized = XTool::windowRect(pid());
            E2E_WAIT(bars().size() == 1 && (bars().first() & resized) == bars().first(), kWaitMs);
            // Over the video's bottom, below the pointer resting on the video.
            QVERIFY(bars().first().top() > resized.top() + kLiveVideo.center().y());
        }
        QCOMPARE(XTool::pointerAt("move", pid(), kHallSearch), 0);
        E2E_WAIT(bars().isEmpty(), kWaitMs);
    }

    // The video in the stage's page goes full screen by the play bar's button. The bar does not stay behind over the
    // picture where the pane was: the full-screen picture has a bar of its own, over its bottom where the pointer
    // comes, and its button leaves full screen as Escape does. Back in the room the play bar is over the video's
    // bottom with the pointer on the video, and a line typed then, without a click, reaches the chat box, also
    // where no window manager runs.
    void pageVideoKeysAfterFullScreen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("line");
        QTest::newRow("left by Escape") << QStringLiteral("escape") << QStringLiteral("pageescape");
        QTest::newRow("left by the full-screen bar's button")
            << QStringLiteral("button") << QStringLiteral("pagebutton");
    }

    void pageVideoKeysAfterFullScreen()
    {
        QFETCH(QString, way);
        QFETCH(QString, line);
        if (!m_client) {
            m_client = m_session->enterRoom(1003, 1003, QStringLiteral("pagevideo"));
            QVERIFY(m_client);
            E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLiveChatTools)), kWaitMs);
        }
        const QRect window = XTool::windowRect(pid());
        QVERIFY(window.isValid());
        QCOMPARE(XTool::pointerAt("move", pid(), kLiveVideo.center()), 0);
        E2E_WAIT(bars().size() == 1, kWaitMs);
        const QRect bar = bars().first();

        QVERIFY(XTool::handClick(pid(), playbarButton(bar) - window.topLeft()));
        E2E_WAIT(XTool::windowRect(pid()).contains(window) && XTool::windowRect(pid()) != window, kWaitMs);
        const QRect full = XTool::windowRect(pid());
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_playbar_fullscreen_%1.png").arg(way)));
        QVERIFY(!bars().contains(bar));
        if (way == QLatin1String("escape")) {
            QVERIFY(XTool::typeKeys(QStringLiteral("{Escape}")));
        } else {
            const QString target = pid() + QStringLiteral("@%1x%2").arg(full.width()).arg(full.height());
            QCOMPARE(XTool::pointerAt("move", target, QPoint(full.width() / 2, full.height() - 10)), 0);
            E2E_WAIT(bars().size() == 1, kWaitMs);
            const QRect fullBar = bars().first();
            QCOMPARE(fullBar, QRect(full.left(), full.bottom() - 39, full.width(), 40));
            // The bar takes nothing from the full-screen window: a window manager keeps that one active, above its
            // own panels.
            if (XTool::xtool({ QStringLiteral("manager") }) == 0)
                QCOMPARE(XTool::activeWindow(pid()), full);
            QVERIFY(XTool::handClick(target, fullBar.topRight() + QPoint(-19, 14) - full.topLeft()));
        }
        E2E_WAIT(XTool::windowRect(pid()) == window, kWaitMs);

        QCOMPARE(XTool::pointerAt("move", pid(), kLiveVideo.center()), 0);
        E2E_WAIT(bars() == QList<QRect> { bar }, kWaitMs);
        pastHeldBack(m_lineSent);
        QVERIFY(XTool::typeKeys(line + QStringLiteral("{Return}")));
        QVERIFY(lineSent(*m_session, line));
        m_lineSent.start();
    }

    // Each row changes the window's state by the head bar, the window manager or its window list, with the pointer
    // put onto the host's video after each step; then, the pointer resting there and without a click, a line is
    // typed and sent by Return. It reaches the stage's chat box: the keys the X server hands to the video window
    // under the pointer are the client's. Typed at once, as a fast typist types, Return comes right after the
    // letters and the line is sent whole: no key overtakes another on its way to the box. The rows follow each
    // other on one client.
    void liveChatKeysAfterWindowChanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("atOnce");
        struct Change
        {
            const char *name;
            QStringList steps;
            QString line;
        };
        const QList<Change> changes {
            { "no change", {}, QStringLiteral("unchanged") },
            { "maximised", { QStringLiteral("maximise") }, QStringLiteral("maximised") },
            { "restored by the head bar", { QStringLiteral("restore") }, QStringLiteral("restored") },
            { "resized by the window manager", { QStringLiteral("resize") }, QStringLiteral("resized") },
            { "minimised and restored", { QStringLiteral("minimise") }, QStringLiteral("minimised") },
            { "all in a row",
                { QStringLiteral("maximise"), QStringLiteral("restore"), QStringLiteral("resize"),
                    QStringLiteral("minimise") },
                QStringLiteral("inarow") },
        };
        for (const Change &change : changes)
            QTest::addRow("%s", change.name) << change.steps << change.line << false;
        for (const Change &change : changes) {
            QTest::addRow("%s, typed at once", change.name)
                << change.steps << change.line + QStringLiteral("fast") << true;
        }
    }

    void liveChatKeysAfterWindowChanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, line);
        QFETCH(bool, atOnce);
        QVERIFY(startLiveClient());
        for (const QString &step : steps)
            QVERIFY2(changeWindow(step), qPrintable(step));
        const QRect window = XTool::windowRect(livePid());
        QVERIFY(window.isValid());
        QVERIFY(pointerOnTheHostVideo(window));
        if (atOnce) {
            pastHeldBack(m_lastLineSent);
            QVERIFY(XTool::typeKeys(line + QStringLiteral("{Return}")));
        } else {
            // The line is in the box before Return sends it.
            QVERIFY(XTool::typeKeys(line));
            E2E_WAIT(
                ScreenShots::drawn(m_liveSession->shots().windowPart(livePid(), typedLine(window.size()))), kWaitMs);
            pastHeldBack(m_lastLineSent);
            QVERIFY(XTool::typeKeys(QStringLiteral("{Return}")));
        }
        QVERIFY(lineSent(*m_liveSession, line));
        m_lastLineSent.start();
    }

    // The host's video goes full screen by its button and comes back into the pane by Escape or by its button;
    // then, the pointer resting on the video in the pane and without a click, a line typed and sent by Return
    // reaches the stage's chat box: the keyboard is back where it was before full screen.
    void hostVideoKeysAfterFullScreen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("line");
        QTest::newRow("left by Escape") << QStringLiteral("escape") << QStringLiteral("hostescape");
        QTest::newRow("left by its button") << QStringLiteral("button") << QStringLiteral("hostbutton");
    }

    void hostVideoKeysAfterFullScreen()
    {
        QFETCH(QString, way);
        QFETCH(QString, line);
        QVERIFY(startLiveClient());
        const QRect window = XTool::windowRect(livePid());
        QVERIFY(window.isValid());
        const qulonglong flash = m_liveSession->logs().newestFlashWindow(QStringLiteral("live"));
        const QRect inPane = XTool::viewablePlace(flash);
        QVERIFY(window.contains(inPane));

        QVERIFY(XTool::handClick(livePid(), hostVideoButton(inPane) - window.topLeft()));
        // The video covers the screen, the main window is hidden.
        E2E_WAIT(XTool::viewablePlace(flash).contains(window) && !XTool::windowRect(livePid()).isValid(), kWaitMs);
        const QRect full = XTool::viewablePlace(flash);
        if (way == QLatin1String("escape")) {
            QVERIFY(XTool::typeKeys(QStringLiteral("{Escape}")));
        } else {
            const QMap<qint64, QString> hosts = ProcessTree::hostsOf(livePid().toLongLong());
            QCOMPARE(hosts.size(), 1);
            const QString host
                = QString::number(hosts.firstKey()) + QStringLiteral("@%1x%2").arg(full.width()).arg(full.height());
            QVERIFY(XTool::handClick(host, hostVideoButton(full) - full.topLeft()));
        }
        E2E_WAIT(XTool::windowRect(livePid()) == window && window.contains(XTool::viewablePlace(flash)), kWaitMs);

        QVERIFY(pointerOnTheHostVideo(window));
        pastHeldBack(m_lastLineSent);
        QVERIFY(XTool::typeKeys(line + QStringLiteral("{Return}")));
        QVERIFY(lineSent(*m_liveSession, line));
        m_lastLineSent.start();
    }

private:
    QString livePid() const { return XTool::pidOf(*m_liveClient); }

    // The live stage with its video played by the host program, in a sandbox of its own, started once; the client
    // of the tests before goes, as its windows would lie under this one's.
    bool startLiveClient()
    {
        if (m_liveClient)
            return true;
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
            m_client.reset();
        }
        m_liveSession = std::make_unique<E2eSession>();
        if (!m_liveSession->isValid()
            || !m_liveSession->changeWorld([](QJsonObject &world) { world.remove(QStringLiteral("sysPops")); })
            || !m_liveSession->useHostVideo(true))
            return false;
        m_liveClient = m_liveSession->enterRoom(1003, 1003, QStringLiteral("live"));
        return m_liveClient
            && E2eWait::waitUntil(
                [this] { return ScreenShots::drawn(m_liveSession->shots().windowPart(livePid(), kLiveChatTools)); },
                kWaitMs);
    }

    // The pointer put onto the host's video in the pane, resting on its window there; false when it is not.
    bool pointerOnTheHostVideo(const QRect &window)
    {
        const qulonglong flash = m_liveSession->logs().newestFlashWindow(QStringLiteral("live"));
        return XTool::pointerAt("move", livePid(), kHostVideoPoint) == 0
            && E2eWait::waitUntil(
                [&] { return XTool::viewablePlace(flash).contains(window.topLeft() + kHostVideoPoint); }, kWaitMs);
    }

    // The middle of the play bar's full-screen button, near the bar's right end.
    static QPoint playbarButton(const QRect &bar) { return QPoint(bar.right() - 18, bar.top() + 17); }

    // A point of the full-screen button at the lower right of the host's video (its label is longer in full screen).
    static QPoint hostVideoButton(const QRect &video) { return video.bottomRight() - QPoint(10 + 24, 10 + 11); }

    // The chat holds back a line sent within half a second of the one before, and keeps it in the box: a step as
    // quick as a click, done right after the line before, must not make the next Return that line.
    static void pastHeldBack(const QElapsedTimer &lastSent)
    {
        if (lastSent.isValid() && lastSent.elapsed() < kHeldBackMs)
            QTest::qWait(int(kHeldBackMs - lastSent.elapsed()));
    }

    // Whether the line reached the stage's chat as sent; the screen is kept when it did not.
    static bool lineSent(const E2eSession &session, const QString &line)
    {
        const bool sent = E2eWait::waitUntil(
            [&] {
                return !session.logs()
                            .callLogLines()
                            .filter(QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003, "))
                            .filter(QLatin1Char('"') + line + QLatin1Char('"'))
                            .isEmpty();
            },
            kWaitMs);
        if (!sent) {
            qWarning("the line \"%s\" was not sent", qPrintable(line));
            (void)session.shots().saveScreen(QStringLiteral("e2e_room_playbar_lost_%1.png").arg(line));
        }
        return sent;
    }

    // The main window's state changed by one step as a user changes it, the pointer put onto the video after it;
    // false when the window did not come to the state.
    bool changeWindow(const QString &step)
    {
        const QString pid = livePid();
        const QRect before = XTool::windowRect(pid);
        if (!before.isValid())
            return false;
        const auto settled = [&](const std::function<bool(const QRect &)> &done) {
            return E2eWait::waitUntil(
                [&] {
                    const QRect now = XTool::windowRect(pid);
                    return now.isValid() && done(now);
                },
                kWaitMs);
        };
        bool changed = false;
        if (step == QLatin1String("maximise") || step == QLatin1String("restore")) {
            changed = XTool::click(pid, QPoint(before.width() - kMaximiseFromRight, 12))
                && settled([&](const QRect &now) { return now.size() != before.size(); });
        } else if (step == QLatin1String("resize")) {
            // To the other size when the window has that one already.
            changed = resizeTo(pid, before.size() == kResized ? kLiveWindow : kResized);
        } else if (step == QLatin1String("minimise")) {
            const QString target = bySize(pid);
            changed = XTool::click(pid, QPoint(before.width() - kMinimiseFromRight, 12))
                && E2eWait::waitUntil([&] { return wmState(target) == QLatin1String("iconic"); }, kWaitMs)
                && XTool::act({ QStringLiteral("activate"), target })
                && E2eWait::waitUntil([&] { return wmState(target) == QLatin1String("normal"); }, kWaitMs)
                && settled([&](const QRect &now) { return now.size() == before.size(); });
        }
        return changed && XTool::pointerAt("move", pid, kHostVideoPoint) == 0;
    }

    static QString wmState(const QString &target)
    {
        QProcess tool;
        tool.start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("wmstate"), target });
        if (!tool.waitForFinished(MachinePace::paced(kWaitMs)))
            return QStringLiteral("unknown");
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }
};

HALVI_TEST_MAIN(e2e_room_playbar)
#include "e2e_room_playbar.moc"
