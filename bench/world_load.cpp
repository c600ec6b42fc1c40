// How long the simulated engine takes to read its world when a zone holds very many users: the world of the room
// benchmarks (BigRoomWorld.h) with 100,000 and 1,000,000 users in its big group, written to a file and read by the
// engine's own loader as it reads data/simworld.json beside the login window, then the demo account signed in on
// it. The load should grow with the world's size: the larger world's processor time within 15 times the smaller
// one's. Processor time, not wall time: on a busy machine the wall time holds the waits for a processor as well.
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/world_load [small users] [large users] [runs]
//                  (defaults 100000, 1000000 and 3)
#include "BenchSupport.h"
#include "BigRoomWorld.h"
#include "tests/engine/SimEngineFixture.h"
#include "tests/support/TestUserFolders.h"

#include "engine/include/NoticeCodes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double loadMs = 0;
    double loadCpuMs = 0;
    long faults = 0;
    double heapMB = 0;
    double signInMs = 0;
};

// Writes the world of `users` users to the file; its size in MiB, or -1 when it could not be written.
double writeWorld(const QString &path, int users)
{
    const QByteArray text = bench::bigRoomWorld(users).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return -1;
    return text.size() / 1048576.0;
}

bool runOnce(simtest::Engine &engine, const QString &path, Run &run)
{
    // The engine drops the last world first, so that its memory is not counted in the next.
    if (!engine.control->loadWorld(simtest::testWorld()))
        return false;
    bench::MemoryCost cost;
    const double cpuBefore = bench::threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!engine.control->loadWorld(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    run.loadMs = timer.nsecsElapsed() / 1e6;
    run.loadCpuMs = bench::threadCpuMs() - cpuBefore;
    cost.stop();
    run.faults = cost.faults();
    run.heapMB = cost.heap() / 1e6;

    simtest::Recorder recorder;
    ZelAudioClientApp *client = simtest::startClient(engine, &recorder);
    if (!client)
        return false;
    engine.control->setAnswerDelay(0);
    timer.restart();
    const bool signedIn = client->login(0, 4, u"demo", 7, "demo123", 0, 0) == 0 && engine.control->waitIdle(60000)
        && recorder.codes().contains(C_GATE_LOGIN_MSG);
    run.signInMs = timer.nsecsElapsed() / 1e6;
    engine.releaseClient();
    return signedIn;
}

} // namespace

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes { argc > 1 ? std::max(1, atoi(argv[1])) : 100000,
        argc > 2 ? std::max(1, atoi(argv[2])) : 1000000 };
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    simtest::Engine engine;
    if (!engine.load())
        return bench::fail("the simulated engine could not be loaded from the application directory");
    QTemporaryDir dir;
    if (!dir.isValid())
        return bench::fail("no temporary folder");
    const QString path = dir.filePath(QStringLiteral("simworld.json"));

    const QString loadBefore = bench::machineLoad();
    // The median processor time of each size's reads.
    std::vector<double> cpuMedians;
    std::printf("world_load: a zone of many users read from its file by the simulated engine, %d runs a size\n", runs);
    std::printf("%10s %9s %12s %12s %12s %12s %10s %12s\n", "users", "file MiB", "load median", "load worst",
        "processor", "page faults", "heap MB", "sign-in ms");
    for (const int users : sizes) {
        const double mib = writeWorld(path, users);
        if (mib < 0)
            return bench::fail("the world file could not be written");
        std::vector<Run> results;
        for (int i = 0; i < runs; ++i) {
            Run run;
            if (!runOnce(engine, path, run))
                return bench::fail("the world could not be loaded, or the demo account could not sign in on it");
            std::fprintf(stderr, "%d users, run %d: load %.0f ms (processor %.0f ms), sign-in %.1f ms\n", users, i + 1,
                run.loadMs, run.loadCpuMs, run.signInMs);
            results.push_back(run);
        }
        std::vector<double> loads;
        std::vector<double> cpu;
        std::vector<double> signIns;
        for (const Run &run : results) {
            loads.push_back(run.loadMs);
            cpu.push_back(run.loadCpuMs);
            signIns.push_back(run.signInMs);
        }
        cpuMedians.push_back(bench::median(cpu));
        std::printf("%10d %9.1f %9.0f ms %9.0f ms %9.0f ms %12ld %10.0f %12.1f\n", users, mib, bench::median(loads),
            *std::max_element(loads.begin(), loads.end()), bench::median(cpu), results.back().faults,
            results.back().heapMB, bench::median(signIns));
    }
    std::printf("load processor time, %d users against %d: %.1f times (goal: within 15)\n", sizes[1], sizes[0],
        cpuMedians[1] / std::max(cpuMedians[0], 0.001));
    std::printf("machine load (1, 5, 15 min) before: %s; after: %s\n", qPrintable(loadBefore),
        qPrintable(bench::machineLoad()));
    engine.control->loadWorld(simtest::testWorld());
    return 0;
}
