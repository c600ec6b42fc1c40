// The live stage's groups one after another in the real Halvi program, with a Flash player registered and the
// host program in place, moving by the group menu of the floating user list as a user does: the web stage
// (video in the page), the live stage (video through the host program, under the title, beside the anchor
// card), a chat group and back. Each live entry lays the stage out exactly as a fresh entry does: the host's
// window fills the same pane, no page video is left on the screen and the anchor card shows. The floating user
// list opens at its full size above the bottom bar every time its arrow is clicked, closes by its own arrow,
// and leaves the anchor card alone, also after a group change.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
constexpr uint32_t kZone = 1003;
constexpr uint64_t kLiveGroup = 1003;
constexpr uint64_t kWebGroup = (uint64_t(90) << 32) | 798u;
constexpr uint64_t kChatGroup = 1003002;
const QString kInternal = QStringLiteral("-innerstart");

// The demo world with a chat group in the live stage's room, the live room's pace given, and no system
// messages over the room's lower right corner.
std::function<void(QJsonObject &)> stageWorld(int paceMs)
{
    return [paceMs](QJsonObject &world) {
        world.insert(QStringLiteral("sysPops"), QJsonArray());
        world.insert(QStringLiteral("livePaceMs"), paceMs);
        QJsonArray zones = world.value(QStringLiteral("zones")).toArray();
        for (int z = 0; z < zones.size(); ++z) {
            QJsonObject zone = zones.at(z).toObject();
            if (zone.value(QStringLiteral("zoneId")).toInt() != int(kZone))
                continue;
            QJsonArray groups = zone.value(QStringLiteral("groups")).toArray();
            groups.append(
                QJsonObject { { QStringLiteral("appMode"), 1 }, { QStringLiteral("groupId"), double(kChatGroup) },
                    { QStringLiteral("name"), QStringLiteral("Chat corner") },
                    { QStringLiteral("users"), QJsonArray { 20005 } } });
            zone.insert(QStringLiteral("groups"), groups);
            zones.replace(z, zone);
        }
        world.insert(QStringLiteral("zones"), zones);
    };
}

// The page video's windows the client handed the engine, in order.
QList<qulonglong> pageVideoWindows(const QStringList &lines)
{
    static const QRegularExpression call(QStringLiteral(R"(^ZelAudioClientApp::setVideoWindow\(0, 0, (\d+)\))"));
    QList<qulonglong> ids;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch() && match.captured(1).toULongLong() != 0)
            ids.append(match.captured(1).toULongLong());
    }
    return ids;
}

// Whether the picture has the one colour everywhere.
bool plainIn(const QImage &picture, const QColor &colour)
{
    return ScreenShots::plain(picture) && picture.pixelColor(0, 0) == colour;
}

} // namespace

class e2e_room_stagegroups : public QObject
{
    Q_OBJECT

private:
    // Places in the main window (1024 x 768 on the test screen). The panes' row lies between the title bar and
    // the bottom bar; the user list's strip and the list itself take its left edge.
    static constexpr int kRowTop = 46;
    static constexpr int kRowBottom = 727;
    static constexpr int kStripX = 5;
    static constexpr int kListWidth = 260;
    // The list's own arrow sits on its right edge.
    static constexpr int kListArrowX = 255;
    // Below the list's rows down to the bottom bar: the user tree's empty background when the list is open.
    static constexpr QRect kListFoot { 12, 460, 238, kRowBottom - 5 - 460 };
    static constexpr QColor kTreeBackground { 251, 255, 255 };
    // The bottom bar's Speaker and Mic buttons, without the level bars beside them, which move.
    static constexpr QRect kSpeakerButton { 10, 736, 78, 26 };
    static constexpr QRect kMicButton { 142, 736, 50, 26 };
    // The anchor card heads the live chat column: a band of its head and the line under it.
    static constexpr QRect kCardHead { 790, 50, 220, 20 };
    static constexpr QColor kCardHeadColour { 251, 255, 255 };
    static constexpr QRect kCardLine { 720, 76, 290, 1 };
    static constexpr QColor kCardLineColour { 227, 238, 238 };
    // The tree's group rows (the room's top group, then its sub-groups) and the group menu's entry that enters.
    static constexpr int kTreeX = 61;
    static constexpr int kLiveRowY = 212;
    static constexpr int kWebRowY = 264;
    static constexpr int kChatRowY = 290;
    static constexpr QPoint kEnterEntry { 40, 62 };

