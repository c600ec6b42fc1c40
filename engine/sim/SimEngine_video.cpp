// The live video: while the client names a video window and the user is in a live group (app mode 2) whose
// world entry has video, the engine sends that group's frames at its pace, paused while the stage's video data
// stopped. Leaving the group, naming window 0 or releasing the engine ends them. A user the group lets go live
// starts and stops his own broadcast here.
#include "engine/sim/SimEngine.h"

#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "engine/sim/SimVideoFrame.h"

#include <QBuffer>
#include <QImage>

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
        const SimGroup *group = liveGroupLocked();
        if (!group)
            return;
        video = group->video;
    }
    // A paused stage sends no frame but keeps its pace, so the frames come back when the data starts again.
    bool paused = false;
    QByteArray frame;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        paused = m_session.room.videoPaused;
        if (!paused) {
            frame = SimVideoFrame::make(int(video.width), int(video.height), index, m_world.videoFrameNumbers);
            m_lastFrame = frame;
            m_lastFrameWidth = int32_t(video.width);
            m_lastFrameHeight = int32_t(video.height);
        }
    }
    if (!paused)
        deliverFrame(frame, int32_t(video.width), int32_t(video.height));
    m_worker.post(
        Owner::ClientApp, int(1000 / video.fps), [this, run, index] { videoTick(run, index + 1); }, true);
}

const SimGroup *SimEngine::liveGroupLocked() const
{
    const SimZone *zone = m_world.zone(m_session.room.zoneId);
    const SimGroup *group = zone ? zone->group(m_session.room.groupId) : nullptr;
    return group && group->appMode == kLiveAppMode && group->video.isOn() ? group : nullptr;
}

bool SimEngine::startGamePlay()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const SimZone *zone = m_world.zone(room.zoneId);
    const SimGroup *group = zone ? zone->group(room.groupId) : nullptr;
    const uint64_t myId = m_session.userId;
    // Only a user the group lets go live, first in its queue, and while nobody else is live.
    if (m_session.state != Session::SignedIn || !group || group->appMode != kLiveAppMode
        || !group->liveUsers.contains(myId) || room.micQueue.value(0) != myId
        || (room.liveAnchor != 0 && room.liveAnchor != myId))
        return false;
    room.liveAnchor = myId;
    room.videoPaused = false;
    const QList<SimNotice> notices { SimNotice(C_LIVE_START_MSG, 0), liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, myId),
        SimNotice(C_VIDEO_DATA_START, 0) };
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

void SimEngine::stopGamePlay()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    const uint64_t myId = m_session.userId;
    if (room.zoneId == 0 || room.liveAnchor != myId || myId == 0)
        return;
    room.liveAnchor = 0;
    room.videoPaused = true;
    const QList<SimNotice> notices { liveMicNotice(C_CLOSE_MODEL_MIC_NOTIFY, myId), SimNotice(C_VIDEO_DATA_STOP, 0) };
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
}

QByteArray SimEngine::videoSnapshot()
{
    QByteArray frame;
    int32_t width = 0;
    int32_t height = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!liveGroupLocked())
            return QByteArray();
        frame = m_lastFrame;
        width = m_lastFrameWidth;
        height = m_lastFrameHeight;
    }
    if (frame.size() != width * height * 4 || frame.isEmpty())
        return QByteArray();
    // The frame's first row is the picture's bottom row.
    const QImage image
        = QImage(reinterpret_cast<const uchar *>(frame.constData()), width, height, width * 4, QImage::Format_RGB32)
              .mirrored();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool SimEngine::isInGroup(uint32_t zoneId, uint64_t groupId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zoneId != 0 && m_session.room.zoneId == zoneId && m_session.room.groupId == groupId;
}

QByteArray SimEngine::liveStartText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_world.liveStartText;
}

int32_t SimEngine::videoPort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_world.videoPort;
}

uint32_t SimEngine::networkDelay()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int jitter = m_world.networkDelayMs / 5;
    const int delay = m_world.networkDelayMs + (jitter > 0 ? int(m_random() % uint32_t(2 * jitter + 1)) - jitter : 0);
    return uint32_t(qMax(0, delay));
}

} // namespace zelsim
