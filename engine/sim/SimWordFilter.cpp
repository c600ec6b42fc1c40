/*
 * Offers each call to the engine's enter first and does its own work only when enter hands nothing
 * back.
 */
#include "engine/sim/SimWordFilter.h"

#include "engine/sim/SimEngine.h"

namespace zelsim {

SimWordFilter::SimWordFilter(SimEngine &engine)
    : m_engine(engine)
{ }

SimWordFilter::~SimWordFilter() = default;

bool SimWordFilter::init()
{
    // A value from enter stands in for the result: 0 makes init fail, another number lets it
    // succeed.
    if (auto f = m_engine.enter("VoRstrctObj", "init", {}))
        return *f != 0;
    return true;
}

void SimWordFilter::uninit()
{
    m_engine.enter("VoRstrctObj", "uninit", {});
}

void SimWordFilter::filterText(char16_t *text)
{
    if (m_engine.enter("VoRstrctObj", "filterText", { text16In(text, kFilterTextUnits) }))
        return;
    m_engine.filterText(text, kFilterTextUnits);
}

} // namespace zelsim
