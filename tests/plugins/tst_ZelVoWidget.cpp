// The video plug-in, loaded from the client's plug-in folder through the plug-in factory, on a host shaped like
// the main window: a "play_view" pane and a "room.view" that reports the page's video rectangle and sends
// frames. The contract of both libraries is checked here too.
#include "support/PageHarness.h"
#include "support/TestMain.h"
#include "support/WebresFixture.h"
#include "tests/plugins/VideoHostStub.h"

#include "framework/ObjectHandleMap.h"
#include "framework/WebPluginFactory.h"
#include "plugins/WebKitPluginInterface.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QVariantMap>
#include <QWebPage>
#include <QWebSettings>
#include <QtEndian>

#include <memory>

namespace {

const QString kMime = QStringLiteral("application/zelvo-widget");

std::unique_ptr<QWidget> createVideo(
    const QStringList &names = { "proxy", "playbar" }, const QStringList &values = { "", "" })
{
    WebPluginFactory *factory = WebPluginFactory::instance();
    factory->plugins();
    return std::unique_ptr<QWidget>(qobject_cast<QWidget *>(factory->create(kMime, QUrl(), names, values)));
}

void setHost(QObject *video, QObject *host)
{
    QMetaObject::invokeMethod(
        video, "set_parent", Qt::DirectConnection, Q_ARG(qulonglong, ObjectHandleMap::instance()->handleOf(host)));
}

void setVisible(QObject *video, bool visible)
{
    QMetaObject::invokeMethod(video, "set_visible", Qt::DirectConnection, Q_ARG(bool, visible));
}

QVariantMap rect(int left, int top, int width, int height)
{
    return { { "nleft", left }, { "ntop", top }, { "nwidth", width }, { "nheight", height } };
}

// A proxy-mode video with its play bar on the host, shown over the page's rectangle in the shown main window.
std::unique_ptr<QWidget> shownVideo(MainStub &main, const QVariantMap &pageRect = rect(0, 0, 320, 240))
{
    main.room->rect = pageRect;
    auto video = createVideo();
    setHost(video.get(), &main);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        qWarning("the main window was not exposed");
    setVisible(video.get(), true);
    return video;
}

// A frame in the engine's layout (rows bottom-up) of one colour, its first eighth of buffer rows in another.
QByteArray frame(int width, int height, QRgb colour, QRgb firstRows)
{
    QByteArray bytes(width * height * 4, Qt::Uninitialized);
    const int band = width * qMax(1, height / 8);
    for (int i = 0; i < width * height; ++i)
        qToLittleEndian<quint32>(i < band ? firstRows : colour, bytes.data() + i * 4);
    return bytes;
}

void send(RoomStub *room, QByteArray bytes, int width, int height, int length = -1)
{
    emit room->postimagedata(
        reinterpret_cast<quint8 *>(bytes.data()), uint(length < 0 ? bytes.size() : length), uint(width), uint(height));
}

QWidget *proxyOf(MainStub &main)
{
    return main.pane->findChild<QWidget *>(QStringLiteral("mproxyPlayer"));
}

// The bar is a window of its own. On a real X server Qt takes its size from the server's answers to earlier
// changes, which may come after a newer size was asked for, so the tests wait for its place and size to settle
// rather than read them at once.
QWidget *barOf(MainStub &main)
{
    return main.pane->findChild<QWidget *>(QStringLiteral("m_bottomWidget"));
}

// The pointer comes onto the proxy at that point of it; true once the bar stands over the video's bottom.
bool pointerOntoTheVideo(MainStub &main, const QPoint &at)
{
    QWidget *proxy = proxyOf(main);
    QCursor::setPos(proxy->mapToGlobal(at));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(proxy, &enter);
    return QTest::qWaitFor([&] { return barOf(main)->height() == 40; });
}

QList<QWidget *> fullscreenWindows()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("m_fullscreenPlayer"))
            found.append(widget);
    }
    return found;
}

// Leaves full screen by one way out: "escape", "double-click" in the window, the bottom bar's "restore" button, or the
// "room" asking. The pointer comes into the window's bottom rows first, where its bar shows; false when it did not.
bool leaveFullScreen(MainStub &main, QWidget *full, const QString &way)
{
    // A move to where the pointer already is would be no move.
    QTest::mouseMove(full->windowHandle(), QPoint(20, 20));
    QTest::mouseMove(full->windowHandle(), QPoint(10, full->height() - 5));
    auto *bottom = full->findChild<QWidget *>(QStringLiteral("m_bottomWidget"));
    if (!bottom->isVisible())
        return false;
    if (way == QLatin1String("escape"))
        QTest::keyClick(full, Qt::Key_Escape);
    else if (way == QLatin1String("double-click"))
        QTest::mouseDClick(full, Qt::LeftButton);
    else if (way == QLatin1String("restore"))
        QTest::mouseClick(bottom->findChild<QPushButton *>(QStringLiteral("m_btnFullSC")), Qt::LeftButton);
    else
        emit main.room->exit_fullscreen_player();
    return true;
}

