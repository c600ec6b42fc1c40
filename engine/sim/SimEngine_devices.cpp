// The devices: the world's microphones, speakers and cameras, the camera preview and the audio test. Indexes
// are checked here: a device the world does not have starts nothing.
#include "engine/sim/SimEngine.h"

#include "engine/sim/SimVideoFrame.h"

namespace zelsim {

SimDevices SimEngine::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_world.devices;
}

bool SimEngine::startVideoCapture(int32_t device, uint64_t windowId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every start ends the capture before it, whether or not a new one begins.
    const uint64_t run = ++m_captureRun;
    // A camera of the list, or any camera (255): the first.
    if (device == 255)
        device = 0;
    if (m_session.state != Session::SignedIn || device < 0 || device >= m_world.devices.cameras.size())
        return false;
    // Frames go out only while a window shows them.
    const SimVideo video = m_world.devices.cameras.at(device).video;
    if (windowId != 0 && video.isOn())
        m_worker.post(
            Owner::ClientApp, 0, [this, run, video] { captureTick(run, video, 0); }, true);
    return true;
}

void SimEngine::stopVideoCapture()
{
    ++m_captureRun;
}

void SimEngine::captureTick(uint64_t run, const SimVideo &video, uint64_t index)
{
    if (m_captureRun.load() != run)
        return;
    bool numbered = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        numbered = m_world.videoFrameNumbers;
    }
    deliverFrame(SimVideoFrame::make(int(video.width), int(video.height), index, numbered), int32_t(video.width),
        int32_t(video.height));
    m_worker.post(
        Owner::ClientApp, int(1000 / video.fps), [this, run, video, index] { captureTick(run, video, index + 1); },
        true);
}

bool SimEngine::startAudioTest(int32_t micIndex, int32_t speakerIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (micIndex < 0 || micIndex >= m_world.devices.microphones.size() || speakerIndex < 0
        || speakerIndex >= m_world.devices.speakers.size()) {
        m_testMic = -1;
        return false;
    }
    m_testMic = micIndex;
    return true;
}

void SimEngine::stopAudioTest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_testMic = -1;
}

uint16_t SimEngine::testMicLevel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_testMic < 0 || m_testMic >= m_world.devices.microphones.size())
        return 0;
    if (m_testMicLevel >= 0)
        return uint16_t(m_testMicLevel);
    return m_world.devices.microphones.at(m_testMic).testLevel;
}

void SimEngine::setTestMicLevel(int level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_testMicLevel = level < 0 ? -1 : qMin(level, 100);
}

} // namespace zelsim
