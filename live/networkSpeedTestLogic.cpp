/*
 * Passes the page's start and stop on to the engine; without a client or a view the calls do
 * nothing.
 */
#include "live/networkSpeedTestLogic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"

networkSpeedTestLogic::networkSpeedTestLogic(QObject *parent)
    : basic_logic(parent)
{ }

void networkSpeedTestLogic::startRateTest()
{
    if (ZelAudioClientApp *client = clientApp()) {
        client->stopRateTest();
        client->startRateTest();
    }
}

void networkSpeedTestLogic::stopRateTest()
{
    if (ZelAudioClientApp *client = clientApp())
        client->stopRateTest();
}

void networkSpeedTestLogic::showTestResult()
{
    // The script carries no figures, so the setters must run before this call.
    if (view)
        view->EnvalueJs(QStringLiteral("showTestResult()"));
}
