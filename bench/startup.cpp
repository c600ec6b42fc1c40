// Start-up of the real program, run by hand on a display (e.g. `xvfb-run -a bin/startup 9`):
//  - from process start to the login page loaded and its window shown (the login window logs
//    "bRunFormPlatform=0." as its page has loaded, and shows itself right after);
//  - how long a second start takes to hand its arguments to the running client and end.
// Each run uses a fresh sandboxed application directory and fresh user folders. Prints medians in ms.
#include "BenchSupport.h"
#include "HalviSandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen")
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run, or set QT_QPA_PLATFORM=offscreen\n");

    std::vector<double> toLogin;
    std::vector<double> handOver;
    std::vector<double> toLoginFaults;
    std::vector<double> handOverFaults;
    for (int run = 0; run < runs; ++run) {
        HalviSandbox sandbox(QStringLiteral(HALVI_BIN_DIR));
        if (!sandbox.isValid()) {
            std::fprintf(stderr, "cannot build the sandbox\n");
            return 1;
        }
        const QString firstLog = sandbox.mainLogPath(QStringLiteral("first"));
        QElapsedTimer timer;
        timer.start();
        auto first = sandbox.start({ QStringLiteral("-entranceApp"), sandbox.logDirArgument(QStringLiteral("first")) });
        bool shown = false;
        while (!shown && timer.elapsed() < kTimeoutMs && first->state() != QProcess::NotRunning) {
            shown = logHas(firstLog, QStringLiteral("bRunFormPlatform=0."));
            if (!shown)
                QThread::usleep(500);
        }
        if (!shown) {
            std::fprintf(stderr, "run %d: the login page was not shown\n", run + 1);
            continue;
        }
        toLogin.push_back(timer.nsecsElapsed() / 1e6);
        toLoginFaults.push_back(double(bench::minorFaultsOf(first->processId())));

        timer.restart();
        const long childFaults = childrenMinorFaults();
        auto second = sandbox.start(
            { QStringLiteral("-entranceApp"), QStringLiteral("url=zelaudio://action=EnterZone&zoneid=1001"),
                sandbox.logDirArgument(QStringLiteral("second")) });
        if (second->waitForFinished(int(kTimeoutMs)) && second->exitCode() == 0) {
            handOver.push_back(timer.nsecsElapsed() / 1e6);
            handOverFaults.push_back(double(childrenMinorFaults() - childFaults));
        } else
            std::fprintf(stderr, "run %d: the second start did not end\n", run + 1);
        // The sandbox goes with this run; the client we started is ended with it.
        first->kill();
        first->waitForFinished();
    }
    report("start to login page shown", toLogin);
    report("second start hands over and ends", handOver);
    // The client's own heap is not readable from here; its page faults say what fresh memory it took.
    report("start to login page: page faults", toLoginFaults, "  ");
    report("second start: page faults", handOverFaults, "  ");
    return toLogin.empty() || handOver.empty() ? 1 : 0;
}
