// The exports of libZelAudioApp.so: the second engine object.
#include "engine/sim/SimAudioApp.h"
#include "engine/sim/SimEngine.h"

#include <mutex>

namespace {

std::mutex objectMutex;
zelsim::SimAudioApp *object = nullptr;

} // namespace

extern "C" ZelAudioApp *fnCreateZelAudioApp()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    if (!object) {
        zelsim::SimEngine &engine = zelsim::SimEngine::instance();
        // Runs only on the call that creates the object; later calls return the same pointer
        // without attaching again, so a single destroy ends it however many creates came before.
        engine.attach(zelsim::Owner::AudioApp);
        object = new zelsim::SimAudioApp(engine);
    }
    return object;
}

extern "C" void fnDestroyZelAudioApp()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    if (!object)
        return;
    // Detached while the object still exists, and once per attach.
    zelsim::SimEngine::instance().detach(zelsim::Owner::AudioApp);
    delete object;
    object = nullptr;
}
