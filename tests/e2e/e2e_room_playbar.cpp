// The live stage's video play bar in the real Halvi program under a window manager, reached as a user reaches it:
// from the Lobby out to the hall, and into the live stage (zone 1003) by the hall's search. The bar is a window the
// manager neither lists nor activates, so the keys typed after the entry reach the stage's chat box; with the
// pointer on the video it lies over the video's bottom, where the stage lays the video out, not where the Lobby's
// panes stood, and it is back there once the window manager has resized the window under the resting pointer.
// With the video played by the host program in the stage's pane, the keys typed with the pointer
// resting on that video reach the chat box too, after the window was maximised, restored, resized or minimised.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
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
    // Since the last line of this client was seen sent.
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
        if (!m_liveClient) {
            // The client of the tests before goes: its windows would lie under this one's.
            if (m_client) {
                m_client->kill();
                m_client->waitForFinished();
            }
            m_liveSession = std::make_unique<E2eSession>();
            QVERIFY(m_liveSession->isValid());
            QVERIFY(m_liveSession->changeWorld([](QJsonObject &world) { world.remove(QStringLiteral("sysPops")); }));
            QVERIFY(m_liveSession->useHostVideo(true));
            m_liveClient = m_liveSession->enterRoom(1003, 1003, QStringLiteral("live"));
            QVERIFY(m_liveClient);
            E2E_WAIT(ScreenShots::drawn(m_liveSession->shots().windowPart(livePid(), kLiveChatTools)), kWaitMs);
        }
        for (const QString &step : steps)
            QVERIFY2(changeWindow(step), qPrintable(step));
        const QRect window = XTool::windowRect(livePid());
        QVERIFY(window.isValid());
        QCOMPARE(XTool::pointerAt("move", livePid(), kHostVideoPoint), 0);
        // The pointer rests on the host's video window in the pane.
        E2E_WAIT(XTool::viewablePlace(m_liveSession->logs().newestFlashWindow(QStringLiteral("live")))
                     .contains(window.topLeft() + kHostVideoPoint),
            kWaitMs);
        // The chat holds back a line sent within half a second of the one before, and keeps it in the box: a
        // step as quick as a click, done right after the row before, must not make this row's Return that line.
        const auto pastHeldBack = [this] {
            if (m_lastLineSent.isValid() && m_lastLineSent.elapsed() < kHeldBackMs)
                QTest::qWait(int(kHeldBackMs - m_lastLineSent.elapsed()));
        };
        if (atOnce) {
            pastHeldBack();
            QVERIFY(XTool::typeKeys(line + QStringLiteral("{Return}")));
        } else {
            // The line is in the box before Return sends it.
            QVERIFY(XTool::typeKeys(line));
            E2E_WAIT(
                ScreenShots::drawn(m_liveSession->shots().windowPart(livePid(), typedLine(window.size()))), kWaitMs);
            pastHeldBack();
            QVERIFY(XTool::typeKeys(QStringLiteral("{Return}")));
        }
        const bool sent = E2eWait::waitUntil(
            [&] {
                return !m_liveSession->logs()
                            .callLogLines()
                            .filter(QStringLiteral("ZelAudioClientApp::sendChat(1003, 1003, "))
                            .filter(QLatin1Char('"') + line + QLatin1Char('"'))
                            .isEmpty();
            },
            kWaitMs);
        if (!sent)
            QVERIFY(m_liveSession->shots().saveScreen(QStringLiteral("e2e_room_playbar_lost_%1.png").arg(line)));
        QVERIFY2(sent, qPrintable(line));
        m_lastLineSent.start();
    }

private:
    QString livePid() const { return XTool::pidOf(*m_liveClient); }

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
