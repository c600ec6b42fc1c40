// The network speed test: the engine "measures" the line for about a second and reports fixed speeds of a
// local test server.
#include "engine/sim/SimEngine.h"

#include "engine/sim/SimNotices.h"

namespace zelsim {

namespace {

constexpr int kRateTestMs = 1000;
constexpr uint32_t kAdvisedSpeed = 512;
constexpr uint32_t kDownloadBytes = 2048 * 1024;
constexpr uint32_t kUploadBytes = 768 * 1024;

} // namespace

void SimEngine::startRateTest()
{
    const uint64_t run = ++m_rateTestRun;
    m_worker.post(Owner::ClientApp, kRateTestMs, [this, run] {
        if (m_rateTestRun.load() != run)
            return;
        SimNotice result = netSpeedNotice(kAdvisedSpeed, kDownloadBytes, kUploadBytes, "127.0.0.1", "Test server");
        deliver(Owner::ClientApp, result);
    });
}

void SimEngine::stopRateTest()
{
    ++m_rateTestRun;
}

} // namespace zelsim
