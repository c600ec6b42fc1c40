#pragma once

#include "engine/include/EngineLogCallback.h"
#include "engine/include/GateLoginRecord.h"

#include <cstdint>

class IEventFilter;

// The second engine object: the second gate login, the message-server login and anchor subscriptions.
// Called on the GUI thread; answers come as notices through its own IEventFilter. Operations in interface order.
class ZelAudioApp
{
public:
    // Sets the callback that receives this object's notices (null stops them).
    virtual void setEventFilter(IEventFilter *filter) = 0;
    // Hands over the gate login record and the log callback for this object's lines.
    virtual void setGateLoginInfo(const GateLoginRecord *record, EngineLogCallback log) = 0;
    // Stops this object's work; no notice follows.
    virtual void uninitApp() = 0;
    // Logs in to the second gate; 0 when accepted, and notice 6000 follows.
    virtual uint32_t gateLogin() = 0;
    // Logs in to the message server after notice 6000; 0 when accepted.
    virtual uint32_t msgsrvLogin() = 0;
    // Whether the follow button may be offered.
    virtual bool getOrderButtonStatus() = 0;
    // Fills whether the user follows the anchor and how many do; 0 on success.
    virtual int32_t getOrderStatus(uint64_t anchorId, uint64_t *subscribed, uint64_t *count) = 0;
    // Follows an anchor; 0 on success, and notice 6103 follows.
    virtual int32_t msgsrvSubscribe(uint64_t anchorId) = 0;
    // Stops following an anchor; 0 on success, and notice 6104 follows.
    virtual int32_t msgsrvUnsubscribe(uint64_t anchorId) = 0;

protected:
    // The object is destroyed through the library's destroy export only.
    ~ZelAudioApp() = default;
};

// The library's exports; neither takes an argument.
extern "C" {
ZelAudioApp *fnCreateZelAudioApp();
void fnDestroyZelAudioApp();
}
using CreateZelAudioAppFn = ZelAudioApp *(*)();
using DestroyZelAudioAppFn = void (*)();
constexpr char kZelAudioAppLibrary[] = "ZelAudioApp";
constexpr char kCreateZelAudioAppExport[] = "fnCreateZelAudioApp";
constexpr char kDestroyZelAudioAppExport[] = "fnDestroyZelAudioApp";
