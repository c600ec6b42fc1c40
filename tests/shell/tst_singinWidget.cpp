/*
 * Drives the window from registry()->createSinginWnd() against a small HTTP server on the loopback
 * address, and checks which addresses it accepts, what a remote page can reach and how a second
 * window takes the place of the first. The server belongs to the test object and answers from the
 * same event loop as the view, so a test has to let that loop run, as loaded() does, before a page
 * can arrive. A harness is made before setUrl() so that it counts the load, and cleanup() removes
 * the window by name between tests.
 */
#include "ShellTestMain.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"

#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "shell/small/singinWidget.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSettings>
#include <QtTest>

using halvi::test::PageHarness;

namespace {

// A web server on the loopback address, so the window shows a page that is not the client's own without
// leaving the machine. Every request gets a small page that names its path.
class LoopbackWebServer : public QObject
{
    Q_OBJECT

public:
    LoopbackWebServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackWebServer::answer);
        // No port is given, so the system picks a free one and address() has to ask serverPort()
        // for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // drained until it returns null.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->readAll();
                // For "GET /signin HTTP/1.1" the second part is "/signin"; value() gives an empty
                // array if there is no such part.
                const QByteArray path = request.split(' ').value(1);
                const QByteArray body = "<!DOCTYPE html><html><head><title>" + path
                    + "</title></head><body><p id=\"path\">" + path + "</p></body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // The socket closes after the written bytes have gone out, so the answer is not
                // cut short.
                socket->disconnectFromHost();
            });
            // Without this a finished socket would stay until the server, its parent, is
            // destroyed. Deletion is deferred because the socket is still emitting the signal.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
};

} // namespace

class tst_singinWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(m_server.address(QString()).contains(QStringLiteral(":")));
    }

    void cleanup() { registry()->removeWnd(QStringLiteral("singinWidget"), true); }

    void theWindowWaitsForItsAddress()
    {
        singinWidget *window = registry()->createSinginWnd();
        QVERIFY(window);
        QCOMPARE(registry()->getWnd(QStringLiteral("singinWidget")), window);
        // The caller loads and shows it.
        QVERIFY(!window->isVisible());
        QVERIFY(window->webView()->currentUrl().isEmpty());
        QCOMPARE(window->capital(), GetString(QStringLiteral("SIGNAURED")));
        QCOMPARE(window->windowTitle(), GetString(QStringLiteral("SIGNAURED")));
        QCOMPARE(window->minimumSize(), QSize(591, 511));
        QCOMPARE(window->maximumSize(), QSize(591, 511));
    }

    void aRemotePageGetsNoPageObjectsAndNoPlugins()
    {
        singinWidget *window = registry()->createSinginWnd();
        // Even an object given to the view would not reach a page that is not the client's own.
        QObject probe;
        window->webView()->addJsObject(QStringLiteral("probe"), &probe);
        PageHarness page(window->webView());

        QVERIFY(window->setUrl(m_server.address(QStringLiteral("/signin"))));
        window->show();
        QVERIFY(loaded(page, 1));
        QCOMPARE(page.text(QStringLiteral("#path")), QStringLiteral("/signin"));
        // For an unknown name typeof gives the string "undefined", where reading probe itself
        // would throw.
        QCOMPARE(page.eval(QStringLiteral("typeof probe")).toString(), QStringLiteral("undefined"));
        QCOMPARE(page.preparedCount(), 0);
        QVERIFY(!window->webView()->settings()->testAttribute(QWebSettings::PluginsEnabled));
    }

    void aSecondAddressLoadsInTheSameWindow()
    {
        singinWidget *window = registry()->createSinginWnd();
        PageHarness page(window->webView());
        QVERIFY(window->setUrl(m_server.address(QStringLiteral("/first"))));
        QVERIFY(loaded(page, 1));
        QCOMPARE(page.text(QStringLiteral("#path")), QStringLiteral("/first"));
        QVERIFY(window->setUrl(m_server.address(QStringLiteral("/second"))));
        // The harness still counts the first load, so the total to wait for is 2.
        QVERIFY(loaded(page, 2));
        QCOMPARE(page.text(QStringLiteral("#path")), QStringLiteral("/second"));
        QCOMPARE(registry()->getWnd(QStringLiteral("singinWidget")), window);
    }

    void onlyWebAddressesAreLoaded_data()
    {
        // The column name has to match the QFETCH variable in the test below, which runs once for
        // each row.
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("script") << "javascript:document.title='x'";
        QTest::newRow("the client's own scheme") << "zelaudio://action=EnterZone";
        QTest::newRow("no scheme") << "www.halvi.example/signin";
        QTest::newRow("empty") << QString();
    }

    void onlyWebAddressesAreLoaded()
    {
        QFETCH(QString, address);
        singinWidget *window = registry()->createSinginWnd();
        PageHarness page(window->webView());
        // A good page is loaded first, so that a refused address can be seen to leave it in place.
        const QUrl shown(m_server.address(QStringLiteral("/shown")));
        QVERIFY(window->setUrl(shown.toString()));
        QVERIFY(loaded(page, 1));

        QVERIFY(!window->setUrl(address));
        // Gives a load that was started by mistake a chance to show up in the checks that follow.
        QCoreApplication::processEvents();
        QCOMPARE(page.finishedCount(), 1);
        QCOMPARE(window->webView()->currentUrl(), shown);
        QCOMPARE(page.text(QStringLiteral("#path")), QStringLiteral("/shown"));
    }

    void aNewWindowReplacesTheOld()
    {
        // QPointer turns null when the window is deleted; a plain pointer would dangle and could
        // not be checked.
        QPointer<singinWidget> first = registry()->createSinginWnd();
        singinWidget *second = registry()->createSinginWnd();
        QCOMPARE(registry()->getWnd(QStringLiteral("singinWidget")), second);
        QTRY_VERIFY(first.isNull());
    }

private:
    // Waits until the view has finished its loads, counted since the harness was made; a page from the web
    // takes a while, so the view's own signal is awaited.
    static bool loaded(PageHarness &page, int loads)
    {
        // Waiting for "at least" and then comparing exactly makes one load too many fail at once
        // instead of after the 10000 ms limit: with loads at 1, a count of 2 ends the wait and
        // returns false.
        return QTest::qWaitFor([&page, loads] { return page.finishedCount() >= loads; }, 10000)
            && page.finishedCount() == loads;
    }

    LoopbackWebServer m_server;
};

HALVI_SHELL_TEST_MAIN(tst_singinWidget)
#include "tst_singinWidget.moc"
