// The exports of libZelAudioClientApp.so: the client engine object and the test control.
#include "engine/sim/SimClientApp.h"
#include "engine/sim/SimEngine.h"

#include <mutex>

namespace {

std::mutex objectMutex;
zelsim::SimClientApp *object = nullptr;

} // namespace

extern "C" ZelAudioClientApp *GetZelAudioClientApp()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    if (!object) {
        zelsim::SimEngine &engine = zelsim::SimEngine::instance();
        engine.attach(zelsim::Owner::ClientApp);
        object = new zelsim::SimClientApp(engine);
    }
    return object;
}

extern "C" void ReleaseZelAudioClientApp()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    if (!object)
        return;
    // No callback runs once this returns: pending answers are dropped and a running one is waited for.
    zelsim::SimEngine::instance().detach(zelsim::Owner::ClientApp);
    delete object;
    object = nullptr;
}
