// Restarting the live-video host, run by hand on a display (e.g. `xvfb-run -a -s "-screen 0 1280x1024x24"
// bin/host_restart`): the real Halvi in a sandbox with HalviLive and a registered Flash player enters the demo
// world's live stage; then, once the host's video is connected and the host has lived past two heartbeats, the
// host is killed with SIGKILL, as many times in a row as the client restarts a host (gameplayProxy::kMaxRestarts),
// and the time from the kill to the new host and from the new host to its connected video is taken. A new host
// that ends before its second heartbeat (one told to quit in place of the killed one, whose X window ids it may
// have) is a failure. One kill more is past the limit: the client gives up with its caption and starts no host.
// Goal: every restart within the limit followed by a new host whose video connects within 3 s of its start and
// that still runs after two heartbeats; the kill past the limit starts no host; no host left after leaving the
// room; the client's resident memory no larger per round than over as long a time without a restart. Prints
// medians and the worst times in ms, the client's memory growth and page faults per round after the first.
// The client's resident size rises between the web engine's collections of its scripts' garbage and falls at
// each, so one reading at each end of a span says more about when the engine last collected than about the span:
// the size is read twice a second throughout, each round lasts at least kRoundMs, and a span's end is the least
// size read over the kFloorMs before it (the level after a collection).
#include "BenchSupport.h"
#include "E2ePlaces.h"
#include "E2eSession.h"
#include "Journeys.h"
#include "ProcessTree.h"

#include "live/gameplayProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

using halvi::test::E2ePlaces;
using halvi::test::E2eSession;
using halvi::test::Journeys;
using halvi::test::ProcessTree;

namespace {

constexpr int kTimeoutMs = 30000;
const QString kConnected = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=1003.");
const QString kHeartBeat = QStringLiteral("gameplayProxyPrivate::invokeMethod, type=1007.");
const QString kStart = QStringLiteral("gameplayProxy::creatProxyWnd.");
const QString kGaveUp = QStringLiteral("gameplayProxy::countFailure, gave up, errortimes=%1.");

// A round, kill to kill, lasts at least this long, and the quiet time as long as the rounds after the first.
constexpr int kRoundMs = 15000;
// How far back the level of the client's resident size is looked for at the end of a span.
constexpr qint64 kFloorMs = 12000;
constexpr int kSampleMs = 500;

// The HalviLive children of the process.
QList<qint64> hostsOf(qint64 pid)
{
    return ProcessTree::hostsOf(pid).keys();
}

// Kills a host; never a pid of 0 or below, which would name the bench's own process group or every process.
bool killHost(qint64 host)
{
    return host > 0 && ::kill(pid_t(host), SIGKILL) == 0;
}

// The client's resident size read at a steady pace while the bench waits, and its level: the least size read
// over a time before now.
class ResidentLevel
{
public:
    explicit ResidentLevel(qint64 pid)
        : m_pid(pid)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(kSampleMs);
        sample();
    }

    // The least size in kB read over the last `span` ms; -1 when none was read.
    qint64 level(qint64 span) const
    {
        qint64 least = -1;
        const qint64 since = m_clock.elapsed() - span;
        for (auto it = m_samples.crbegin(); it != m_samples.crend() && it->first >= since; ++it)
            least = least < 0 ? it->second : std::min(least, it->second);
        return least;
    }

private:
    void sample()
    {
        const qint64 kb = bench::residentKbOf(m_pid);
        if (kb >= 0)
            m_samples.emplace_back(m_clock.elapsed(), kb);
    }

    qint64 m_pid;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<std::pair<qint64, qint64>> m_samples;
};

