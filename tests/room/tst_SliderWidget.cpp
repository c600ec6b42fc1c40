// The volume pop-up on the simulated engine: a moved slider sets the engine's volume and tells the room logic,
// touching a device's slider switches it on through the owner, showing a slider re-reads its value without
// sending it back, and the panel hides a timer tick after the pointer left it.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/TestClock.h"

#include "app/CLogManager.h"
#include "room/SliderWidget.h"
#include "room/roomWidget.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

using halvi::test::EngineFixture;
using halvi::test::TestClock;

namespace {

const QString kWorld = QStringLiteral(R"({
    "answerDelayMs": 0,
    "livePaceMs": 0,
    "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
    "zones": []
})");

QStringList calls(const char *operation)
{
    return EngineFixture::calls(QLatin1String(operation));
}

} // namespace

class tst_SliderWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    // Runs first, before the engine is loaded: no call reaches a missing engine.
    void worksWithoutEngine()
    {
        SliderWidget panel;
        panel.showSlider(SliderWidget::kSpeaker, 100, 400);
        panel.slider(SliderWidget::kSpeaker)->setValue(20);
        panel.setMuteState(SliderWidget::kMusic, false);
        panel.setMuteState(SliderWidget::kMusic, true);
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->value(), 20);
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(kWorld));
        clientEngine()->setVolume(0, 60);
        clientEngine()->setVolume(1, 40);
        clientEngine()->setMusicVolume(30);
        QVERIFY(EngineFixture::waitIdle());
        EngineFixture::engine()->clearCallLog();
        m_room = std::make_unique<roomWidget>();
    }

    void cleanup() { m_room.reset(); }

    void constructionLoadsTheEngineValues()
    {
        SliderWidget panel;
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->value(), 60);
        QCOMPARE(panel.slider(SliderWidget::kMicrophone)->value(), 40);
        QCOMPARE(panel.slider(SliderWidget::kMusic)->value(), 30);
        // The music value goes back to the engine once.
        QVERIFY(calls("setMusicVolume").contains(QStringLiteral("(30)")));
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->objectName(), QStringLiteral("sliderVol"));
        QCOMPARE(panel.slider(SliderWidget::kMicrophone)->objectName(), QStringLiteral("sliderMic"));
        QCOMPARE(panel.slider(SliderWidget::kMusic)->objectName(), QStringLiteral("sliderMusic"));
        // The picture gives the panel its size and its shape.
        QVERIFY(!panel.size().isEmpty());
        QVERIFY(!panel.mask().isEmpty());
        QVERIFY(panel.mask() != QRegion(panel.rect()));
        QVERIFY(panel.isHidden());
    }

    void movingSetsTheEngineAndSwitchesOn()
    {
        m_room->getRoomLogic()->set_mute(0, false);
        SliderWidget panel;
        panel.setOwner(m_room.get());
        QSignalSpy changed(&panel, &SliderWidget::sliderChanged);
        EngineFixture::engine()->clearCallLog();

        panel.slider(SliderWidget::kSpeaker)->setValue(35);

        QCOMPARE(calls("setVolume"), QStringList { QStringLiteral("(0, 35)") });
        // The value slot, then the touch slot.
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant> &signal : changed)
            QCOMPARE(signal, (QList<QVariant> { 0, 35 }));
        QVERIFY(m_room->getRoomLogic()->speakerOn());
        QCOMPARE(calls("setDeviceOn"), QStringList { QStringLiteral("(0, true)") });
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->styleSheet(), panel.activeStyle());
    }

    // A click on the track, above or below the handle, moves the handle to the click, not a step towards it.
    void clickingTheTrackMoves_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("place"); // the click's height on the slider, from its top
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // The top is the loudest.
        QTest::newRow("speaker, near the top") << SliderWidget::kSpeaker << 0.15 << 85 << 100;
        QTest::newRow("speaker, near the bottom") << SliderWidget::kSpeaker << 0.9 << 0 << 15;
        QTest::newRow("microphone, near the top") << SliderWidget::kMicrophone << 0.15 << 85 << 100;
    }

    void clickingTheTrackMoves()
    {
        QFETCH(int, type);
        QFETCH(double, place);
        QFETCH(int, low);
        QFETCH(int, high);
        SliderWidget panel;
        panel.setOwner(m_room.get());
        panel.showSlider(uint(type), 100, 400);
        QSlider *slider = panel.slider(type);
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const int before = slider->value();
        const QPoint at(slider->width() / 2, int(slider->height() * place));
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY2(slider->value() >= low && slider->value() <= high,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(slider->value())));
        QCOMPARE(EngineFixture::calls(QStringLiteral("setVolume")).last(),
            QStringLiteral("(%1, %2)").arg(type).arg(slider->value()));
    }

    void touchWithoutOwnerOnlySetsTheVolume_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("emitted");
        QTest::newRow("speaker") << int(SliderWidget::kSpeaker) << 1;
        QTest::newRow("microphone") << int(SliderWidget::kMicrophone) << 1;
        // The music touch slot runs whatever the owner.
        QTest::newRow("music") << int(SliderWidget::kMusic) << 2;
    }

    void touchWithoutOwnerOnlySetsTheVolume()
    {
        QFETCH(int, type);
        QFETCH(int, emitted);
        SliderWidget panel;
        QSignalSpy changed(&panel, &SliderWidget::sliderChanged);
        EngineFixture::engine()->clearCallLog();
        panel.slider(type)->setValue(12);
        QCOMPARE(changed.count(), emitted);
        QVERIFY(calls("setDeviceOn").isEmpty());
    }

    void showingReloadsWithoutSendingBack()
    {
        SliderWidget panel;
        panel.setOwner(m_room.get());
        panel.showSlider(SliderWidget::kMicrophone, 100, 500);
        QVERIFY(panel.slider(SliderWidget::kMicrophone)->isVisibleTo(&panel));
        clientEngine()->setVolume(0, 80);
        QVERIFY(EngineFixture::waitIdle());
        EngineFixture::engine()->clearCallLog();
        QSignalSpy changed(&panel, &SliderWidget::sliderChanged);

        panel.showSlider(SliderWidget::kSpeaker, 100, 500);

        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->value(), 80);
        QVERIFY(panel.slider(SliderWidget::kSpeaker)->isVisibleTo(&panel));
        QVERIFY(!panel.slider(SliderWidget::kMicrophone)->isVisibleTo(&panel));
        QCOMPARE(changed.count(), 0);
        QVERIFY(calls("setVolume").isEmpty());
        QCOMPARE(panel.pos(), QPoint(100 - panel.width() / 2, 500 - panel.height()));
        QCOMPARE(panel.property("focusIn").toInt(), 1);
        QVERIFY(panel.isVisible());
        QVERIFY(panel.windowFlags() & Qt::WindowStaysOnTopHint);

        // After the reload the slider reaches the engine again.
        panel.slider(SliderWidget::kSpeaker)->setValue(81);
        QCOMPARE(calls("setVolume"), QStringList { QStringLiteral("(0, 81)") });
    }

    // Every type stands on its button by one rule: centred on the anchor, the panel's foot on it.
    void positions_data()
    {
        QTest::addColumn<uint>("type");
        QTest::newRow("speaker") << 0u;
        QTest::newRow("microphone") << 1u;
        QTest::newRow("music") << 2u;
    }

    void positions()
    {
        QFETCH(uint, type);
        SliderWidget panel;
        panel.showSlider(type, 200, 400);
        QCOMPARE(panel.geometry().center().x(), 200 - (panel.width() % 2 == 0 ? 1 : 0));
        QCOMPARE(panel.geometry().bottom() + 1, 400);
        QVERIFY(panel.slider(int(type))->isVisibleTo(&panel));
        // A pop-up window: no window manager frames it, and showing it takes no focus.
        QCOMPARE(panel.windowType(), Qt::ToolTip);
        QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    }

    // A button at the screen's edge (its window dragged partly off the screen): the panel opens whole on the
    // screen, as near its button as it can.
    void staysOnTheScreen_data()
    {
        QTest::addColumn<int>("fromLeft"); // the anchor from the screen's left edge; negative: from its right
        QTest::addColumn<int>("fromTop");
        QTest::newRow("left edge") << 5 << 400;
        QTest::newRow("right edge") << -3 << 400;
        QTest::newRow("top-left corner: under the button") << 5 << 60;
    }

    void staysOnTheScreen()
    {
        QFETCH(int, fromLeft);
        QFETCH(int, fromTop);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint anchor(
            fromLeft >= 0 ? screen.left() + fromLeft : screen.right() + 1 + fromLeft, screen.top() + fromTop);
        SliderWidget panel;
        panel.showSlider(SliderWidget::kSpeaker, anchor.x(), anchor.y());
        QVERIFY2(screen.contains(panel.geometry()),
            qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                           .arg(panel.x())
                           .arg(panel.y())
                           .arg(panel.width())
                           .arg(panel.height())));
        // Pushed in no further than the edge; above its button where there is room, else under it.
        QVERIFY(panel.geometry().left() == screen.left() || panel.geometry().right() == screen.right());
        QCOMPARE(panel.geometry().bottom() + 1 == anchor.y(), fromTop >= panel.height());
        QCOMPARE(panel.geometry().top() == anchor.y(), fromTop < panel.height());
    }

    // The room logic re-parents the panel to the room's window, which takes a widget's window type away: the panel
    // is still a pop-up when shown.
    void popupAfterReparenting()
    {
        QWidget parent;
        SliderWidget panel;
        panel.setParent(&parent);
        panel.showSlider(SliderWidget::kMicrophone, 200, 400);
        QVERIFY(panel.isWindow());
        QCOMPARE(panel.windowType(), Qt::ToolTip);
        panel.setParent(nullptr);
    }

    void musicKeepsItsValue()
    {
        SliderWidget panel;
        clientEngine()->setMusicVolume(90);
        QVERIFY(EngineFixture::waitIdle());
        panel.showSlider(SliderWidget::kMusic, 0, 400);
        QCOMPARE(panel.slider(SliderWidget::kMusic)->value(), 30);
    }

    void otherTypeOnlyShowsThePanel()
    {
        SliderWidget panel;
        panel.showSlider(SliderWidget::kMicrophone, 0, 400);
        panel.clearFocusIn();
        const QPoint before = panel.pos();
        panel.showSlider(7, 500, 900);
        QCOMPARE(panel.pos(), before);
        QCOMPARE(panel.property("focusIn").toInt(), 0);
        QVERIFY(panel.slider(SliderWidget::kMicrophone)->isVisibleTo(&panel));
        QVERIFY(panel.isVisible());
    }

    // Once the pointer has left the button or the panel, the panel waits a grace time for it (time enough to move
    // from the button onto the slider) and then hides; the panel's own leaving counts alike.
    void hidesOnceThePointerLeft_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("leftThePanel");
        QTest::newRow("speaker's button") << 0u << false;
        QTest::newRow("microphone's button") << 1u << false;
        QTest::newRow("music's button") << 2u << false;
        QTest::newRow("microphone's panel") << 1u << true;
    }

    void hidesOnceThePointerLeft()
    {
        QFETCH(uint, type);
        QFETCH(bool, leftThePanel);
        TestClock clock;
        clock.setSpeedUp(20);
        SliderWidget panel;
        panel.showSlider(type, 0, 400);
        // While the pointer is over the button or the panel it stays, tick after tick.
        clock.advance(5000);
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
        if (leftThePanel) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&panel, &leave);
        } else {
            panel.clearFocusIn();
        }
        QCOMPARE(panel.property("focusIn").toInt(), 0);
        // The watch ticks on while the clock stands; a fast hand is well within the grace time.
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
        clock.advance(400);
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
        clock.advance(400);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 2000);
    }

    // The pointer reaching the panel keeps it, however long it rests there; the panel shown again starts afresh.
    void staysWhileThePointerIsOnIt()
    {
        TestClock clock;
        clock.setSpeedUp(20);
        SliderWidget panel;
        panel.showSlider(SliderWidget::kMicrophone, 0, 400);
        panel.clearFocusIn();
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&panel, &enter);
        clock.advance(5000);
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
        // The button's late word that the pointer left it does not send away a panel the pointer is on.
        panel.clearFocusIn();
        QCOMPARE(panel.property("focusIn").toInt(), 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&panel, &leave);
        clock.advance(1000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 2000);
        panel.showSlider(SliderWidget::kMicrophone, 0, 400);
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
    }

    void muteStates()
    {
        SliderWidget panel;
        panel.setMuteState(SliderWidget::kSpeaker, false);
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->styleSheet(), panel.offStyle());
        panel.setMuteState(SliderWidget::kSpeaker, true);
        QCOMPARE(panel.slider(SliderWidget::kSpeaker)->styleSheet(), panel.activeStyle());
        QVERIFY(panel.offStyle().contains(QLatin1String("add-page:vertical{background: rgb(216,216,216);")));
        QVERIFY(panel.offStyle().contains(QLatin1String("groove:vertical {background: #01ED5F;")));

        EngineFixture::engine()->clearCallLog();
        // Off keeps the engine's music volume as it is; on gives it the slider's.
        panel.setMuteState(SliderWidget::kMusic, false);
        QCOMPARE(calls("setMusicVolume"), QStringList { QStringLiteral("(30)") });
        QCOMPARE(panel.slider(SliderWidget::kMusic)->styleSheet(), panel.offStyle());
        panel.slider(SliderWidget::kMusic)->blockSignals(true);
        panel.slider(SliderWidget::kMusic)->setValue(45);
        panel.slider(SliderWidget::kMusic)->blockSignals(false);
        panel.setMuteState(SliderWidget::kMusic, true);
        QCOMPARE(calls("setMusicVolume").last(), QStringLiteral("(45)"));
        QCOMPARE(panel.slider(SliderWidget::kMusic)->styleSheet(), panel.activeStyle());
    }

    void roomLogicShowsOnePanel()
    {
        QWidget parent;
        parent.resize(800, 600);
        m_room->setParent(&parent);
        roomLogic *logic = m_room->getRoomLogic();
        logic->btnSlider_show(0);
        SliderWidget *panel = logic->slider();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &parent);
        logic->btnSlider_show(1);
        QCOMPARE(logic->slider(), panel);
        logic->btnSlider_hide(1);
        QCOMPARE(panel->property("focusIn").toInt(), 0);
        m_room->setParent(nullptr);
    }

private:
    static ZelAudioClientApp *clientEngine() { return AudioApplication::instance()->getClientApp(); }

    std::unique_ptr<roomWidget> m_room;
};

HALVI_APP_TEST_MAIN(tst_SliderWidget)
#include "tst_SliderWidget.moc"
