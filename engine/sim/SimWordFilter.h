#pragma once

#include "engine/include/VoRstrctObj.h"

namespace zelsim {

class SimEngine;

// The word filter of the simulated engine: masks the world's filtered words with "*".
class SimWordFilter final : public VoRstrctObj
{
public:
    explicit SimWordFilter(SimEngine &engine);
    ~SimWordFilter();

    bool init() override;
    void uninit() override;
    void filterText(char16_t *text) override;

private:
    SimEngine &m_engine;
};

} // namespace zelsim
