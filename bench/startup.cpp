// Start-up of the real program, run by hand on a display (e.g. `xvfb-run -a bin/startup 9`):
//  - from process start to the login page loaded and its window shown (the login window logs
//    "bRunFormPlatform=0." as its page has loaded, and shows itself right after), twice for each run: a cold start
//    as a new account makes it (fresh user folders, so no sound plug-in registry in the user's cache), and a warm
//    start of the same user afterwards, with the cache the cold start left;
//  - how long a second start takes to hand its arguments to the running client and end.
// Each run uses a fresh sandboxed application directory and fresh user folders. Prints medians in ms, with the
// date and the machine's load before and after.
#include "BenchSupport.h"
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

using halvi::test::HalviSandbox;

namespace {

const qint64 kTimeoutMs = 60000;

bool logHas(const QString &path, const QString &message)
{
    return HalviSandbox::logMessages(path).contains(message);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const char *what, const std::vector<double> &values, const char *unit = "ms")
{
    if (values.empty()) {
        std::printf("%-36s no successful run\n", what);
        return;
    }
    std::printf("%-36s median %9.1f %s  min %9.1f  max %9.1f  (%zu runs)\n", what, median(values), unit,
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

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
QByteArray loadAverages()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("unknown");
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// Whether the sound system's plug-in registry is in the sandbox user's cache.
bool registryCached(const HalviSandbox &sandbox)
{
    const QDir folder(sandbox.environment().value(QStringLiteral("XDG_CACHE_HOME")) + QStringLiteral("/gstreamer-1.0"));
    return !folder.entryList({ QStringLiteral("registry.*.bin") }, QDir::Files).isEmpty();
}

// Starts the client in the sandbox and waits for its login page; the time and the client's page faults, or a time
// below 0 when the page did not come.
struct Start
{
    std::unique_ptr<QProcess> process;
    double ms = -1;
    long faults = 0;
};

Start startToLogin(const HalviSandbox &sandbox, const QString &logName)
{
    Start start;
    const QString log = sandbox.mainLogPath(logName);
    QElapsedTimer timer;
    timer.start();
    start.process = sandbox.start({ QStringLiteral("-entranceApp"), sandbox.logDirArgument(logName) });
    while (timer.elapsed() < kTimeoutMs && start.process->state() != QProcess::NotRunning) {
        if (logHas(log, QStringLiteral("bRunFormPlatform=0."))) {
            start.ms = timer.nsecsElapsed() / 1e6;
            start.faults = bench::minorFaultsOf(start.process->processId());
            break;
        }
        QThread::usleep(500);
    }
    return start;
}

void stop(Start &start)
{
    start.process->kill();
    start.process->waitForFinished();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen")
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run, or set QT_QPA_PLATFORM=offscreen\n");
    std::printf("%s, load %s before\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
        loadAverages().constData());

    std::vector<double> cold;
    std::vector<double> warm;
    std::vector<double> handOver;
    std::vector<double> coldFaults;
    std::vector<double> warmFaults;
    std::vector<double> handOverFaults;
    for (int run = 0; run < runs; ++run) {
        HalviSandbox sandbox(QStringLiteral(HALVI_BIN_DIR));
        if (!sandbox.isValid()) {
            std::fprintf(stderr, "cannot build the sandbox\n");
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
        std::printf("%-36s %.2f\n", "cold / warm (medians)", median(cold) / median(warm));
    report("second start hands over and ends", handOver);
    // The client's own heap is not readable from here; its page faults say what fresh memory it took.
    report("cold start to login: page faults", coldFaults, "  ");
    report("warm start to login: page faults", warmFaults, "  ");
    report("second start: page faults", handOverFaults, "  ");
    std::printf("load %s after\n", loadAverages().constData());
    return cold.empty() || warm.empty() || handOver.empty() ? 1 : 0;
}
