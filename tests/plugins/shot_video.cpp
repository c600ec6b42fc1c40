// Shows the video plug-in on a real X server over a main-window-like host, with the simulated engine's frames,
// its play bar and its full-screen window, and saves what the screen shows.
#include "support/TestMain.h"
#include "tests/plugins/VideoHostStub.h"

#include "engine/sim/SimVideoFrame.h"
#include "framework/WebPluginFactory.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <memory>

using zelsim::SimVideoFrame;

namespace {

// What the screen shows of the rectangle, windows on top included.
QImage screenShot(const QRect &area, const QString &file)
{
    const QImage shot
        = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR));
    shot.save(QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file);
    return shot;
}

QWidget *fullscreenWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("m_fullscreenPlayer") && top->isVisible())
            return top;
    }
    return nullptr;
}

bool playBarShown()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("m_bottomWidget") && top->isVisible())
            return true;
        for (QWidget *bar : top->findChildren<QWidget *>(QStringLiteral("m_bottomWidget"))) {
            if (bar->isVisible())
                return true;
        }
    }
    return false;
}

QColor bandColour(uint32_t argb)
{
    return QColor::fromRgb(QRgb(argb));
}

} // namespace

class shot_video : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void roomVideoAndFullScreen()
    {
        MainStub main;
        main.pane->setStyleSheet(QStringLiteral("background: #202830;"));
        main.pane->setAttribute(Qt::WA_StyledBackground);
        main.room->rect = { { "nleft", 80 }, { "ntop", 60 }, { "nwidth", 640 }, { "nheight", 480 } };
        main.move(20, 20);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        WebPluginFactory::instance()->plugins();
        std::unique_ptr<QObject> video(WebPluginFactory::instance()->create(
            QStringLiteral("application/zelvo-widget"), QUrl(), { "proxy", "playbar" }, { "", "" }));
        QVERIFY(video);
        // A page embeds the widget in its view; in proxy mode it shrinks away and the proxy shows the video.
        qobject_cast<QWidget *>(video.get())->setParent(main.pane);
        QMetaObject::invokeMethod(
            video.get(), "set_parent", Q_ARG(qulonglong, ObjectHandleMap::instance()->handleOf(&main)));
        QMetaObject::invokeMethod(video.get(), "set_visible", Q_ARG(bool, true));
        QWidget *proxy = main.pane->findChild<QWidget *>(QStringLiteral("mproxyPlayer"));
        QVERIFY(proxy);
        QVERIFY(QTest::qWaitForWindowExposed(proxy));

        // Each frame is awaited on the proxy's count of painted frames before the next one goes.
        for (uint64_t i = 0; i < 10; ++i) {
            const qulonglong painted = proxy->property("framesPainted").toULongLong();
            QByteArray frame = SimVideoFrame::make(640, 480, i);
            emit main.room->postimagedata(reinterpret_cast<quint8 *>(frame.data()), uint(frame.size()), 640, 480);
            QTRY_VERIFY(proxy->property("framesPainted").toULongLong() > painted);
        }
        // The pointer on the video brings the play bar over its bottom.
        QCursor::setPos(proxy->mapToGlobal(QPoint(320, 240)));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(proxy, &enter);
        QTRY_VERIFY(playBarShown());

        const QRect area(proxy->mapToGlobal(QPoint(0, 0)), proxy->size());
        const int band = SimVideoFrame::bandRows(480);
        // The screen shows the last frame once the server has drawn it; the bottom band shows above the play
        // bar, which covers the last 40 rows.
        auto framed = [&](const QImage &shot) {
            return shot.pixelColor(320, band / 2) == bandColour(SimVideoFrame::kTopBand)
                && shot.pixelColor(100, 480 - 44) == bandColour(SimVideoFrame::kBottomBand);
        };
        QTRY_VERIFY(framed(screenShot(area, QStringLiteral("video_room.png"))));

        // The host hands the proxy's native window to the engine, so the proxy is a native child with a window
        // of its own: the double-click reaches that window, not the main one.
        QVERIFY(proxy->winId() != 0);
        QVERIFY(proxy->windowHandle() && proxy->windowHandle() != main.windowHandle());
        QTest::mouseDClick(proxy->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 240));
        QWidget *full = nullptr;
        QTRY_VERIFY(full = fullscreenWindow());
        QVERIFY(QTest::qWaitForWindowExposed(full));
        QVERIFY(full->windowState() & Qt::WindowFullScreen);
        // The display has no window manager to grant full screen; the window covers the screen all the same.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(full->geometry(), screen);
        // Each frame is painted as it arrives.
        for (uint64_t i = 10; i < 15; ++i) {
            QByteArray frame = SimVideoFrame::make(640, 480, i);
            emit main.room->postimagedata(reinterpret_cast<quint8 *>(frame.data()), uint(frame.size()), 640, 480);
        }
        QTest::mouseMove(full, QPoint(full->width() / 2, full->height() - 10));
        // The frame fills the screen's width, kept in shape, upright; the bands are whole rows of the screen.
        const int top = (screen.height() - 480 * screen.width() / 640) / 2;
        const int scaledBand = band * screen.width() / 640;
        QImage fullShot;
        QTRY_COMPARE(
            (fullShot = screenShot(screen, QStringLiteral("video_fullscreen.png"))).pixelColor(0, top + scaledBand / 2),
            bandColour(SimVideoFrame::kTopBand));
        QCOMPARE(fullShot.pixelColor(screen.width() - 1, top + scaledBand / 2), bandColour(SimVideoFrame::kTopBand));
        QCOMPARE(fullShot.pixelColor(screen.width() / 2, screen.height() - top - scaledBand / 2),
            bandColour(SimVideoFrame::kBottomBand));
        QTest::keyClick(full, Qt::Key_Escape);
        QTRY_VERIFY(!full->isVisible());
        QCOMPARE(main.lastWindow(), proxy);
    }
};

HALVI_TEST_MAIN(shot_video)
#include "shot_video.moc"
