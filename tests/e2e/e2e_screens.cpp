// The real Halvi program on two monitors side by side under a window manager: the user drags the main window onto
// the second monitor, which is then unplugged or made smaller. The window comes back whole onto what is left, its
// title bar and close button on the screen, not a sliver at the edge of the first monitor. Runs on an X server of two
// monitors (see the tests' CMakeLists).
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kLog = QStringLiteral("screens");
// The main window on a 1024 x 768 screen, and a point of its title bar to drag it by.
const QString kMain = QStringLiteral("@960x700");
constexpr QPoint kTitle { 300, 12 };
const QRect kFirst(0, 0, 1024, 768);
const QRect kSecond(1024, 0, 1024, 768);

bool xrandr(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xrandr"), arguments) == 0;
}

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
            QVERIFY(xrandr({ "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0" }));
            QTRY_VERIFY(QGuiApplication::screens().size() == 2
                && QGuiApplication::screens().at(1)->availableGeometry() == kSecond);
        }
    }

    void theMainWindowComesBackWhenItsScreenChanges_data()
    {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QRect>("left");
        QTest::newRow("the second monitor shrinks")
            << QStringList { "--output", "DUMMY1", "--mode", "800x600" } << QRect(1024, 0, 800, 600);
        QTest::newRow("the second monitor is unplugged") << QStringList { "--output", "DUMMY1", "--off" } << kFirst;
    }

    void theMainWindowComesBackWhenItsScreenChanges()
    {
        QFETCH(QStringList, change);
        QFETCH(QRect, left);
        if (QGuiApplication::screens().size() < 2)
            QSKIP("one screen only");
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("signInTipShown"), true } }));
        m_client = m_session->enterHall(kLog);
        QVERIFY(m_client);
        const QString main = XTool::pidOf(*m_client) + kMain;
        QRect place;
        E2E_WAIT((place = XTool::windowRect(main)).isValid(), kWaitMs);
        QVERIFY2(kFirst.contains(place), qPrintable(rectText(place)));

        // Dragged by its title onto the second monitor, wholly.
        QVERIFY(XTool::act({ QStringLiteral("drag"), main, QString::number(kTitle.x()), QString::number(kTitle.y()),
            QString::number(kSecond.left() + 40 - place.left()), QStringLiteral("0") }));
        E2E_WAIT(kSecond.contains(place = XTool::windowRect(main)), kWaitMs);

        m_monitorsChanged = true;
        QVERIFY(xrandr(change));
        // Whole on what is left: with a monitor smaller than the window, its top-left corner on it.
        const auto kept = [&] {
            place = XTool::windowRect(main);
            return place.isValid()
                && (left.contains(place) || (place.width() > left.width() && place.topLeft() == left.topLeft()));
        };
        QVERIFY2(E2eWait::waitUntil(kept, kWaitMs),
            qPrintable(QStringLiteral("the main window stands %1, the screen left is %2")
                           .arg(rectText(place), rectText(left))));
        QVERIFY(m_session->shots().saveScreen(
            QStringLiteral("e2e_screens_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_screens)
#include "e2e_screens.moc"
