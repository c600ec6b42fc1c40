// The main window of the real Halvi program into the system tray and back, under a window manager with a tray, as
// a user takes those roads: the close button with "Minimise to the system tray" remembered, or chosen in the close
// question, puts the window into the tray (hidden, the icon shown, nothing left minimised); the tray menu's Open or
// a double-click on the icon brings it back shown and not minimised, and the icon goes. Each road holds however
// often it is taken, and after the window was minimised by its title bar and restored from the window manager's
// window list before. Back from the tray, what the user types goes on into the room's chat box he typed in, also
// where no window manager runs to activate the window.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::MachinePace;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kLog = QStringLiteral("tray");

// The 1024 x 768 main window in the hall: its title bar's buttons, 30 pixels wide from the right inside the frame's
// 3-pixel margin: close, maximise, minimise.
const QString kMain = QStringLiteral("@1024x768");
constexpr QPoint kCloseButton { 1024 - 3 - 15, 12 };
constexpr QPoint kMinimiseButton { 1024 - 3 - 15 - 2 * 30, 12 };
// The tray icon's menu's first entry, Open.
constexpr QPoint kMenuOpen { 40, 12 };
// The close question asked when no choice is remembered: its "Minimise to the system tray" row and its OK button.
const QString kQuestion = QStringLiteral("@356x217");
constexpr QPoint kTrayChoice { 60, 92 };
constexpr QPoint kQuestionOk { 234, 194 };

enum class Back { TrayOpen, DoubleClick };

} // namespace

Q_DECLARE_METATYPE(Back)

