#pragma once

#include "app/AudioApplication.h"
#include "framework/AppAccess.h"

namespace halvi::test {

// The application object the suite's main made; the window registry and the engine's interfaces are reached
// through the client's own accessors (registry(), clientApp()).
inline AudioApplication &app()
{
    return *AudioApplication::instance();
}

} // namespace halvi::test
