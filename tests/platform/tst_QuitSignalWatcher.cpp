#include "support/MachinePace.h"
#include "support/ProcessStatus.h"
#include "support/TestMain.h"

#include "platform/QuitSignalWatcher.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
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

// This program run again as a program with a watcher ("quit": it quits on the request; "hang": its quit never
// ends, its thread stays away from the event loop), which says on its output where it is.
constexpr const char *kChildVariable = "HALVI_QUIT_WATCHER_CHILD";

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

int runChild(int argc, char **argv, const QByteArray &mode)
{
    // Made before the application object and gone after it, as the programs make theirs.
    QuitSignalWatcher watcher;
    QCoreApplication app(argc, argv);
    QObject::connect(&watcher, &QuitSignalWatcher::quitRequested, &app, [&mode](int number) {
        say("asked " + QByteArray::number(number));
        while (mode == "hang")
            ::pause();
        QCoreApplication::quit();
    });
    say("ready");
    const int result = app.exec();
    say("end");
    return result;
}

// The child's next line; empty when none came.
QByteArray nextLine(QProcess &child)
{
    QElapsedTimer waited;
    waited.start();
    const int deadline = halvi::test::MachinePace::paced(10000);
    while (!child.canReadLine() && waited.elapsed() < deadline && child.state() != QProcess::NotRunning)
        child.waitForReadyRead(100);
    return child.readLine().trimmed();
}

// This program started as a child with a watcher, once it is ready; null when it did not become ready.
std::unique_ptr<QProcess> startChild(const char *mode)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(mode));
    child->setProcessEnvironment(environment);
    child->start(QCoreApplication::applicationFilePath(), QStringList());
    if (nextLine(*child) != "ready")
        return nullptr;
    return child;
}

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

    // A second signal, after the burst of the first, while the quit hangs: the program ends at once, by that
    // signal, though its thread never comes back to the event loop.
    void secondSignalEndsAHangingQuit_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGINT twice") << int(SIGINT) << int(SIGINT);
        QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM);
        QTest::newRow("SIGTERM, then SIGINT") << int(SIGTERM) << int(SIGINT);
    }
    void secondSignalEndsAHangingQuit()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        std::unique_ptr<QProcess> child = startChild("hang");
        QVERIFY(child);
        const pid_t pid = pid_t(child->processId());
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QCOMPARE(::kill(pid, first), 0);
        QCOMPARE(nextLine(*child), QByteArray("asked ") + QByteArray::number(first));

        // The second try comes after the burst the first belonged to.
        QTest::qWait(int(qMax<qint64>(0, QuitSignalWatcher::kBurstMs + 50 - sinceFirst.elapsed())));
        QCOMPARE(::kill(pid, second), 0);
        QVERIFY2(child->waitForFinished(halvi::test::MachinePace::paced(5000)), "the second signal did not end it");
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        QCOMPARE(child->exitCode(), second);
        QVERIFY(child->readAllStandardError().contains("a second signal while ending; ended at once"));
    }

    // A burst of signals of every kind, as a log-out or a closed terminal sends them, is one request: the program
    // ends by its own road, even where the burst goes on while it takes its objects down.
    void burstIsOneRequest()
    {
        std::unique_ptr<QProcess> child = startChild("quit");
        QVERIFY(child);
        const qint64 pid = child->processId();
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        int sent = 0;
        while (sinceFirst.elapsed() < QuitSignalWatcher::kBurstMs / 2 && !halvi::test::processGone(pid)) {
            ::kill(pid_t(pid), WatchedSignals[sent++ % 3]);
            QThread::usleep(200);
        }
        QVERIFY2(child->waitForFinished(halvi::test::MachinePace::paced(5000)), "the burst did not end it");
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
        // Signals pending together are handled lowest number first: the request may name any of the three.
        const QList<QByteArray> lines = child->readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith("asked "), lines.at(0).constData());
        QCOMPARE(lines.at(1), QByteArray("end"));
    }
};

int main(int argc, char **argv)
{
    const QByteArray childMode = qgetenv(kChildVariable);
    if (!childMode.isEmpty())
        return runChild(argc, argv, childMode);
    halvi::test::TestUserFolders userFolders;
    QApplication app(argc, argv);
    tst_QuitSignalWatcher tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_QuitSignalWatcher.moc"
