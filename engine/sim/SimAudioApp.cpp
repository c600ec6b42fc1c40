/*
 * Passes the operations of the second engine object on to the shared SimEngine, keeping no state
 * here beyond a reference to it. Each operation first hands its name and argument texts to call().
 * A value coming back stands in for the engine's answer and ends the operation; an empty optional
 * lets it go on to the engine.
 */
#include "engine/sim/SimAudioApp.h"

#include "engine/sim/SimEngine.h"

namespace zelsim {

SimAudioApp::SimAudioApp(SimEngine &engine)
    : m_engine(engine)
{ }

SimAudioApp::~SimAudioApp() = default;

std::optional<int64_t> SimAudioApp::call(const char *operation, const QStringList &args)
{
    return m_engine.enter("ZelAudioApp", operation, args);
}

void SimAudioApp::setEventFilter(IEventFilter *filter)
{
    // Nothing to return here, so any value, even 0, just skips the change of filter.
    if (call("setEventFilter", { pointer(filter) }))
        return;
    m_engine.setEventFilter(Owner::AudioApp, filter);
}

void SimAudioApp::setGateLoginInfo(const GateLoginRecord *record, EngineLogCallback log)
{
    // The record carries the login cookie: only whether it is there is logged.
    if (call("setGateLoginInfo", { pointer(record), pointer(reinterpret_cast<const void *>(log)) }))
        return;
    m_engine.setGateLoginInfo(record, log);
}

void SimAudioApp::uninitApp()
{
    if (call("uninitApp"))
        return;
    m_engine.uninitAudioApp();
}

uint32_t SimAudioApp::gateLogin()
{
    // Tests that a value is present, not what it is: a held 0 is returned as 0.
    if (auto f = call("gateLogin"))
        return uint32_t(*f);
    return m_engine.gateLogin();
}

uint32_t SimAudioApp::msgsrvLogin()
{
    if (auto f = call("msgsrvLogin"))
        return uint32_t(*f);
    return m_engine.msgsrvLogin();
}

bool SimAudioApp::getOrderButtonStatus()
{
    if (auto f = call("getOrderButtonStatus"))
        return *f != 0;
    return m_engine.orderButtonStatus();
}

int32_t SimAudioApp::getOrderStatus(uint64_t anchorId, uint64_t *subscribed, uint64_t *count)
{
    // On this early return subscribed and count are left unwritten, since call() gets only their
    // texts.
    if (auto f = call("getOrderStatus", { num(anchorId), pointer(subscribed), pointer(count) }))
        return int32_t(*f);
    return m_engine.orderStatus(anchorId, subscribed, count);
}

int32_t SimAudioApp::msgsrvSubscribe(uint64_t anchorId)
{
    if (auto f = call("msgsrvSubscribe", { num(anchorId) }))
        return int32_t(*f);
    return m_engine.subscribe(anchorId, true);
}

int32_t SimAudioApp::msgsrvUnsubscribe(uint64_t anchorId)
{
    if (auto f = call("msgsrvUnsubscribe", { num(anchorId) }))
        return int32_t(*f);
    return m_engine.subscribe(anchorId, false);
}

} // namespace zelsim
