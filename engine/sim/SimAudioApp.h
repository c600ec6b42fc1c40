#pragma once

#include "engine/include/ZelAudioApp.h"

#include <QStringList>

#include <optional>

namespace zelsim {

class SimEngine;

// The second engine object of the simulated engine: one place per operation, each logging its call.
class SimAudioApp final : public ZelAudioApp
{
public:
    explicit SimAudioApp(SimEngine &engine);
    ~SimAudioApp();

    void setEventFilter(IEventFilter *filter) override;
    void setGateLoginInfo(const GateLoginRecord *record, EngineLogCallback log) override;
    void uninitApp() override;
    uint32_t gateLogin() override;
    uint32_t msgsrvLogin() override;
    bool getOrderButtonStatus() override;
    int32_t getOrderStatus(uint64_t anchorId, uint64_t *subscribed, uint64_t *count) override;
    int32_t msgsrvSubscribe(uint64_t anchorId) override;
    int32_t msgsrvUnsubscribe(uint64_t anchorId) override;

private:
    std::optional<int64_t> call(const char *operation, const QStringList &args = QStringList());

    SimEngine &m_engine;
};

} // namespace zelsim