void report(const char *what, const std::vector<double> &values)
{
    if (values.empty()) {
        std::printf("%-40s no run\n", what);
        return;
    }
    std::printf("%-40s median %7.1f ms  max %7.1f  (%zu runs)\n", what, bench::median(values),
        *std::max_element(values.begin(), values.end()), values.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    E2ePlaces::useBesideProgram();
    // The client's rule sets the number of kills: restarts in a row up to its limit, then one that gives up.
    const int restarts = int(gameplayProxy::kMaxRestarts);
    if (argc > 1) {
        std::fprintf(
            stderr, "usage: host_restart (the client restarts a host %d times in a row; no count)\n", restarts);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run\n");
        return 2;
    }
    E2eSession session;
    if (!session.isValid())
        return bench::fail(qPrintable(QStringLiteral("cannot build the sandbox from ") + E2ePlaces::appDir()));
    if (!session.useHostVideo(true))
        return 1;

    const QString log = QStringLiteral("bench");
    auto client = session.enterRoom(1003, 1003, log);
    if (!client) {
        std::fprintf(stderr, "the client did not enter the live stage\n");
        return 1;
    }
    const qint64 pid = client->processId();
    const auto count = [&](const QString &message) { return int(session.logs().logMessages(log).count(message)); };
    const auto connections = [&] { return count(kConnected); };
    // Heartbeats since the last start: only the newest host can have sent them, a host starting 3 s after the
    // end of the one before it.
    const auto beatsOfNewest = [&] {
        const QStringList messages = session.logs().logMessages(log);
        const int start = int(messages.lastIndexOf(kStart));
        return start < 0 ? 0 : int(messages.mid(start).count(kHeartBeat));
    };
    // Waits until the only host lived past two heartbeats; false when it ended before.
    const auto livesPastTwoBeats = [&](qint64 host) {
        const auto running = [&] { return hostsOf(pid) == QList<qint64> { host }; };
        return QTest::qWaitFor([&] { return !running() || beatsOfNewest() >= 2; }, kTimeoutMs) && running();
    };
    if (!QTest::qWaitFor([&] { return connections() >= 1 && hostsOf(pid).size() == 1; }, kTimeoutMs)) {
        std::fprintf(stderr, "the first host's video never connected\n");
        return 1;
    }
    if (!livesPastTwoBeats(hostsOf(pid).value(0))) {
        std::fprintf(stderr, "the first host ended before its second heartbeat\n");
        return 1;
    }
    // The client's memory level and page faults once the first host has run a round's time, and after each round.
    ResidentLevel resident(pid);
    const auto roundTimeLeft
        = [](const QElapsedTimer &round) { return std::max<qint64>(0, kRoundMs - round.elapsed()); };
    QElapsedTimer firstRound;
    firstRound.start();
    QTest::qWait(int(roundTimeLeft(firstRound)));
    std::vector<qint64> memory { resident.level(kFloorMs) };
    std::vector<long> faults { bench::minorFaultsOf(pid) };

    std::vector<double> toRestart;
    std::vector<double> toConnected;
    int back = 0;
    int within = 0;
    int running = 0;
    const char *stopped = nullptr;
    QElapsedTimer rounds;
    rounds.start();
    qint64 afterFirstRound = 0;
    for (int round = 0; round < restarts; ++round) {
        const qint64 host = hostsOf(pid).value(0);
        const int connected = connections();
        QElapsedTimer clock;
        clock.start();
        if (!killHost(host)) {
            stopped = "no host to kill";
            break;
        }
        // One look at the children per test: between two looks the killed host may go, which is no new host.
        const auto restartedHost = [&] {
            const QList<qint64> hosts = hostsOf(pid);
            return !hosts.isEmpty() && hosts.value(0) != host;
        };
        if (!QTest::qWaitFor(restartedHost, kTimeoutMs)) {
            stopped = "no new host";
            break;
        }
        const double restarted = double(clock.nsecsElapsed()) / 1e6;
        if (!QTest::qWaitFor([&] { return connections() > connected; }, kTimeoutMs)) {
            stopped = "the new host's video never connected";
            break;
        }
        const double since = double(clock.nsecsElapsed()) / 1e6 - restarted;
        toRestart.push_back(restarted);
        toConnected.push_back(since);
        ++back;
        within += since <= 3000 ? 1 : 0;
        if (!livesPastTwoBeats(hostsOf(pid).value(0))) {
            stopped = "the new host ended by itself before its second heartbeat";
            break;
        }
        ++running;
        QTest::qWait(int(roundTimeLeft(clock)));
        memory.push_back(resident.level(kFloorMs));
        faults.push_back(bench::minorFaultsOf(pid));
        if (round == 0)
            afterFirstRound = rounds.elapsed();
    }

    const qint64 roundsSpan = rounds.elapsed() - afterFirstRound;

    // The client's own life between rounds (its pages' scripts, its timers) moves its memory as well: the same
    // time as the rounds after the first took, with the last host left running, shows how much.
    qint64 quietMemory = 0;
    long quietFaults = 0;
    bool quiet = false;
    if (!stopped && restarts > 1) {
        const qint64 host = hostsOf(pid).value(0);
        const qint64 memoryBefore = memory.back();
        const long faultsBefore = bench::minorFaultsOf(pid);
        QTest::qWait(int(roundsSpan));
        quiet = hostsOf(pid) == QList<qint64> { host };
        quietMemory = resident.level(kFloorMs) - memoryBefore;
        quietFaults = bench::minorFaultsOf(pid) - faultsBefore;
    }

    // One kill past the limit: the client gives up with its caption and starts no host, also after the time a
    // restart would have waited.
    bool gaveUp = false;
    if (!stopped) {
        const qint64 host = hostsOf(pid).value(0);
        const QString last = kGaveUp.arg(restarts + 1);
        const int starts = count(kStart);
        if (!killHost(host))
            stopped = "no host to kill past the limit";
        const auto anotherHost = [&] {
            const QList<qint64> hosts = hostsOf(pid);
            return count(kStart) > starts || (!hosts.isEmpty() && hosts.value(0) != host);
        };
        gaveUp = !stopped && QTest::qWaitFor([&] { return count(last) == 1; }, kTimeoutMs)
            && !QTest::qWaitFor(anotherHost, 3 * gameplayProxy::kRestartDelayMs) && hostsOf(pid).isEmpty();
    }

    const bool left = Journeys::clickLeaveRoom(QString::number(pid)) == 0;
    const bool noneLeft = left && QTest::qWaitFor([&] { return hostsOf(pid).isEmpty(); }, kTimeoutMs);

    std::printf("restarts within the limit %d, back %d, connected within 3 s of the new host %d, still running after "
                "two heartbeats %d\n",
        restarts, back, within, running);
    if (stopped)
        std::printf("stopped after %d restarts: %s\n", back, stopped);
    else
        std::printf("kill %d, past the limit: %s\n", restarts + 1,
            gaveUp ? "the client gave up with its caption and started no host" : "the client did not give up");
    report("kill to new host", toRestart);
    report("new host to connected video", toConnected);
    const int measured = int(memory.size()) - 2;
    std::printf("client resident memory, least over %lld s: %lld kB after the first host's round, %lld kB after the "
                "first restart's, %lld kB after the last\n",
        kFloorMs / 1000, memory.front(), memory.size() > 1 ? memory[1] : 0LL, memory.back());
    if (measured > 0) {
        std::printf("growth per round after the first: %.0f kB, page faults per round after the first: %.0f (%d "
                    "rounds of %.1f s on average)\n",
            double(memory.back() - memory[1]) / measured, double(faults.back() - faults[1]) / measured, measured,
            double(roundsSpan) / 1000.0 / measured);
    }
    if (quiet && measured > 0)
        std::printf("the same time with the last host running and no restart: %.0f kB, %.0f page faults a round's "
                    "time\n",
            double(quietMemory) / measured, double(quietFaults) / measured);
    std::printf("hosts left after leaving the room: %s\n", noneLeft ? "none" : "some");
    return back == restarts && within == restarts && running == restarts && gaveUp && noneLeft ? 0 : 3;
}
