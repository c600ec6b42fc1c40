// The real Halvi program on two monitors side by side under a window manager: the user drags the main window onto
// the second monitor, which is then unplugged or made smaller, or maximises it there first; or plugs a monitor in
// left of the one in use. The windows come back whole onto what is left, their title bars and buttons on the
// screens, not a sliver at the edge of the first monitor nor piled at its corner.
// Runs on an X server of two monitors (see the tests' CMakeLists), and fails where Qt sees one screen.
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
constexpr QPoint kTitle { 300, 12 };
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

private:
    static QString sizeText(const QSize &size) { return QStringLiteral("@%1x%2").arg(size.width()).arg(size.height()); }

    // The client in its hall, its main window dragged by its title wholly onto the second monitor; the target of
    // the main window in *main. The caller sees a failure in QTest::currentTestFailed.
    void startOnTheSecondMonitor(QString *main)
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("signInTipShown"), true } }));
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("sysPops"), QJsonArray() } }));
        m_client = m_session->enterHall(kLog);
        QVERIFY(m_client);
        *main = XTool::pidOf(*m_client) + kMain;
        QRect place;
        E2E_WAIT((place = XTool::windowRect(*main)).isValid(), kWaitMs);
        QVERIFY2(kFirst.contains(place), qPrintable(rectText(place)));
        QVERIFY(XTool::act({ QStringLiteral("drag"), *main, QString::number(kTitle.x()), QString::number(kTitle.y()),
            QString::number(kSecond.left() + 40 - place.left()), QStringLiteral("0") }));
        E2E_WAIT(kSecond.contains(place = XTool::windowRect(*main)), kWaitMs);
    }

    // The client in its hall, its main window opened on the monitor of the area with the pointer there, and two
    // system messages that stay until closed stacked on the main window's monitor. The caller sees a failure in
    // QTest::currentTestFailed.
    void startWithMessages(const QRect &monitor)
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
        m_client = m_session->enterHall(kLog);
        QVERIFY(m_client);
    }
};

HALVI_TEST_MAIN(e2e_screens)
#include "e2e_screens.moc"
