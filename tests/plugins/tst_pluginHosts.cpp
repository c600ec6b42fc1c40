// The client's side of the plug-in contract: the main window takes the video window by handle, the room view
// hands its frames to the video plug-in, and the login page's object gives its window's handle.
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/sim/SimControl.h"
#include "framework/ObjectHandleMap.h"
#include "framework/WebPluginFactory.h"
#include "framework/wndManager.h"
#include "live/gameplayLogic.h"
#include "room/roomWidget.h"
#include "shell/login/logicLogin.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using halvi::test::app;

namespace {

qulonglong handleOf(QObject *object)
{
    return ObjectHandleMap::instance()->handleOf(object);
}

} // namespace

class tst_pluginHosts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_appDir;
    ISimControl *m_control = nullptr;
    mainframe *m_main = nullptr;

    QStringList videoCalls() const
    {
        QStringList calls;
        for (const QString &line : m_control->callLog()) {
            if (line.contains(QLatin1String("setVideoWindow(")) || line.contains(QLatin1String("setPreviewWindow(")))
                calls.append(line);
        }
        return calls;
    }

    static QStringList expectedCalls(QWidget *widget)
    {
        const QString id = QString::number(qulonglong(widget->winId()));
        return { QStringLiteral("ZelAudioClientApp::setVideoWindow(0, 0, %1)").arg(id),
            QStringLiteral("ZelAudioClientApp::setPreviewWindow(%1)").arg(id) };
    }

    // The room view's video pane in the main window, or null.
    cusWebCtrl *videoPane() const
    {
        auto *room = m_main->findChild<roomWidget *>(QStringLiteral("room.view"));
        return room ? room->findChild<cusWebCtrl *>(QStringLiteral("play_view")) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        m_control = halvi::test::EngineFixture::signedIn();
        QVERIFY(m_control);
    }

    void cleanupTestCase()
    {
        app().getWndManager()->removeAllWnd();
        app().uninitApp();
    }

    void init()
    {
        m_main
            = app().getWndManager()->replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QVERIFY(m_main);
        m_control->clearCallLog();
    }

    void cleanup()
    {
        app().getWndManager()->removeWnd(QStringLiteral("MainWidget"), true);
        m_main = nullptr;
    }

    void videoWindowByHandle_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a parentless window's handle") << "handle" << true;
        QTest::newRow("the same window's address") << "address" << false;
        QTest::newRow("a stale handle") << "stale" << false;
        QTest::newRow("zero") << "zero" << false;
        QTest::newRow("the handle of an object that is no widget") << "object" << false;
    }

    void videoWindowByHandle()
    {
        QFETCH(QString, named);
        QFETCH(bool, taken);
        QWidget fullScreen;
        QObject notAWidget;
        qulonglong value = 0;
        if (named == QLatin1String("handle")) {
            value = handleOf(&fullScreen);
        } else if (named == QLatin1String("address")) {
            value = qulonglong(quintptr(&fullScreen));
        } else if (named == QLatin1String("stale")) {
            auto gone = std::make_unique<QWidget>();
            value = handleOf(gone.get());
        } else if (named == QLatin1String("object")) {
            value = handleOf(&notAWidget);
        }
        m_main->setplayer_qwidget(value);
        QCOMPARE(videoCalls(), taken ? expectedCalls(&fullScreen) : QStringList());
    }

    // The video plug-in on the real main window: its video window reaches the engine through the window's
    // slot, and the room view's frames reach its proxy.
    void videoPluginOnTheMainWindow()
    {
        WebPluginFactory::instance()->plugins();
        std::unique_ptr<QObject> video(WebPluginFactory::instance()->create(
            QStringLiteral("application/zelvo-widget"), QUrl(), { "proxy", "playbar" }, { "", "" }));
        QVERIFY(video);
        QMetaObject::invokeMethod(video.get(), "set_parent", Q_ARG(qulonglong, handleOf(m_main)));
        QMetaObject::invokeMethod(video.get(), "set_visible", Q_ARG(bool, true));
        // The proxy lies in the window's video pane, or stands alone while the window has none.
        QWidget *proxy = m_main->findChild<QWidget *>(QStringLiteral("mproxyPlayer"));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!proxy && top->objectName() == QLatin1String("mproxyPlayer"))
                proxy = top;
        }
        QVERIFY(proxy);
        QCOMPARE(videoCalls(), expectedCalls(proxy));
        if (!proxy->parentWidget()) {
            QVERIFY(QTest::qWaitForWindowExposed(proxy));
        } else {
            m_main->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_main));
            // The room view and its video pane wait hidden until a room shows live video; this one does.
            for (QWidget *w = proxy->parentWidget(); w && w != m_main; w = w->parentWidget())
                w->show();
            QTRY_VERIFY(proxy->isVisible());
        }

        auto *room = m_main->findChild<roomWidget *>(QStringLiteral("room.view"));
        QVERIFY(room);
        const qulonglong before = proxy->property("framesPainted").toULongLong();
        QByteArray frame(64 * 48 * 4, char(0x40));
        m_main->onImageData(0, 0, reinterpret_cast<const uchar *>(frame.constData()), uint(frame.size()), 64, 48);
        QCOMPARE(proxy->property("framesPainted").toULongLong(), before + 1);

        // Full screen hands the engine the parentless full-screen window; the room view's request to leave
        // hands it the proxy again.
        m_control->clearCallLog();
        QTest::mouseDClick(proxy, Qt::LeftButton);
        QWidget *full = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("m_fullscreenPlayer"))
                full = top;
        }
        QVERIFY(full);
        QVERIFY(full->isVisible());
        QCOMPARE(videoCalls(), expectedCalls(full));
        m_control->clearCallLog();
        QVERIFY(QMetaObject::invokeMethod(room, "exit_fullscreen_player"));
        QVERIFY(!full->isVisible());
        QCOMPARE(videoCalls(), expectedCalls(proxy));
    }

    // The video page's object hands out the main window by handle, from the page's own script too.
    void videoPageGivesTheMainWindowsHandle()
    {
        cusWebCtrl *pane = videoPane();
        QVERIFY(pane);
        halvi::test::PageHarness page(pane);
        QVERIFY(page.waitLoaded());
        const qulonglong handle = page.eval(QStringLiteral("videoview.get_main_wnd()")).toULongLong();
        QVERIFY(handle != 0);
        QVERIFY(handle < ObjectHandleMap::kLimit);
        QCOMPARE(ObjectHandleMap::instance()->objectOf(handle), m_main);
        QVERIFY(handle != qulonglong(quintptr(m_main)));
    }

    // The room view's own video page embeds the plug-in, hands it the main window and lays its proxy over the
    // page's video area: the engine gets the proxy's window, the room view's frames are painted in it, and
    // the proxy follows the pane's size.
    void videoPageConnectsThePluginToTheRoomView()
    {
        cusWebCtrl *pane = videoPane();
        QVERIFY(pane);
        halvi::test::PageHarness page(pane);
        QVERIFY(page.waitLoaded());
        QWidget *proxy = nullptr;
        QTRY_VERIFY((proxy = pane->findChild<QWidget *>(QStringLiteral("mproxyPlayer"))) != nullptr);
        QTRY_COMPARE(videoCalls(), expectedCalls(proxy));

        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        for (QWidget *w = pane; w && w != m_main; w = w->parentWidget())
            w->show();
        pane->resize(500, 400);
        QTRY_COMPARE(proxy->geometry(), QRect(0, 0, 500, 400));
        QTRY_VERIFY(proxy->isVisible());

        const qulonglong before = proxy->property("framesPainted").toULongLong();
        QByteArray frame(64 * 48 * 4, char(0x40));
        m_main->onImageData(0, 0, reinterpret_cast<const uchar *>(frame.constData()), uint(frame.size()), 64, 48);
        QCOMPARE(proxy->property("framesPainted").toULongLong(), before + 1);
    }

    void videoPageWithoutMainWindowGivesZero()
    {
        app().getWndManager()->removeWnd(QStringLiteral("MainWidget"), true);
        m_main = nullptr;
        gameplayLogic logic;
        QCOMPARE(logic.get_main_wnd(), qulonglong(0));
    }

    // The page as shipped: one video plug-in element in proxy mode with a play bar, and the video rectangle
    // its script reports, in whole pixels of the view.
    void videoPageCarriesWhatThePluginBinds()
    {
        halvi::test::PageHarness page;
        QVERIFY(page.load(QStringLiteral("gameVideoContent")));
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('object').length")).toInt(), 1);
        QCOMPARE(page.eval(QStringLiteral("document.querySelector('object').type")).toString(),
            QStringLiteral("application/zelvo-widget"));
        QCOMPARE(page.eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('object param'), "
                                          "function (p) { return p.name; }).join(',')"))
                     .toString(),
            QStringLiteral("proxy,playbar"));
        const QVariantMap rect = page.eval(QStringLiteral("get_player_rect()")).toMap();
        QCOMPARE(rect.value("nleft").toInt(), 0);
        QCOMPARE(rect.value("ntop").toInt(), 0);
        QCOMPARE(rect.value("nwidth").toInt(), page.eval(QStringLiteral("window.innerWidth")).toInt());
        QCOMPARE(rect.value("nheight").toInt(), page.eval(QStringLiteral("window.innerHeight")).toInt());
        QVERIFY(rect.value("nwidth").toInt() > 0);
    }

    void loginPageGivesItsWindowsHandle()
    {
        loginWidget window;
        const qulonglong handle = window.pageObject()->get_mainwnd();
        QVERIFY(handle != 0);
        QVERIFY(handle < ObjectHandleMap::kLimit);
        QCOMPARE(ObjectHandleMap::instance()->objectOf(handle), &window);
    }
};

HALVI_APP_TEST_MAIN(tst_pluginHosts)
#include "tst_pluginHosts.moc"
