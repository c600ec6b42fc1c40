// The exports of libKemRstrct.so: the word filter.
#include "engine/sim/SimEngine.h"
#include "engine/sim/SimWordFilter.h"

#include <mutex>

namespace {

std::mutex objectMutex;
zelsim::SimWordFilter *object = nullptr;

} // namespace

extern "C" VoRstrctObj *GetVoRstrctObj()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    // Unlike the other engine objects, the filter is made without an attach, so its release has no
    // detach.
    if (!object)
        object = new zelsim::SimWordFilter(zelsim::SimEngine::instance());
    return object;
}

extern "C" void ReleaseVoRstrctObj()
{
    std::lock_guard<std::mutex> lock(objectMutex);
    // Deleting null does nothing, so a repeated release passes through.
    delete object;
    object = nullptr;
}
