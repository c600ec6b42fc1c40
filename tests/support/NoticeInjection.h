#pragma once

#include "engine/sim/SimControl.h"
#include "engine/sim/SimNotices.h"

// Hands a notice to the client through the simulated engine, built by the engine's own builder.
inline void injectNotice(ISimControl *control, zelsim::SimNotice notice)
{
    control->injectNotice(notice.code(), notice.toBlock());
}
