// Start-up of the real program, run by hand on a display (e.g. `xvfb-run -a bin/startup 9`):
//  - from process start to the login page loaded and its window shown (the login window logs
//    "bRunFormPlatform=0." as its page has loaded, and shows itself right after);
//  - how long a second start takes to hand its arguments to the running client and end.
// Each run uses a fresh sandboxed application directory and fresh user folders. Prints medians in ms.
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

void report(const char *what, const std::vector<double> &values)
{
    if (values.empty()) {
        std::printf("%-36s no successful run\n", what);
        return;
    }
    std::printf("%-36s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)\n", what, median(values),
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
        values.size());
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

        timer.restart();
        auto second = sandbox.start(
            { QStringLiteral("-entranceApp"), QStringLiteral("url=zelaudio://action=EnterZone&zoneid=1001"),
                sandbox.logDirArgument(QStringLiteral("second")) });
        if (second->waitForFinished(int(kTimeoutMs)) && second->exitCode() == 0)
            handOver.push_back(timer.nsecsElapsed() / 1e6);
        else
            std::fprintf(stderr, "run %d: the second start did not end\n", run + 1);
        // The sandbox goes with this run; the client we started is ended with it.
        first->kill();
        first->waitForFinished();
    }
    report("start to login page shown", toLogin);
    report("second start hands over and ends", handOver);
    return toLogin.empty() || handOver.empty() ? 1 : 0;
}
