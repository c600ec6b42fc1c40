#include "support/TestMain.h"

#include "platform/QuitSignalWatcher.h"

#include <QSignalSpy>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

const int WatchedSignals[] = { SIGTERM, SIGINT, SIGHUP };

void setDisposition(int number, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

void (*dispositionOf(int number))(int)
{
    struct sigaction current;
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

void ownHandler(int)
{ }

} // namespace

class tst_QuitSignalWatcher : public QObject
{
    Q_OBJECT

private slots:
    // Each case starts as a program started from a desktop does: no signal ignored. A test runner may have
    // started this suite in the background, with SIGINT ignored.
    void init()
    {
        for (int number : WatchedSignals)
            setDisposition(number, SIG_DFL);
    }
    void cleanup() { init(); }

    // A real signal sent to the process comes out as one request on the event loop, not as the end of the process.
    void signalBecomesQuitRequest_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalBecomesQuitRequest()
    {
        QFETCH(int, number);
        QuitSignalWatcher watcher;
        QVERIFY(watcher.isInstalled());
        QSignalSpy requests(&watcher, &QuitSignalWatcher::quitRequested);
        QCOMPARE(::raise(number), 0);
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), number);

        // A second signal while the quit goes on asks nothing more; raised on this thread, its byte is in the
        // pipe before the events are processed.
        QCOMPARE(::raise(SIGTERM), 0);
        QCoreApplication::processEvents();
        QCOMPARE(requests.count(), 1);
    }

    // Started with nohup, a hang-up stays ignored: the first request is the terminate that follows it.
    void ignoredSignalStaysIgnored()
    {
        setDisposition(SIGHUP, SIG_IGN);
        QuitSignalWatcher watcher;
        QVERIFY(dispositionOf(SIGHUP) == SIG_IGN);
        QSignalSpy requests(&watcher, &QuitSignalWatcher::quitRequested);
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), int(SIGTERM));
    }

    // The handlers in place before come back; a second watcher while one is installed installs nothing.
    void previousHandlersComeBack()
    {
        setDisposition(SIGTERM, ownHandler);
        {
            QuitSignalWatcher watcher;
            QVERIFY(dispositionOf(SIGTERM) != ownHandler);
            QuitSignalWatcher second;
            QVERIFY(!second.isInstalled());
        }
        QVERIFY(dispositionOf(SIGTERM) == &ownHandler);
        QVERIFY(dispositionOf(SIGINT) == SIG_DFL);

        // Installed again afterwards, it works as the first did.
        QuitSignalWatcher again;
        QVERIFY(again.isInstalled());
        QSignalSpy requests(&again, &QuitSignalWatcher::quitRequested);
        QCOMPARE(::raise(SIGINT), 0);
        QTRY_COMPARE(requests.count(), 1);
    }
};

HALVI_TEST_MAIN(tst_QuitSignalWatcher)
#include "tst_QuitSignalWatcher.moc"
