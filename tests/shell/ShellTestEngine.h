#pragma once

// The simulated engine behind the application object, for the suites of the shell's windows.

#include "app/AudioApplication.h"
#include "engine/sim/SimControl.h"
#include "tests/engine/SimEngineFixture.h"

#include <QStringList>

namespace shelltest {

// Loads and initialises the engine through the application object on first use, with the test world and
// answers at once; the engine's test control, or null when that failed.
inline ISimControl *engine()
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return nullptr;
    if (!app->getClientApp()) {
        if (!app->getAppLogic()->loadDll() || !app->initAppDll())
            return nullptr;
        ISimControl *control = loadSimControl();
        if (!control || !control->loadWorld(simtest::testWorld()))
            return nullptr;
    }
    ISimControl *control = loadSimControl();
    if (control)
        control->setAnswerDelay(0);
    return control;
}

// The logged calls of one client-engine operation, each as its argument list "(...)".
inline QStringList calls(ISimControl *control, const QString &operation)
{
    const QString head = QStringLiteral("ZelAudioClientApp::") + operation;
    QStringList found;
    for (const QString &line : control->callLog()) {
        if (line.startsWith(head + QLatin1Char('(')))
            found.append(line.mid(head.size()));
    }
    return found;
}

} // namespace shelltest
