// The live video: while the client names a video window and the user is in a live group (app mode 2) whose
// world entry has video, the engine sends that group's frames at its pace. Leaving the group, naming window 0
// or releasing the engine ends them.
#include "engine/sim/SimEngine.h"

#include "engine/sim/SimVideoFrame.h"

namespace zelsim {

namespace {

constexpr uint32_t kLiveAppMode = 2;

} // namespace

void SimEngine::setVideoWindow(uint64_t windowId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoWindow = windowId;
    startVideoLocked();
}

void SimEngine::startVideoLocked()
{
    // Every start ends the run before it, whether or not a new one begins.
    const uint64_t run = ++m_videoRun;
    if (m_videoWindow == 0 || m_session.room.zoneId == 0)
        return;
    m_worker.post(
        Owner::ClientApp, 0, [this, run] { videoTick(run, 0); }, true);
}

void SimEngine::videoTick(uint64_t run, uint64_t index)
{
    SimVideo video;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_videoRun.load() != run || m_videoWindow == 0 || m_session.room.zoneId == 0)
            return;
        const SimZone *zone = m_world.zone(m_session.room.zoneId);
        const SimGroup *group = zone ? zone->group(m_session.room.groupId) : nullptr;
        if (!group || group->appMode != kLiveAppMode || !group->video.isOn())
            return;
        video = group->video;
    }
    deliverFrame(
        SimVideoFrame::make(int(video.width), int(video.height), index), int32_t(video.width), int32_t(video.height));
    m_worker.post(
        Owner::ClientApp, int(1000 / video.fps), [this, run, index] { videoTick(run, index + 1); }, true);
}

} // namespace zelsim
