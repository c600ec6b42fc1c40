// Start-up of the real program, run by hand on a display (e.g. `xvfb-run -a bin/startup 9`):
//  - from process start to the login page loaded and its window shown (the login window logs
//    "bRunFormPlatform=0." as its page has loaded, and shows itself right after), twice for each run: a cold start
//    as a new account makes it (fresh user folders, so no sound plug-in registry in the user's cache), and a warm
//    start of the same user afterwards, with the cache the cold start left;
//  - how long a second start takes to hand its arguments to the running client and end;
//  - with a second argument, a world of that many users (BigRoomWorld.h) against the shipped one: process start to
//    the login window shown, and a start with a sign-on file to its sign-in answered (the login window logs the
//    signed-in user once the gate login succeeded), each with the client's processor time (all threads and its
//    main thread) and page faults at that moment.
// Each run uses a fresh sandboxed application directory and fresh user folders. Prints medians in ms, with the
// date and the machine's load before and after.
//   xvfb-run -a bin/startup [runs] [world users]      (defaults 7 and none)
#include "BenchSupport.h"
#include "BigRoomWorld.h"
#include "E2ePlaces.h"
#include "HalviSandbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using halvi::test::E2ePlaces;
using halvi::test::HalviSandbox;

namespace {

const qint64 kTimeoutMs = 60000;

bool logHasStart(const QString &path, const QString &prefix)
{
    for (const QString &message : HalviSandbox::logMessages(path)) {
        if (message.startsWith(prefix))
            return true;
    }
    return false;
}

void report(const char *what, const std::vector<double> &values, const char *unit = "ms")
{
    if (values.empty()) {
        std::printf("%-36s no successful run\n", what);
        return;
    }
    std::printf("%-36s median %9.1f %s  min %9.1f  max %9.1f  (%zu runs)\n", what, bench::median(values), unit,
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
        values.size());
}

// The minor page faults of the children this process has waited for.
long childrenMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

// Whether the sound system's plug-in registry is in the sandbox user's cache.
bool registryCached(const HalviSandbox &sandbox)
{
    const QDir folder(sandbox.environment().value(QStringLiteral("XDG_CACHE_HOME")) + QStringLiteral("/gstreamer-1.0"));
    return !folder.entryList({ QStringLiteral("registry.*.bin") }, QDir::Files).isEmpty();
}

// Starts the client in the sandbox and waits until its main log has a message starting with the prefix; the time,
// the client's page faults and processor time then, or a time below 0 when the message did not come.
struct Start
{
    std::unique_ptr<QProcess> process;
    double ms = -1;
    long faults = 0;
    double cpuMs = 0;
    double mainThreadCpuMs = 0;
};

Start startUntil(const HalviSandbox &sandbox, const QString &logName, const QStringList &more, const QString &prefix)
{
    Start start;
    const QString log = sandbox.mainLogPath(logName);
    QElapsedTimer timer;
    timer.start();
    start.process
        = sandbox.start(QStringList { QStringLiteral("-entranceApp"), sandbox.logDirArgument(logName) } + more);
    while (timer.elapsed() < kTimeoutMs && start.process->state() != QProcess::NotRunning) {
        if (logHasStart(log, prefix)) {
            start.ms = timer.nsecsElapsed() / 1e6;
            const qint64 pid = start.process->processId();
            start.faults = bench::minorFaultsOf(pid);
            start.cpuMs = bench::cpuMsOf(pid);
            start.mainThreadCpuMs = bench::cpuMsOf(pid, true);
            break;
        }
        QThread::usleep(500);
    }
    return start;
}

Start startToLogin(const HalviSandbox &sandbox, const QString &logName)
{
    return startUntil(sandbox, logName, {}, QStringLiteral("bRunFormPlatform=0."));
}

void stop(Start &start)
{
    start.process->kill();
    start.process->waitForFinished();
}

// The figures of one world: to the login window, and to the sign-in answered.
struct WorldFigures
{
    std::vector<double> shownMs, shownCpu, shownMainCpu, shownFaults;
    std::vector<double> signedInMs, signedInCpu, signedInMainCpu, signedInFaults;
};

void note(const Start &start, std::vector<double> &ms, std::vector<double> &cpu, std::vector<double> &mainCpu,
    std::vector<double> &faults)
{
    if (start.ms < 0)
        return;
    ms.push_back(start.ms);
    cpu.push_back(start.cpuMs);
    mainCpu.push_back(start.mainThreadCpuMs);
    faults.push_back(double(start.faults));
}

// Starts the client of the sandbox twice (once to its login window, once to a sign-on's answer); false when
// either did not come.
bool measureWorld(const HalviSandbox &sandbox, const QString &name, WorldFigures &figures)
{
    Start shown = startToLogin(sandbox, name + QStringLiteral("-shown"));
    stop(shown);
    Start signedIn = startUntil(
        sandbox, name + QStringLiteral("-signon"), { sandbox.signOnArgument() }, QStringLiteral("userinfo:"));
    stop(signedIn);
    note(shown, figures.shownMs, figures.shownCpu, figures.shownMainCpu, figures.shownFaults);
    note(signedIn, figures.signedInMs, figures.signedInCpu, figures.signedInMainCpu, figures.signedInFaults);
    return shown.ms >= 0 && signedIn.ms >= 0;
}

void reportWorld(const char *name, const WorldFigures &f)
{
    std::printf("%s\n", name);
    report("  start to login window shown", f.shownMs);
    report("    processor, all threads", f.shownCpu);
    report("    processor, main thread", f.shownMainCpu);
    report("    page faults", f.shownFaults, "  ");
    report("  start to sign-on answered", f.signedInMs);
    report("    processor, all threads", f.signedInCpu);
    report("    processor, main thread", f.signedInMainCpu);
    report("    page faults", f.signedInFaults, "  ");
}

// The shipped world and a world of `users` users, each in a sandbox of its own whose first start (cold, the
// sound plug-in scan) is not counted.
int compareWorlds(int runs, int users)
{
    HalviSandbox shipped(E2ePlaces::appDir());
    HalviSandbox big(E2ePlaces::appDir());
    if (!shipped.isValid() || !big.isValid() || !big.setWorld(bench::bigRoomWorld(users).toUtf8()))
        return bench::fail(qPrintable(QStringLiteral("cannot build the sandboxes from ") + E2ePlaces::appDir()));
    for (HalviSandbox *sandbox : { &shipped, &big }) {
        Start first = startToLogin(*sandbox, QStringLiteral("warm-up"));
        QElapsedTimer timer;
        timer.start();
        while (
            !registryCached(*sandbox) && timer.elapsed() < kTimeoutMs && first.process->state() != QProcess::NotRunning)
            QThread::msleep(20);
        stop(first);
    }
    WorldFigures shippedFigures;
    WorldFigures bigFigures;
    for (int run = 0; run < runs; ++run) {
        if (!measureWorld(shipped, QStringLiteral("shipped%1").arg(run), shippedFigures))
            std::fprintf(stderr, "run %d: the shipped world's start did not come through\n", run + 1);
        if (!measureWorld(big, QStringLiteral("big%1").arg(run), bigFigures))
            std::fprintf(stderr, "run %d: the big world's start did not come through\n", run + 1);
    }
    reportWorld("the shipped world", shippedFigures);
    reportWorld(qPrintable(QStringLiteral("a world of %1 users").arg(users)), bigFigures);
    return bigFigures.shownMs.empty() || bigFigures.signedInMs.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    E2ePlaces::useBesideProgram();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen")
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run, or set QT_QPA_PLATFORM=offscreen\n");
    std::printf("%s, load %s before\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
        qPrintable(bench::machineLoad()));
    const int worldUsers = argc > 2 ? std::max(1, atoi(argv[2])) : 0;
    if (worldUsers > 0) {
        const int result = compareWorlds(runs, worldUsers);
        std::printf("load %s after\n", qPrintable(bench::machineLoad()));
        return result;
    }

    std::vector<double> cold;
    std::vector<double> warm;
    std::vector<double> handOver;
    std::vector<double> coldFaults;
    std::vector<double> warmFaults;
    std::vector<double> handOverFaults;
    for (int run = 0; run < runs; ++run) {
        HalviSandbox sandbox(E2ePlaces::appDir());
        if (!sandbox.isValid()) {
            std::fprintf(stderr, "cannot build the sandbox from %s\n", qPrintable(E2ePlaces::appDir()));
            return 1;
        }
        Start first = startToLogin(sandbox, QStringLiteral("cold"));
        if (first.ms < 0) {
            std::fprintf(stderr, "run %d: the login page was not shown on the cold start\n", run + 1);
            continue;
        }
        cold.push_back(first.ms);
        coldFaults.push_back(double(first.faults));

        QElapsedTimer timer;
        timer.start();
        const long childFaults = childrenMinorFaults();
        auto second = sandbox.start(
            { QStringLiteral("-entranceApp"), QStringLiteral("url=zelaudio://action=EnterZone&zoneid=1001"),
                sandbox.logDirArgument(QStringLiteral("second")) });
        if (second->waitForFinished(int(kTimeoutMs)) && second->exitCode() == 0) {
            handOver.push_back(timer.nsecsElapsed() / 1e6);
            handOverFaults.push_back(double(childrenMinorFaults() - childFaults));
        } else
            std::fprintf(stderr, "run %d: the second start did not end\n", run + 1);

        // The cold start leaves the registry for the next one, at the latest a while after its window showed.
        timer.restart();
        while (
            !registryCached(sandbox) && timer.elapsed() < kTimeoutMs && first.process->state() != QProcess::NotRunning)
            QThread::msleep(20);
        if (!registryCached(sandbox))
            std::fprintf(stderr, "run %d: the cold start left no sound plug-in registry\n", run + 1);
        stop(first);

        Start again = startToLogin(sandbox, QStringLiteral("warm"));
        if (again.ms < 0)
            std::fprintf(stderr, "run %d: the login page was not shown on the warm start\n", run + 1);
        else {
            warm.push_back(again.ms);
            warmFaults.push_back(double(again.faults));
        }
        stop(again);
    }
    report("cold start to login page shown", cold);
    report("warm start to login page shown", warm);
    if (!cold.empty() && !warm.empty())
        std::printf("%-36s %.2f\n", "cold / warm (medians)", bench::median(cold) / bench::median(warm));
    report("second start hands over and ends", handOver);
    // The client's own heap is not readable from here; its page faults say what fresh memory it took.
    report("cold start to login: page faults", coldFaults, "  ");
    report("warm start to login: page faults", warmFaults, "  ");
    report("second start: page faults", handOverFaults, "  ");
    std::printf("load %s after\n", qPrintable(bench::machineLoad()));
    return cold.empty() || warm.empty() || handOver.empty() ? 1 : 0;
}