class e2e_tray : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<QProcess> m_tray;
    QString m_pid;
    // Whether a window manager runs on the display: without one no window has a manager's state.
    bool m_managed = true;

    // The window manager's state of the main window: "normal", "iconic" or "withdrawn".
    QString wmState() const { return XTool::wmState(m_pid + kMain); }

    bool mainShown() const { return XTool::windowRect(m_pid + kMain).isValid(); }
    bool iconShown() const { return XTool::windowRect(m_pid + Journeys::kTrayIcon).isValid(); }

    // What the user sees of the window and the icon, for a failure's message.
    QString seen() const
    {
        return QStringLiteral("the main window %1 (%2), the tray icon %3")
            .arg(mainShown() ? QStringLiteral("shown") : QStringLiteral("not shown"), wmState(),
                iconShown() ? QStringLiteral("shown") : QStringLiteral("not shown"));
    }

    // Waits until the main window is shown and, under a window manager, normal, with no tray icon; empty, or what
    // was seen instead.
    QString awaitShown() const
    {
        if (E2eWait::waitUntil(
                [&] { return mainShown() && (!m_managed || wmState() == QLatin1String("normal")) && !iconShown(); },
                kWaitMs))
            return QString();
        return seen();
    }

    // The title bar's minimise, then the window manager's window list: false when a step did not come about.
    bool minimiseAndRestore()
    {
        if (!XTool::click(m_pid + kMain, kMinimiseButton))
            return false;
        if (!E2eWait::waitUntil([&] { return wmState() == QLatin1String("iconic") && !mainShown(); }, kWaitMs)) {
            qWarning("not minimised: %s", qPrintable(seen()));
            return false;
        }
        if (!XTool::act({ QStringLiteral("activate"), m_pid + kMain }))
            return false;
        const QString fault = awaitShown();
        if (!fault.isEmpty())
            qWarning("not restored: %s", qPrintable(fault));
        return fault.isEmpty();
    }

    // The close button puts the window into the tray, the choice remembered or answered in the close question:
    // hidden, not minimised, the icon shown; empty, or what was seen instead.
    QString intoTheTray(bool asked)
    {
        if (!XTool::click(m_pid + kMain, kCloseButton))
            return QStringLiteral("the click on the close button failed");
        if (asked) {
            const QString question = m_pid + kQuestion;
            if (!E2eWait::waitUntil([&] { return XTool::windowRect(question).isValid(); }, kWaitMs))
                return QStringLiteral("the close question did not come");
            // The page in the question takes the clicks once it has drawn its rows.
            if (!E2eWait::waitUntil(
                    [&] {
                        return XTool::click(question, kTrayChoice) && XTool::click(question, kQuestionOk)
                            && E2eWait::waitUntil([&] { return !XTool::windowRect(question).isValid(); }, 2000);
                    },
                    kWaitMs))
                return QStringLiteral("the close question was not answered");
        }
        if (E2eWait::waitUntil(
                [&] { return !mainShown() && wmState() == QLatin1String("withdrawn") && iconShown(); }, kWaitMs))
            return QString();
        return seen();
    }

    // The stand-in tray for the client's icon, and the client started into the hall, or into the Lobby (zone
    // 1001, its own group) with its chat page drawn; false when a step failed. Nothing remembered for the close
    // button unless asked, the daily sign-in tip already seen, no system messages over the window, and no room
    // chat script: its room broadcast, come while the window is in the tray, sets the icon flashing, and a
    // double-click on a flashing icon opens the news, leaving the window in the tray.
    bool startWithTray(bool inRoom, bool remembered)
    {
        m_session = std::make_unique<E2eSession>();
        if (!m_session->isValid()
            || !m_session->storeEngineOptions(QJsonObject { { QStringLiteral("exitRemembered"), remembered },
                { QStringLiteral("exitOption"), 1 }, { QStringLiteral("signInTipShown"), true } })
            || !m_session->changeWorld([](QJsonObject &world) {
                   world.insert(QStringLiteral("livePaceMs"), 0);
                   world.remove(QStringLiteral("sysPops"));
                   world.remove(QStringLiteral("chatScript"));
               }))
            return false;
        m_managed = XTool::xtool({ QStringLiteral("manager") }) == 0;
        m_tray = std::make_unique<QProcess>();
        m_tray->start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("tray") });
        if (!m_tray->waitForStarted(MachinePace::paced(kWaitMs))
            || !E2eWait::waitUntil(
                [&] {
                    return m_tray->readAllStandardOutput().contains("ready") || m_tray->state() != QProcess::Running;
                },
                kWaitMs)
            || m_tray->state() != QProcess::Running)
            return false;
        m_client = inRoom ? m_session->enterRoom(1001, 1001, kLog) : m_session->enterHall(kLog);
        if (!m_client)
            return false;
        m_pid = XTool::pidOf(*m_client);
        return !inRoom || E2eWait::waitUntil([&] { return Journeys::roomChatDrawn(*m_session, m_pid); }, kWaitMs);
    }

    bool chatSent(const QString &line) const
    {
        const QStringList calls = m_session->logs().callLogLines();
        return std::any_of(calls.begin(), calls.end(), [&](const QString &call) {
            return call.startsWith(QStringLiteral("ZelAudioClientApp::sendChat(1001, 1001, "))
                && call.contains(QLatin1Char('"') + line + QLatin1Char('"'));
        });
    }

    // The road back out of the tray; empty, or what went wrong.
    QString outOfTheTray(Back back)
    {
        const QString icon = m_pid + Journeys::kTrayIcon;
        if (back == Back::DoubleClick) {
            if (!XTool::act({ QStringLiteral("doubleclick"), icon, QStringLiteral("11"), QStringLiteral("11") }))
                return QStringLiteral("the double-click on the icon failed");
        } else if (!Journeys::pickTrayMenuEntry(*m_session, kLog, m_pid, kMenuOpen)) {
            return QStringLiteral("the tray menu's Open did not take the window back");
        }
        const QString fault = awaitShown();
        return fault.isEmpty() ? QString() : QStringLiteral("back from the tray: ") + fault;
    }

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_session)
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_tray_%1_failed.png")
                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client.reset();
        if (m_tray) {
            m_tray->kill();
            m_tray->waitForFinished();
        }
        m_tray.reset();
        m_session.reset();
    }

    void roadsIntoTheTrayAndBack_data()
    {
        QTest::addColumn<bool>("minimisedBefore");
        // The close question answered each time rather than the choice remembered.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Back>("back");
        QTest::newRow("tray menu open") << false << false << Back::TrayOpen;
        QTest::newRow("double-click") << false << false << Back::DoubleClick;
        QTest::newRow("tray menu open after a minimise") << true << false << Back::TrayOpen;
        QTest::newRow("double-click after a minimise") << true << false << Back::DoubleClick;
        QTest::newRow("asked, tray menu open after a minimise") << true << true << Back::TrayOpen;
        QTest::newRow("asked, double-click") << false << true << Back::DoubleClick;
    }

    void roadsIntoTheTrayAndBack()
    {
        QFETCH(bool, minimisedBefore);
        QFETCH(bool, asked);
        QFETCH(Back, back);
        // "Minimise to the system tray" remembered for the close button, or nothing remembered.
        QVERIFY(startWithTray(false, !asked));
        QVERIFY2(awaitShown().isEmpty(), qPrintable(seen()));

        if (minimisedBefore)
            QVERIFY(minimiseAndRestore());
        // Twice each way: the window that came back from the tray goes into it and comes back again.
        for (int round = 1; round <= 2; ++round) {
            QString fault = intoTheTray(asked);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1, into the tray: %2").arg(round).arg(fault)));
            fault = outOfTheTray(back);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(fault)));
        }
        QVERIFY(m_session->shots().saveScreen(
            QStringLiteral("e2e_tray_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
        // Minimised and restored once more after the tray, the window is still the user's.
        QVERIFY(minimiseAndRestore());
        QCOMPARE(m_client->state(), QProcess::Running);
    }

    void typedKeysAfterTheTray_data()
    {
        QTest::addColumn<Back>("back");
        QTest::newRow("asked, tray menu open") << Back::TrayOpen;
        QTest::newRow("asked, double-click") << Back::DoubleClick;
    }

    // The user types the first half of a line into the room's chat box, puts the window into the tray through
    // the close question, takes it back and, without a click, types the rest and Return: the whole line is sent.
    void typedKeysAfterTheTray()
    {
        QFETCH(Back, back);
        QVERIFY(startWithTray(true, false));
        QVERIFY(XTool::handClick(m_pid, Journeys::kRoomChatBox));
        QVERIFY(XTool::typeKeys(QStringLiteral("tray")));
        QString fault = intoTheTray(true);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("into the tray: ") + fault));
        fault = outOfTheTray(back);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The user types once the window is the active one again: made so by the window manager, or, where none
        // runs, by the client itself.
        E2E_WAIT(XTool::xtool({ QStringLiteral("focused"), m_pid + kMain }) == 0, kWaitMs);
        QVERIFY(XTool::typeKeys(QStringLiteral("back{Return}")));
        E2E_WAIT(chatSent(QStringLiteral("trayback")), kWaitMs);
    }
};

HALVI_TEST_MAIN(e2e_tray)
#include "e2e_tray.moc"
