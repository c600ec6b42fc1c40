#pragma once

#include "support/EngineFixture.h"

#include "app/CLogManager.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "shell/mainwindow/GateLoginRecordBuilder.h"

#include <cstring>

namespace halvi::test {

// Logs the second engine object in to the gate and the message server, as the main window does after sign-in.
inline bool messageServerLogin()
{
    ZelAudioApp *second = audioApp();
    ZelAudioClientApp *client = clientApp();
    if (!second || !client)
        return false;
    UserRecord user;
    std::memset(&user, 0, sizeof user);
    client->getMyInfo(&user);
    const GateLoginRecord record = GateLoginRecordBuilder::build(user, client->getGateSession(), 0);
    second->setGateLoginInfo(
        &record, static_cast<bool (*)(unsigned, const char16_t *, ...)>(&CLogManager::Log_Prop_Append));
    return second->gateLogin() == 0 && EngineFixture::waitIdle() && second->msgsrvLogin() == 0
        && EngineFixture::waitIdle();
}

} // namespace halvi::test