    std::unique_ptr<E2eSession> m_session;
    // The client under test lives until the case's clean-up, which keeps the screen of a failed case.
    std::unique_ptr<QProcess> m_client;
    QString m_log;
    QString m_pid;

    void endClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client.reset();
    }

    bool listOpen() const { return plainIn(m_session->shots().windowPart(m_pid, kListFoot), kTreeBackground); }

    bool anchorCardShown() const
    {
        return plainIn(m_session->shots().windowPart(m_pid, kCardHead), kCardHeadColour)
            && plainIn(m_session->shots().windowPart(m_pid, kCardLine), kCardLineColour);
    }

    // The middle of the longest run of at least 50 pixels in the column of the panes' row that differ from the
    // background: where an arrow button is drawn; 0 when there is none.
    int arrowY(int x, const QColor &background) const
    {
        const QImage column = m_session->shots().windowPart(m_pid, QRect(x, kRowTop, 1, kRowBottom - kRowTop));
        int best = 0;
        int bestLength = 0;
        int start = -1;
        for (int y = 0; y <= column.height(); ++y) {
            const bool differs = y < column.height() && column.pixelColor(0, y) != background;
            if (differs && start < 0)
                start = y;
            if (!differs && start >= 0) {
                if (y - start > bestLength) {
                    bestLength = y - start;
                    best = start + (y - start) / 2;
                }
                start = -1;
            }
        }
        return bestLength >= 50 ? kRowTop + best : 0;
    }

    // Clicks the arrow drawn in the column; whether there was one.
    bool clickArrow(int x, const QColor &background)
    {
        int y = 0;
        if (!E2eWait::waitUntil([&] { return (y = arrowY(x, background)) != 0; }, kWaitMs)) {
            qWarning("no arrow in the column at x %d", x);
            return false;
        }
        return XTool::click(m_pid, QPoint(x, y));
    }

    bool openList()
    {
        return clickArrow(kStripX, QColor(20, 20, 20)) && E2eWait::waitUntil([&] { return listOpen(); }, kWaitMs);
    }
    bool closeList()
    {
        return clickArrow(kListArrowX, kTreeBackground) && E2eWait::waitUntil([&] { return !listOpen(); }, kWaitMs);
    }

    // Enters the group of the tree's row by its menu, the floating list opened first where the group before
    // lets it float; whether the engine answered the entry.
    bool enterByMenu(uint64_t group, int rowY, bool listFloats)
    {
        if (listFloats && !openList()) {
            qWarning("the user list did not open");
            return false;
        }
        const QRect window = XTool::windowRect(m_pid);
        const QRect menu = XTool::openMenu(m_pid, QPoint(kTreeX, rowY), kWaitMs);
        if (!window.isValid() || !menu.isValid()) {
            qWarning("no group menu opened");
            return false;
        }
        const int before = m_session->logs().callLogLines().size();
        if (!XTool::click(m_pid, menu.topLeft() - window.topLeft() + kEnterEntry))
            return false;
        const QStringList entered { QStringLiteral("ZelAudioClientApp::enterGroup(%1, ").arg(group),
            QStringLiteral("notice 1004 result 0") };
        return E2eWait::waitUntil(
            [&] { return LogReader::inOrder(m_session->logs().callLogLines().mid(before), entered).isEmpty(); },
            kWaitMs);
    }

    // The pane of the newest host's window on the screen, relative to the main window, once that host is one
    // started after `hostsBefore` hosts and its window fills the pane; empty when none does in time.
    QRect hostPane(int hostsBefore) const
    {
        QRect pane;
        (void)E2eWait::waitUntil(
            [&] {
                if (m_session->logs().flashWindowsNamed(m_log) <= hostsBefore)
                    return false;
                const QList<qulonglong> flash = XTool::windowInfo(m_session->logs().newestFlashWindow(m_log));
                const QRect place = flash.isEmpty() ? QRect() : XTool::viewablePlace(flash.first());
                if (place.isEmpty()
                    || flash.mid(3) != QList<qulonglong> { qulonglong(place.width()), qulonglong(place.height()) })
                    return false;
                pane = place.translated(-XTool::windowRect(m_pid).topLeft());
                return true;
            },
            kWaitMs);
        return pane;
    }

    // Whether no window of the page video or of the host's pane is on the screen.
    bool noVideoShown() const
    {
        for (qulonglong id : pageVideoWindows(m_session->logs().callLogLines())) {
            if (XTool::viewablePlace(id).isValid())
                return false;
        }
        const QList<qulonglong> flash = XTool::windowInfo(m_session->logs().newestFlashWindow(m_log));
        return flash.isEmpty() || !XTool::viewablePlace(flash.first()).isValid();
    }

    bool pageVideoShown() const
    {
        const QList<qulonglong> ids = pageVideoWindows(m_session->logs().callLogLines());
        return !ids.isEmpty() && XTool::viewablePlace(ids.constLast()).isValid();
    }

    // The live group as a fresh entry lays it out: the host's pane, once the anchor card shows.
    QRect freshLivePane()
    {
        m_log = QStringLiteral("fresh");
        m_client = m_session->enterRoom(kZone, kLiveGroup, m_log, { kInternal });
        if (!m_client)
            return QRect();
        m_pid = XTool::pidOf(*m_client);
        const QRect pane = hostPane(0);
        if (pane.isEmpty() || !E2eWait::waitUntil([&] { return anchorCardShown(); }, kWaitMs)) {
            qWarning("the fresh entry showed no host pane or no anchor card");
            return QRect();
        }
        (void)m_session->shots().saveScreen(QStringLiteral("e2e_room_stagegroups_fresh.png"));
        endClient();
        return pane;
    }

    // Checks the live group's layout against the fresh entry's.
    void expectLive(const QRect &freshPane, int hostsBefore, const QString &shot)
    {
        const QRect pane = hostPane(hostsBefore);
        QCOMPARE(pane, freshPane);
        for (qulonglong id : pageVideoWindows(m_session->logs().callLogLines()))
            QVERIFY2(!XTool::viewablePlace(id).isValid(), "a page video is left on the screen");
        E2E_WAIT(anchorCardShown(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(shot));
    }

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useHostVideo(true));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_room_stagegroups_%1_failed.png").arg(QLatin1String(QTest::currentTestFunction())));
        endClient();
        m_session.reset();
    }

    // Web stage, live stage, chat group, live stage, web stage and live stage again, by the group menu.
    void groupsByTheGroupMenu()
    {
        QVERIFY(m_session->changeWorld(stageWorld(4000)));
        const QRect freshPane = freshLivePane();
        QVERIFY(!freshPane.isEmpty());
        // The host's pane lies under the title in the right column.
        QVERIFY2(freshPane.top() > kRowTop + 60 && freshPane.bottom() >= kRowBottom - 10,
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(freshPane.x())
                           .arg(freshPane.y())
                           .arg(freshPane.width())
                           .arg(freshPane.height())));

        m_log = QStringLiteral("groups");
        m_client = m_session->enterRoom(kZone, kWebGroup, m_log, { kInternal });
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
        E2E_WAIT(pageVideoShown(), kWaitMs);

        int hosts = m_session->logs().flashWindowsNamed(m_log);
        QVERIFY(enterByMenu(kLiveGroup, kLiveRowY, true));
        expectLive(freshPane, hosts, QStringLiteral("e2e_room_stagegroups_live.png"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(enterByMenu(kChatGroup, kChatRowY, true));
        E2E_WAIT(noVideoShown(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stagegroups_chat.png")));

        hosts = m_session->logs().flashWindowsNamed(m_log);
        QVERIFY(enterByMenu(kLiveGroup, kLiveRowY, false));
        expectLive(freshPane, hosts, QStringLiteral("e2e_room_stagegroups_live_again.png"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(enterByMenu(kWebGroup, kWebRowY, true));
        E2E_WAIT(pageVideoShown(), kWaitMs);
        const QList<qulonglong> flash = XTool::windowInfo(m_session->logs().newestFlashWindow(m_log));
        E2E_WAIT(flash.isEmpty() || !XTool::viewablePlace(flash.first()).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_stagegroups_web.png")));

        // The host's widgets were made before: this entry finds them and must still show nothing of the web stage.
        hosts = m_session->logs().flashWindowsNamed(m_log);
        QVERIFY(enterByMenu(kLiveGroup, kLiveRowY, true));
        expectLive(freshPane, hosts, QStringLiteral("e2e_room_stagegroups_live_after_web.png"));
    }

    // After a fresh sign-in the list's arrow opens it at its full size above the bottom bar, its own arrow closes
    // it, and the anchor card stays through it all; the same after a group change.
    void floatingListToggles()
    {
        // A slow pace: the anchor stays on the stage for three of its steps, longer than the toggles take.
        QVERIFY(m_session->changeWorld(stageWorld(12000)));
        m_log = QStringLiteral("toggles");
        m_client = m_session->enterRoom(kZone, kLiveGroup, m_log, { kInternal });
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
        QVERIFY(!hostPane(0).isEmpty());
        toggleTwice(QStringLiteral("e2e_room_stagegroups_list.png"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(enterByMenu(kWebGroup, kWebRowY, true));
        E2E_WAIT(pageVideoShown(), kWaitMs);
        const int hosts = m_session->logs().flashWindowsNamed(m_log);
        QVERIFY(enterByMenu(kLiveGroup, kLiveRowY, true));
        QVERIFY(!hostPane(hosts).isEmpty());
        toggleTwice(QStringLiteral("e2e_room_stagegroups_list_after_change.png"));
    }

private:
    // Opens and closes the list twice once the anchor is on the stage: open, it covers the panes' row at its
    // full size and leaves the bottom bar's buttons as they were; the anchor card shows all the while, unless
    // the engine itself ended the anchor's live in between.
    void toggleTwice(const QString &shot)
    {
        E2E_WAIT(anchorCardShown(), 2 * kWaitMs);
        const QImage speaker = m_session->shots().windowPart(m_pid, kSpeakerButton);
        const QImage mic = m_session->shots().windowPart(m_pid, kMicButton);
        QVERIFY(!speaker.isNull() && !mic.isNull());
        for (int round = 1; round <= 2; ++round) {
            const QString ended = QStringLiteral("cusWebCtrl::EnvalueJs=roleHeaderChanged( \"0\").");
            const int endsBefore = m_session->logs().logMessages(m_log).count(ended);
            QVERIFY(openList());
            QVERIFY(m_session->shots().windowPart(m_pid, kSpeakerButton) == speaker);
            QVERIFY(m_session->shots().windowPart(m_pid, kMicButton) == mic);
            // Open from the row's top to its bottom at its full width.
            QVERIFY(plainIn(
                m_session->shots().windowPart(m_pid, QRect(kListWidth - 20, kRowBottom - 3, 10, 3)), kTreeBackground));
            const bool cardWhileOpen = anchorCardShown();
            if (round == 1)
                QVERIFY(m_session->shots().saveScreen(shot));
            QVERIFY(closeList());
            const bool cardWhileClosed = anchorCardShown();
            if (m_session->logs().logMessages(m_log).count(ended) == endsBefore) {
                QVERIFY2(cardWhileOpen, "the anchor card went when the list opened");
                QVERIFY2(cardWhileClosed, "the anchor card went when the list closed");
            } else {
                E2E_WAIT(anchorCardShown(), 2 * kWaitMs);
            }
        }
    }
};

HALVI_TEST_MAIN(e2e_room_stagegroups)
#include "e2e_room_stagegroups.moc"