// The rectangle of the picture's pixels that are not black.
QRect pictureIn(const QImage &shot)
{
    QRect found;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if ((shot.pixel(x, y) & 0xffffff) != 0)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// A point of the screen right of and below the main window, where no video of it shows.
QPoint awayFromTheVideo(const QWidget &main)
{
    return main.mapToGlobal(QPoint(main.width() + 50, main.height() + 30));
}

qulonglong painted(QWidget *proxy)
{
    return proxy->property("framesPainted").toULongLong();
}

} // namespace

class tst_ZelVoWidget : public QObject
{
    Q_OBJECT

private slots:
    // The contract: one plug-in per library, the metadata of each, one entry object.
    void libraries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("mimeDescription");
        QTest::addColumn<QString>("iid");
        QTest::addColumn<QString>("className");
        const QString host = QString::fromLatin1(WebKitPluginInterface_iid).section(QLatin1Char('/'), 0, 0);
        QTest::newRow("text box") << "libZelVoPluginTextBox.so"
                                  << "ZelVoPluginT"
                                  << "application/zelvo-richedit"
                                  << "ZelVoWidgetT" << host + QStringLiteral("/2.0") << "ZelVoPluginTextBox";
        QTest::newRow("video") << "libZelVoPluginWidget.so"
                               << "ZelVoPlugin"
                               << "application/zelvo-widget"
                               << "ZelVoWidget" << QString::fromLatin1(WebKitPluginInterface_iid)
                               << "ZelVoPluginWidget";
    }

    void libraries()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, mimeDescription);
        QFETCH(QString, iid);
        QFETCH(QString, className);
        QPluginLoader loader(WebPluginFactory::defaultFolder() + QLatin1Char('/') + file);
        QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(), iid);
        QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), className);
        QObject *entry = loader.instance();
        QVERIFY2(entry, qPrintable(loader.errorString()));
        QCOMPARE(loader.instance(), entry);
        auto *plugin = qobject_cast<WebKitPluginInterface *>(entry);
        QVERIFY(plugin);
        const QList<QWebPluginFactory::Plugin> plugins = plugin->plugins();
        QCOMPARE(plugins.size(), 1);
        QCOMPARE(plugins.first().name, name);
        QCOMPARE(plugins.first().description, name);
        QCOMPARE(plugins.first().mimeTypes.size(), 1);
        QCOMPARE(plugins.first().mimeTypes.first().name, mime);
        QCOMPARE(plugins.first().mimeTypes.first().description, mimeDescription);
        QCOMPARE(plugins.first().mimeTypes.first().fileExtensions, QStringList { ".wdgt" });
        QCOMPARE(plugin->plugins().size(), 1);
        QVERIFY(!plugin->create(mime.left(12).toUpper() + mime.mid(12), QUrl(), {}, {}));
        QVERIFY(!plugin->create(QStringLiteral("Application/zelvo-widget"), QUrl(), {}, {}));
        std::unique_ptr<QObject> made(plugin->create(mime, QUrl(), {}, {}));
        QVERIFY(made);
    }

    void proxyAndPlaybarParameters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<bool>("playbar");
        QTest::newRow("both with values")
            << QStringList { "proxy", "playbar" } << QStringList { "", "" } << true << true;
        QTest::newRow("without values") << QStringList { "proxy", "playbar" } << QStringList {} << false << false;
        QTest::newRow("proxy only") << QStringList { "proxy" } << QStringList { "1" } << true << false;
        QTest::newRow("play bar needs the proxy") << QStringList { "playbar" } << QStringList { "" } << false << false;
        QTest::newRow("names in other case")
            << QStringList { "Proxy", "PLAYBAR" } << QStringList { "", "" } << false << false;
    }

    void proxyAndPlaybarParameters()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(bool, proxy);
        QFETCH(bool, playbar);
        MainStub main;
        auto video = createVideo(names, values);
        QVERIFY(video);
        QCOMPARE(video->objectName(), QStringLiteral("mplayer"));
        setHost(video.get(), &main);
        QCOMPARE(proxyOf(main) != nullptr, proxy);
        QCOMPARE(barOf(main) != nullptr, playbar);
        if (proxy) {
            QCOMPARE(proxyOf(main)->minimumSize(), QSize(320, 240));
            QVERIFY(proxyOf(main)->isHidden());
        }
    }

    void hostByHandleOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a live widget's address") << "address";
        QTest::newRow("a stale handle") << "stale";
        QTest::newRow("zero") << "zero";
    }

    void hostByHandleOnly()
    {
        QFETCH(QString, kind);
        MainStub main;
        auto video = createVideo();
        qulonglong handle = 0;
        if (kind == QLatin1String("address")) {
            handle = qulonglong(quintptr(&main));
        } else if (kind == QLatin1String("stale")) {
            auto gone = std::make_unique<MainStub>();
            handle = ObjectHandleMap::instance()->handleOf(gone.get());
        }
        QMetaObject::invokeMethod(video.get(), "set_parent", Q_ARG(qulonglong, handle));
        QVERIFY(!proxyOf(main));
        setVisible(video.get(), true);
        QVERIFY(main.windows.isEmpty());
    }

    void frameFitsTheProxy_data()
    {
        QTest::addColumn<QVariantMap>("pageRect");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("wider proxy") << rect(10, 20, 800, 480) << QRect(80, 0, 640, 480);
        QTest::newRow("taller proxy") << rect(0, 0, 640, 600) << QRect(0, 60, 640, 480);
        QTest::newRow("same shape") << rect(0, 0, 320, 240) << QRect(0, 0, 320, 240);
        QTest::newRow("members as decimal texts")
            << QVariantMap { { "nleft", "5" }, { "ntop", "6" }, { "nwidth", "800" }, { "nheight", "480" } }
            << QRect(80, 0, 640, 480);
    }

    // The frame is drawn upright into the largest rectangle of its shape, black bands beside it.
    void frameFitsTheProxy()
    {
        QFETCH(QVariantMap, pageRect);
        QFETCH(QRect, picture);
        MainStub main;
        auto video = shownVideo(main, pageRect);
        QWidget *proxy = proxyOf(main);
        QCOMPARE(proxy->geometry(),
            QRect(pageRect.value("nleft").toInt(), pageRect.value("ntop").toInt(), pageRect.value("nwidth").toInt(),
                pageRect.value("nheight").toInt()));
        send(main.room, frame(640, 480, qRgb(0, 0, 255), qRgb(255, 0, 0)), 640, 480);
        const QImage shot = proxy->grab().toImage();
        const int midY = picture.center().y();
        const int midX = picture.center().x();
        QCOMPARE(QColor(shot.pixel(picture.left(), midY)), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(picture.right(), midY)), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(midX, picture.top())), QColor(0, 0, 255));
        // The buffer's first rows are the picture's bottom rows.
        QCOMPARE(QColor(shot.pixel(midX, picture.bottom())), QColor(255, 0, 0));
        if (picture.left() > 0)
            QCOMPARE(QColor(shot.pixel(picture.left() - 1, midY)), QColor(Qt::black));
        if (picture.top() > 0)
            QCOMPARE(QColor(shot.pixel(midX, picture.top() - 1)), QColor(Qt::black));
    }

    void frameWhileHiddenShowsOnShow()
    {
        MainStub main;
        main.room->rect = rect(0, 0, 320, 240);
        auto video = createVideo();
        setHost(video.get(), &main);
        setVisible(video.get(), false);
        send(main.room, frame(32, 24, qRgb(0, 200, 0), qRgb(0, 200, 0)), 32, 24);
        setVisible(video.get(), true);
        QCOMPARE(QColor(proxyOf(main)->grab().toImage().pixel(160, 120)), QColor(0, 200, 0));
    }

    void unusableFramesAreDropped_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 64 << 48 << 64 * 48 * 4 - 1;
        QTest::newRow("0 x 0") << 0 << 0 << 64;
        QTest::newRow("no height") << 64 << 0 << 64 * 4;
        QTest::newRow("too wide") << 8193 << 1 << 8193 * 4;
        QTest::newRow("product past 32 bits") << 65536 << 65536 << 16;
    }

    // A frame whose buffer does not hold it is never read: the proxy repaints what it had.
    void unusableFramesAreDropped()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, length);
        MainStub main;
        auto video = shownVideo(main);
        send(main.room, frame(32, 24, qRgb(9, 9, 9), qRgb(9, 9, 9)), 32, 24);
        QByteArray bytes(qMax(length, 0), char(0x7f));
        emit main.room->postimagedata(
            reinterpret_cast<quint8 *>(bytes.data()), uint(length), uint(width), uint(height));
        QCOMPARE(QColor(proxyOf(main)->grab().toImage().pixel(160, 120)), QColor(9, 9, 9));
        emit main.room->postimagedata(nullptr, 0, 32, 24);
    }

    void everyFrameIsPainted()
    {
        MainStub main;
        main.room->rect = rect(0, 0, 320, 240);
        auto video = createVideo();
        setHost(video.get(), &main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        setVisible(video.get(), true);
        QWidget *proxy = proxyOf(main);
        const qulonglong before = painted(proxy);
        for (int i = 0; i < 5; ++i)
            send(main.room, frame(32, 24, qRgb(i, i, i), qRgb(i, i, i)), 32, 24);
        QCOMPARE(painted(proxy), before + 5);
    }

    void playbarPlacement()
    {
        MainStub main;
        auto video = shownVideo(main, rect(100, 50, 640, 480));
        QWidget *proxy = proxyOf(main);
        QWidget *bar = barOf(main);
        QVERIFY(bar->isVisible());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(proxy, &enter);
        const QPoint origin = proxy->mapToGlobal(QPoint(0, 0));
        const int right = origin.x() + 640;
        const int bottom = origin.y() + 480;
        QTRY_COMPARE(bar->geometry(), QRect(QPoint(origin.x() + 1, bottom - 41), QPoint(right - 1, bottom - 2)));
        QTRY_COMPARE(bar->height(), 40);
        auto *button = bar->findChild<QPushButton *>(QStringLiteral("m_btnFullSC"));
        // The button's style keeps it at least 20 pixels square.
        QCOMPARE(button->geometry().topLeft(), QPoint(640 - 28, 9));
        QCOMPARE(button->toolTip(), QStringLiteral("全屏显示"));
        for (const char *hidden : { "m_btnPaly", "m_btnPause", "m_btnReport", "m_sldVoice" })
            QVERIFY2(bar->findChild<QWidget *>(QLatin1String(hidden))->isHidden(), hidden);
    }

    // The bar is a window of its own over the bottom of the video, and stays there as the page's video area changes
    // (the chat column beside it takes its width): it never lies past the pane that shows the video, where the
    // room's chat box is, even when the video is larger than the pane.
    void playbarStaysOnTheShownVideo_data()
    {
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<QVariantMap>("videoArea");
        QTest::newRow("the video area narrowed") << QSize(1000, 700) << rect(0, 0, 400, 300);
        QTest::newRow("the video area moved") << QSize(1000, 700) << rect(300, 200, 640, 480);
        QTest::newRow("a pane smaller than the smallest video") << QSize(300, 200) << rect(0, 0, 300, 200);
    }

    void playbarStaysOnTheShownVideo()
    {
        QFETCH(QSize, pane);
        QFETCH(QVariantMap, videoArea);
        MainStub main;
        auto video = shownVideo(main, rect(0, 0, 640, 480));
        QWidget *proxy = proxyOf(main);
        QWidget *bar = barOf(main);
        QVERIFY(pointerOntoTheVideo(main, QPoint(20, 20)));

        // The page tells the video of its new area as its view is resized; the pointer is still on the video.
        main.pane->resize(pane);
        main.room->rect = videoArea;
        const QRect area(videoArea.value("nleft").toInt(), videoArea.value("ntop").toInt(),
            videoArea.value("nwidth").toInt(), videoArea.value("nheight").toInt());
        QCursor::setPos(main.pane->mapToGlobal((area & QRect(QPoint(0, 0), pane)).center()));
        QVERIFY(QMetaObject::invokeMethod(video.get(), "resize_player", Qt::DirectConnection,
            Q_ARG(uint, uint(area.width())), Q_ARG(uint, uint(area.height()))));
        const QRect shownVideo = QRect(proxy->mapToGlobal(QPoint(0, 0)), proxy->size())
            & QRect(main.pane->mapToGlobal(QPoint(0, 0)), main.pane->size());
        // Wholly on the video as far as its pane shows it.
        QTRY_COMPARE(bar->geometry() & shownVideo, bar->geometry());
        QTRY_COMPARE(bar->geometry().bottom(), shownVideo.bottom() - 1);
        QTRY_COMPARE(bar->height(), 40);
    }

    // The bar is a window of its own over the bottom of the video as far as the main window shows it, at whatever
    // size and place the pane gets: a pane too thin or too low for a bar, or out of the window, shows none (a bar
    // of no width made its button paint without a paint device). Places are the main window's.
    void playbarAtEveryPaneSize_data()
    {
        QTest::addColumn<QRect>("pane");
        QTest::addColumn<QVariantMap>("videoArea");
        QTest::addColumn<QRect>("bar");
        QTest::newRow("640 x 480") << QRect(0, 0, 1000, 700) << rect(0, 0, 640, 480) << QRect(1, 439, 639, 40);
        QTest::newRow("1280 x 720, past the pane")
            << QRect(0, 0, 1000, 700) << rect(0, 0, 1280, 720) << QRect(1, 659, 999, 40);
        QTest::newRow("a pane 0 px wide") << QRect(100, 0, 0, 700) << rect(0, 0, 640, 480) << QRect();
        QTest::newRow("a pane 1 px wide") << QRect(100, 0, 1, 700) << rect(0, 0, 640, 480) << QRect();
        QTest::newRow("a pane 2 px wide") << QRect(100, 0, 2, 700) << rect(0, 0, 640, 480) << QRect(101, 439, 1, 40);
        QTest::newRow("a pane 0 px high") << QRect(0, 100, 1000, 0) << rect(0, 0, 640, 480) << QRect();
        QTest::newRow("a pane 1 px high") << QRect(0, 100, 1000, 1) << rect(0, 0, 640, 480) << QRect();
        QTest::newRow("a pane 2 px high") << QRect(0, 100, 1000, 2) << rect(0, 0, 640, 480) << QRect(1, 100, 639, 1);
        QTest::newRow("a pane lower than the bar")
            << QRect(0, 100, 1000, 30) << rect(0, 0, 640, 480) << QRect(1, 100, 639, 29);
        QTest::newRow("a pane partly past the window's lower right")
            << QRect(800, 500, 400, 300) << rect(0, 0, 400, 300) << QRect(801, 659, 199, 40);
        QTest::newRow("a pane partly past the window's left")
            << QRect(-100, 0, 400, 300) << rect(0, 0, 320, 240) << QRect(1, 199, 219, 40);
        QTest::newRow("a pane right of the window") << QRect(1000, 0, 400, 300) << rect(0, 0, 320, 240) << QRect();
    }

    void playbarAtEveryPaneSize()
    {
        QFETCH(QRect, pane);
        QFETCH(QVariantMap, videoArea);
        QFETCH(QRect, bar);
        MainStub main;
        auto video = shownVideo(main, rect(0, 0, 640, 480));
        QWidget *proxy = proxyOf(main);
        QWidget *playbar = barOf(main);
        auto *button = playbar->findChild<QPushButton *>(QStringLiteral("m_btnFullSC"));

        // The bar was shown and painted over the video before, and folded when the pointer left.
        QCursor::setPos(proxy->mapToGlobal(QPoint(20, 20)));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(proxy, &enter);
        QCoreApplication::processEvents();
        QCursor::setPos(awayFromTheVideo(main));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(proxy, &leave);
        QCoreApplication::processEvents();

        // The page tells the video of its area in the pane's new place, the pointer away from the video: the bar
        // stays folded, and what shows is painted.
        main.pane->setGeometry(pane);
        main.room->rect = videoArea;
        QVERIFY(QMetaObject::invokeMethod(video.get(), "resize_player", Qt::DirectConnection,
            Q_ARG(uint, uint(pane.width())), Q_ARG(uint, uint(pane.height()))));
        QCoreApplication::processEvents();
        QTRY_COMPARE(playbar->size(), QSize(0, 0));

        // The pointer comes onto what shows of the video.
        const QRect shown = pane & main.rect()
            & QRect(pane.topLeft(), QSize(videoArea.value("nwidth").toInt(), videoArea.value("nheight").toInt()));
        QCursor::setPos(main.mapToGlobal(shown.isEmpty() ? QPoint(500, 350) : shown.center()));
        QApplication::sendEvent(proxy, &enter);
        playbar->repaint();
        button->repaint();
        QCoreApplication::processEvents();

        if (bar.isEmpty()) {
            QTRY_COMPARE(playbar->size(), QSize(0, 0));
            return;
        }
        QVERIFY(playbar->isVisible());
        QTRY_COMPARE(playbar->geometry(), bar.translated(main.mapToGlobal(QPoint(0, 0))));
        QCOMPARE(button->geometry().topLeft(), QPoint(bar.width() + 1 - 28, 9));
        // Folded away with the pointer off the video.
        QCursor::setPos(awayFromTheVideo(main));
        QApplication::sendEvent(proxy, &leave);
        QTRY_COMPARE(playbar->size(), QSize(0, 0));
    }

    // The room lays its panes out anew (a live stage's video takes the column the user list had): the video moves
    // with the column that holds its pane, the pane and the main window staying where they were, and the bar goes
    // with it.
    void playbarFollowsThePane()
    {
        MainStub main;
        auto *column = new QWidget(&main);
        column->setGeometry(250, 0, 750, 700);
        main.pane->setParent(column);
        main.pane->setGeometry(0, 0, 750, 700);
        auto video = shownVideo(main, rect(0, 0, 640, 480));
        QWidget *proxy = proxyOf(main);
        QWidget *bar = barOf(main);
        QCursor::setPos(proxy->mapToGlobal(QPoint(20, 20)));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(proxy, &enter);
        QTRY_COMPARE(bar->geometry().left(), main.mapToGlobal(QPoint(251, 0)).x());

        column->move(0, 0);
        QTRY_COMPARE(bar->geometry(), QRect(main.mapToGlobal(QPoint(1, 439)), QSize(639, 40)));
        // Moved from under the pointer, it folds away.
        column->move(600, 0);
        QTRY_COMPARE(bar->size(), QSize(0, 0));
    }

    // The bar floats as a window of its own: it follows the main window and folds away when the pointer leaves.
    void playbarFollowsTheMainWindow()
    {
        MainStub main;
        main.room->rect = rect(0, 0, 320, 240);
        auto video = createVideo();
        setHost(video.get(), &main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        setVisible(video.get(), true);
        QWidget *proxy = proxyOf(main);
        QWidget *bar = barOf(main);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(proxy, &enter);
        QTRY_COMPARE(bar->height(), 40);
        main.move(main.pos() + QPoint(10, 10));
        QTRY_COMPARE(bar->size(), QSize(0, 0));
        QApplication::sendEvent(proxy, &enter);
        QTRY_COMPARE(bar->height(), 40);
        QCursor::setPos(proxy->mapToGlobal(QPoint(-50, -50)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(proxy, &leave);
        QTRY_COMPARE(bar->size(), QSize(0, 0));
        main.hide();
        QVERIFY(!bar->isVisible());
    }

    // The bar folds away while the main window moves, is resized or changes its state, and once the window has
    // settled it is back over the video's bottom where the pointer rests on the video: no pointer movement, so no
    // Enter, tells it. Off the video it stays folded.
    void playbarBackOnceTheMainWindowSettles_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pointerOnVideo");
        for (const char *change :
            { "moved", "resized", "maximised", "maximised and restored", "minimised and restored" }) {
            QTest::addRow("%s, the pointer on the video", change) << QString::fromLatin1(change) << true;
            QTest::addRow("%s, the pointer off the video", change) << QString::fromLatin1(change) << false;
        }
    }

    void playbarBackOnceTheMainWindowSettles()
    {
        QFETCH(QString, change);
        QFETCH(bool, pointerOnVideo);
        MainStub main;
        auto video = shownVideo(main, rect(0, 0, 320, 240));
        QWidget *proxy = proxyOf(main);
        QWidget *bar = barOf(main);
        QVERIFY(pointerOntoTheVideo(main, QPoint(160, 120)));
        if (!pointerOnVideo)
            QCursor::setPos(awayFromTheVideo(main));

        if (change == QLatin1String("moved")) {
            main.move(main.pos() + QPoint(40, 30));
        } else if (change == QLatin1String("resized")) {
            main.resize(main.size() + QSize(60, 40));
        } else {
            main.setWindowState(
                change.startsWith(QLatin1String("minimised")) ? Qt::WindowMinimized : Qt::WindowMaximized);
            QTRY_VERIFY(main.windowState() != Qt::WindowNoState);
            if (change.endsWith(QLatin1String("restored"))) {
                main.setWindowState(Qt::WindowNoState);
                main.show();
            }
        }
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The pointer rests where it was on the screen; where the video went, it is over what is now there.
        if (pointerOnVideo)
            QCursor::setPos(proxy->mapToGlobal(QPoint(160, 120)));
        if (!pointerOnVideo) {
            QTRY_COMPARE(bar->size(), QSize(0, 0));
            return;
        }
        QTRY_COMPARE(bar->height(), 40);
        const QPoint origin = proxy->mapToGlobal(QPoint(0, 0));
        QTRY_COMPARE(bar->geometry(), QRect(QPoint(origin.x() + 1, origin.y() + 240 - 41), QSize(319, 40)));
        QVERIFY(bar->isVisible());
    }

    // The room's video page is loaded, and asks for its video to show, while the main window and its video pane are
    // still hidden (before anyone signed in): the bar, a window of its own, waits for the video to be on screen,
    // comes with it, folded until the pointer is on the video, and goes with it.
    void playbarOnlyWithTheVideoOnScreen()
    {
        MainStub main;
        main.room->rect = rect(0, 0, 320, 240);
        auto video = createVideo();
        setHost(video.get(), &main);
        main.pane->hide();
        // The pointer on the video, as it was on a small screen, where the bar was not folded.
        QCursor::setPos(main.mapToGlobal(QPoint(160, 120)));
        setVisible(video.get(), true);
        QWidget *bar = barOf(main);
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!bar->isVisible());
        main.pane->show();
        QVERIFY(proxyOf(main)->isVisible());
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->height(), 40);
        main.pane->hide();
        QVERIFY(!bar->isVisible());
        QCursor::setPos(main.mapToGlobal(QPoint(500, 500)));
        main.pane->show();
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->size(), QSize(0, 0));
        // Suppressed by the room, it stays away when the video comes back.
        emit main.room->show_palybar(false);
        main.pane->hide();
        main.pane->show();
        QVERIFY(!bar->isVisible());
    }

    void playbarSuppressedByTheRoom()
    {
        MainStub main;
        main.room->rect = rect(0, 0, 320, 240);
        auto video = createVideo();
        setHost(video.get(), &main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        emit main.room->show_palybar(false);
        setVisible(video.get(), true);
        QVERIFY(!barOf(main)->isVisible());
        // Asked back while the proxy is hidden, it stays hidden.
        setVisible(video.get(), false);
        emit main.room->show_palybar(true);
        QVERIFY(!barOf(main)->isVisible());
        setVisible(video.get(), true);
        QVERIFY(barOf(main)->isVisible());
    }

    void leavingFullScreen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("double-click in the window") << "double-click";
        QTest::newRow("restore button") << "restore";
        QTest::newRow("the room asks") << "room";
    }

    // Two double-clicks on the proxy make one full-screen window; each way out hands the video back to the
    // proxy, and the window is used again next time.
    void leavingFullScreen()
    {
        QFETCH(QString, way);
        MainStub main;
        auto video = shownVideo(main);
        QWidget *proxy = proxyOf(main);
        QCOMPARE(main.lastWindow(), proxy);

        QTest::mouseDClick(proxy, Qt::LeftButton);
        QTest::mouseDClick(proxy, Qt::LeftButton);
        QCOMPARE(fullscreenWindows().size(), 1);
        QWidget *full = fullscreenWindows().first();
        QVERIFY(full->isVisible());
        QVERIFY(full->windowState() & Qt::WindowFullScreen);
        QVERIFY(!full->parentWidget());
        QCOMPARE(main.lastWindow(), full);

        QVERIFY(leaveFullScreen(main, full, way));
        QVERIFY(!full->isVisible());
        QVERIFY(!full->findChild<QWidget *>(QStringLiteral("m_bottomWidget"))->isVisible());
        QCOMPARE(main.lastWindow(), proxy);

        QTest::mouseDClick(proxy, Qt::LeftButton);
        QVERIFY(full->isVisible());
        QCOMPARE(fullscreenWindows().size(), 1);
        QCOMPARE(main.lastWindow(), full);
    }

    // The play bar's button takes the video full screen. The bar stays with the video in the pane, which the
    // full-screen window covers: it is not left over the full-screen picture, nor shown there when the room asks for
    // it. Each way out gives the keyboard back to the main window's widget that had it, and the bar is back over the
    // video's bottom where the pointer rests.
    void fullScreenFromThePlaybar_data() { leavingFullScreen_data(); }

    void fullScreenFromThePlaybar()
    {
        QFETCH(QString, way);
        MainStub main;
        auto *box = new QLineEdit(&main);
        box->setGeometry(700, 650, 200, 30);
        auto video = shownVideo(main, rect(0, 0, 640, 480));
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(pointerOntoTheVideo(main, QPoint(320, 240)));
        QWidget *bar = barOf(main);
        QVERIFY(bar->isVisible());

        QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("m_btnFullSC")), Qt::LeftButton);
        QWidget *full = fullscreenWindows().value(0);
        QVERIFY(full);
        QVERIFY(full->isVisible());
        QCOMPARE(main.lastWindow(), full);
        QVERIFY(QTest::qWaitForWindowActive(full));
        QVERIFY(!bar->isVisible());
        emit main.room->show_palybar(true);
        QVERIFY(!bar->isVisible());

        QVERIFY(leaveFullScreen(main, full, way));
        QVERIFY(!full->isVisible());
        QCOMPARE(main.lastWindow(), proxyOf(main));

        // The offscreen platform activates every window it shows, the play bar too, which on a display never takes
        // the keyboard: there the main window's own focus widget tells where the keys go once it is active.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QCOMPARE(main.focusWidget(), box);
        } else {
            QVERIFY(QTest::qWaitForWindowActive(&main));
            QTRY_COMPARE(QApplication::focusWidget(), box);
        }
        // The room folds the bar when it asks; the pointer on the video places it again.
        QVERIFY(bar->isVisible());
        QVERIFY(pointerOntoTheVideo(main, QPoint(320, 240)));
        QTRY_COMPARE(bar->geometry(), QRect(proxyOf(main)->mapToGlobal(QPoint(1, 439)), QSize(639, 40)));
    }

    // The bottom bar of the full-screen window shows only while the pointer is in its bottom 41 rows.
    void fullScreenBottomBar()
    {
        MainStub main;
        auto video = shownVideo(main);
        QTest::mouseDClick(proxyOf(main), Qt::LeftButton);
        QWidget *full = fullscreenWindows().value(0);
        QVERIFY(full);
        auto *bottom = full->findChild<QWidget *>(QStringLiteral("m_bottomWidget"));
        QTest::mouseMove(full->windowHandle(), QPoint(10, full->height() - 42));
        QVERIFY(!bottom->isVisible());
        QTest::mouseMove(full->windowHandle(), QPoint(10, full->height() - 41));
        QVERIFY(bottom->isVisible());
        const QPoint origin = full->mapToGlobal(QPoint(0, 0));
        QCOMPARE(bottom->geometry(), QRect(origin.x(), origin.y() + full->height() - 40, full->width(), 40));
        auto *restore = bottom->findChild<QPushButton *>(QStringLiteral("m_btnFullSC"));
        QCOMPARE(restore->geometry().topLeft(), QPoint(full->width() - 28, 6));
        QCOMPARE(restore->toolTip(), QStringLiteral("退出全屏"));
        QTest::mouseMove(full->windowHandle(), QPoint(10, 10));
        QVERIFY(!bottom->isVisible());
        emit main.room->exit_fullscreen_player();
    }

    // In full screen the frames are painted in the full-screen window over its whole area: the last frame at
    // once, then each new one.
    void fullScreenPaintsTheFrames()
    {
        MainStub main;
        auto video = shownVideo(main);
        send(main.room, frame(64, 48, qRgb(0, 0, 255), qRgb(255, 0, 0)), 64, 48);
        QTest::mouseDClick(proxyOf(main), Qt::LeftButton);
        QWidget *full = fullscreenWindows().value(0);
        QVERIFY(full);
        QCOMPARE(full->geometry(), full->screen()->geometry());
        QImage shot = full->grab().toImage();
        const QRect picture = pictureIn(shot);
        // The frame keeps its shape and touches two opposite edges of the screen.
        QVERIFY(picture.width() == full->width() || picture.height() == full->height());
        QVERIFY(qAbs(picture.width() * 48 - picture.height() * 64) <= 64);
        QCOMPARE(QColor(shot.pixel(picture.center().x(), picture.top())), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(picture.center().x(), picture.bottom())), QColor(255, 0, 0));
        send(main.room, frame(64, 48, qRgb(0, 200, 0), qRgb(0, 200, 0)), 64, 48);
        shot = full->grab().toImage();
        QCOMPARE(pictureIn(shot), picture);
        QCOMPARE(QColor(shot.pixel(picture.center())), QColor(0, 200, 0));
        emit main.room->exit_fullscreen_player();
    }

    void withoutProxyTheWidgetIsTheVideoWindow()
    {
        MainStub main;
        auto video = createVideo({}, {});
        setHost(video.get(), &main);
        setVisible(video.get(), true);
        QCOMPARE(main.lastWindow(), video.get());
        QVariant id;
        QMetaObject::invokeMethod(video.get(), "getHwnd", Q_RETURN_ARG(QVariant, id));
        QCOMPARE(id.toULongLong(), qulonglong(video->winId()));
    }

    // Without a proxy the widget paints the frames itself, upright and fitted; a frame it cannot read is dropped.
    void withoutProxyTheWidgetPaintsTheFrames()
    {
        MainStub main;
        auto video = createVideo({}, {});
        video->resize(160, 96);
        setHost(video.get(), &main);
        setVisible(video.get(), true);
        QVERIFY(QTest::qWaitForWindowExposed(video.get()));
        send(main.room, frame(160, 120, qRgb(0, 0, 255), qRgb(255, 0, 0)), 160, 120);
        QCOMPARE(painted(video.get()), 1ull);
        const QImage shot = video->grab().toImage();
        // 160 x 120 fits 128 x 96, centred between black bands; the buffer's first rows are the bottom ones.
        QCOMPARE(pictureIn(shot), QRect(16, 0, 128, 96));
        QCOMPARE(QColor(shot.pixel(80, 10)), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(80, 94)), QColor(255, 0, 0));
        const qulonglong before = painted(video.get());
        emit main.room->postimagedata(nullptr, 0, 160, 120);
        QCOMPARE(painted(video.get()), before);
        QCOMPARE(QColor(video->grab().toImage().pixel(80, 10)), QColor(0, 0, 255));
    }

    // A page embeds the video widget and hands it its host from script; the proxy takes the page's rectangle.
    void embeddedInAPage()
    {
        halvi::test::WebresFixture pages;
        const QUrl url = pages.writePage(QStringLiteral("video.html"),
            QStringLiteral("<html><body><object id='player' type='application/zelvo-widget' width='4' height='4'>"
                           "<param name='proxy' value=''><param name='playbar' value=''></object></body></html>"));
        MainStub main;
        main.room->rect = rect(40, 30, 480, 360);
        halvi::test::PageHarness harness;
        harness.view()->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        harness.view()->page()->setPluginFactory(WebPluginFactory::instance());
        QVERIFY(harness.loadUrl(url));
        QVERIFY(harness.waitFor(QStringLiteral("typeof document.getElementById('player').set_parent == 'function'")));
        harness.eval(QStringLiteral("var p = document.getElementById('player'); p.set_parent(%1); p.set_visible(true)")
                         .arg(ObjectHandleMap::instance()->handleOf(&main)));
        QWidget *proxy = proxyOf(main);
        QVERIFY(proxy);
        QCOMPARE(proxy->geometry(), QRect(40, 30, 480, 360));
        QCOMPARE(main.lastWindow(), proxy);
        // An address from the page names no host.
        harness.eval(QStringLiteral("document.getElementById('player').set_parent(%1)").arg(quintptr(&main)));
        QCOMPARE(main.pane->findChildren<QWidget *>(QStringLiteral("mproxyPlayer")).size(), 1);
    }

    // Nothing the video widget made outlives it.
    void deletingTheWidgetRemovesItsParts()
    {
        MainStub main;
        auto video = shownVideo(main);
        QTest::mouseDClick(proxyOf(main), Qt::LeftButton);
        QPointer<QWidget> proxy = proxyOf(main);
        QPointer<QWidget> bar = barOf(main);
        QPointer<QWidget> full = fullscreenWindows().value(0);
        QVERIFY(proxy && bar && full);
        video.reset();
        QVERIFY(!proxy);
        QVERIFY(!bar);
        QVERIFY(!full);
        // Frames after that reach nobody.
        send(main.room, frame(32, 24, 0, 0), 32, 24);
    }
};

HALVI_TEST_MAIN(tst_ZelVoWidget)
#include "tst_ZelVoWidget.moc"
