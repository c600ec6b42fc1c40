// The accompaniment: the engine takes the music from the client's object at a steady pace while the source
// is the object. The transfers carry nothing here; they show the client's object is used and then let go.
#include "engine/sim/SimEngine.h"

#include "engine/include/IAccompany.h"

namespace zelsim {

namespace {

constexpr int kAccompanyPeriodMs = 100;
// Source 0 takes the music from the object; 1 takes all sound of the computer.
constexpr int32_t kObjectSource = 0;

} // namespace

void SimEngine::setMusicSource(int32_t source)
{
    std::lock_guard<std::mutex> lock(m_accompanyMutex);
    m_musicSource = source;
    startAccompanyLocked();
}

void SimEngine::setAccompany(IAccompany *accompany)
{
    // Taking the lock waits for a transfer that runs right now.
    std::lock_guard<std::mutex> lock(m_accompanyMutex);
    m_accompany = accompany;
    startAccompanyLocked();
}

void SimEngine::startAccompanyLocked()
{
    // Every change ends the run before it, whether or not a new one begins.
    const uint64_t run = ++m_accompanyRun;
    if (m_musicSource != kObjectSource || !m_accompany)
        return;
    m_worker.post(
        Owner::ClientApp, kAccompanyPeriodMs, [this, run] { accompanyTick(run, 0); }, true);
}

void SimEngine::accompanyTick(uint64_t run, int32_t index)
{
    {
        std::lock_guard<std::mutex> lock(m_accompanyMutex);
        if (m_accompanyRun.load() != run || m_musicSource != kObjectSource || !m_accompany)
            return;
        m_accompany->accompany(index, kAccompanyPeriodMs);
    }
    m_worker.post(
        Owner::ClientApp, kAccompanyPeriodMs, [this, run, index] { accompanyTick(run, index + 1); }, true);
}

} // namespace zelsim
