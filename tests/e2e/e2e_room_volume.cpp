// The volume pop-ups of the room's bottom bar with the real Halvi program: the pointer resting on the speaker or
// the microphone button brings up the panel standing on that button, as a pop-up no window manager frames; the
// pointer then moves up onto the panel at a hand's pace, the panel waits for it, and a click on the slider's
// track sets the engine's volume of that device. With the window dragged partly off the screen, the panel still
// opens whole on it.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::LogReader;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("volume");
constexpr int kWaitMs = 20000;
// The panel's picture gives it its size.
const QString kPanelSize = QStringLiteral("@40x140");
// A hand's move from the button to the slider.
constexpr int kGlideMs = 400;
// The glide tool answers this when the busy machine made the move much slower than asked.
constexpr int kGlideLate = 4;
// A point of the notice pane, away from the bar: resting there, the pointer is on no volume button.
const QPoint kAside(600, 200);
// The speaker's button in the main window, as the bar's page lays it out.
const QRect kSpeaker(11, 739, 76, 21);
// A point of the room's title bar with nothing on it: a drag there moves the window.
const QPoint kTitle(300, 20);

} // namespace

class e2e_room_volume : public QObject
{
    Q_OBJECT

    QString pid() const { return XTool::pidOf(*m_client); }
    QString panel() const { return pid() + kPanelSize; }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // Nobody else speaks: no level bar keeps the bar's pictures moving.
        QVERIFY(m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 } }));
        m_client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(m_client);
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_volume.png")));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_room_volume_failed_%1.png").arg(QLatin1String(QTest::currentDataTag())));
    }

    void cleanupTestCase()
    {
        m_client.reset();
        m_session.reset();
    }

    void reachTheSliderFromTheButton_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("button");
        // The buttons in the main window, as the bar's page lays them out.
        QTest::newRow("speaker") << 0 << kSpeaker;
        QTest::newRow("microphone") << 1 << QRect(145, 739, 45, 21);
    }

    void reachTheSliderFromTheButton()
    {
        QFETCH(int, type);
        QFETCH(QRect, button);
        const QRect window = XTool::windowRect(pid());
        QVERIFY(!window.isEmpty());
        const QRect onScreen = button.translated(window.topLeft());

        QRect shown;
        int glided = kGlideLate;
        // A glide the busy machine stretched far past a hand's pace proves nothing either way: it is tried again.
        for (int attempt = 0; attempt < 3 && glided == kGlideLate; ++attempt) {
            QCOMPARE(XTool::pointerAt("move", pid(), kAside), 0);
            E2E_WAIT(XTool::windowRect(panel()).isEmpty(), kWaitMs);
            QCOMPARE(XTool::pointerAt("move", pid(), button.center()), 0);
            E2E_WAIT(!(shown = XTool::windowRect(panel())).isEmpty(), kWaitMs);

            // The panel stands on its button, the foot of its picture on the middle of the button's top edge.
            QVERIFY2(qAbs(shown.center().x() - onScreen.center().x()) <= 2,
                qPrintable(QStringLiteral("panel at x %1-%2, button at x %3-%4")
                               .arg(shown.left())
                               .arg(shown.right())
                               .arg(onScreen.left())
                               .arg(onScreen.right())));
            QVERIFY2(qAbs(shown.bottom() + 1 - onScreen.top()) <= 3,
                qPrintable(QStringLiteral("panel ends at y %1, button starts at y %2")
                               .arg(shown.bottom())
                               .arg(onScreen.top())));
            // A pop-up: no window manager puts a frame or a title on it.
            QCOMPARE(XTool::xtool({ QStringLiteral("bypass"), panel() }), 0);

            // Up onto the slider's track at a hand's pace.
            const QPoint track = shown.topLeft() - window.topLeft() + QPoint(shown.width() / 2, 90);
            glided = XTool::xtool({ QStringLiteral("glide"), pid(), QString::number(button.center().x()),
                QString::number(button.center().y()), QString::number(track.x()), QString::number(track.y()),
                QString::number(kGlideMs) });
        }
        QCOMPARE(glided, 0);
        QVERIFY2(!XTool::windowRect(panel()).isEmpty(), "the panel went before the pointer reached it");

        // A click low on the track sets a low volume of that device in the engine.
        const int before = m_session->logs().callLogLines().size();
        QCOMPARE(XTool::pointerAt("click", panel(), QPoint(shown.width() / 2, 90)), 0);
        const QString setVolume = QStringLiteral("ZelAudioClientApp::setVolume(%1, ").arg(type);
        E2E_WAIT(LogReader::indexOfPrefix(m_session->logs().callLogLines(), setVolume, before) >= 0, kWaitMs);
        const QStringList lines = m_session->logs().callLogLines();
        const QString line = lines.at(LogReader::indexOfPrefix(lines, setVolume, before));
        const int value = line.mid(setVolume.size()).section(QLatin1Char(')'), 0, 0).toInt();
        QVERIFY2(value > 0 && value < 50, qPrintable(line));
        // The pointer rests on the panel: it stays.
        QVERIFY(!XTool::windowRect(panel()).isEmpty());
        QVERIFY(m_session->shots().saveScreen(
            QStringLiteral("e2e_room_volume_%1.png").arg(QLatin1String(QTest::currentDataTag()))));
    }

    // The main window dragged by its title partly past the screen's left edge: the speaker's panel opens whole
    // on the screen, as near its button as it can, still standing on the button's row.
    void panelStaysOnTheScreen()
    {
        QRect window = XTool::windowRect(pid());
        QVERIFY(!window.isEmpty());
        constexpr int kLeft = -40;
        QCOMPARE(XTool::xtool({ QStringLiteral("drag"), pid(), QString::number(kTitle.x()), QString::number(kTitle.y()),
                     QString::number(kLeft - window.left()), QStringLiteral("0") }),
            0);
        E2E_WAIT((window = XTool::windowRect(pid())).left() == kLeft, kWaitMs);

        QCOMPARE(XTool::pointerAt("move", pid(), kAside), 0);
        E2E_WAIT(XTool::windowRect(panel()).isEmpty(), kWaitMs);
        QCOMPARE(XTool::pointerAt("move", pid(), kSpeaker.center()), 0);
        QRect shown;
        E2E_WAIT(!(shown = XTool::windowRect(panel())).isEmpty(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_volume_edge.png")));
        // The test screen starts at 0, 0.
        QVERIFY2(
            shown.left() == 0, qPrintable(QStringLiteral("panel at x %1-%2").arg(shown.left()).arg(shown.right())));
        QVERIFY(qAbs(shown.bottom() + 1 - (window.top() + kSpeaker.top())) <= 3);
    }

private:
    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
};

HALVI_TEST_MAIN(e2e_room_volume)
#include "e2e_room_volume.moc"
