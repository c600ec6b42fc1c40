// The live stage's video play bar in the real Halvi program under a window manager, reached as a user reaches it:
// from the Lobby out to the hall, and into the live stage (zone 1003) by the hall's search. The bar is a window the
// manager neither lists nor activates, so the keys typed after the entry reach the stage's chat box; with the
// pointer on the video it lies over the video's bottom, where the stage lays the video out, not where the Lobby's
// panes stood.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::LogReader;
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

} // namespace

class e2e_room_playbar : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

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
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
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
        QCOMPARE(XTool::pointerAt("move", pid(), kHallSearch), 0);
        E2E_WAIT(bars().isEmpty(), kWaitMs);
    }
};

HALVI_TEST_MAIN(e2e_room_playbar)
#include "e2e_room_playbar.moc"
