#pragma once

#include "MachinePace.h"

#include "engine/sim/SimControl.h"
#include "engine/sim/SimNotices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace halvi::test {

// The simulated engine behind the client's application object, as the suites of windows, the room and the
// application drive it: load a world, wait until every answer has reached the windows, read what the client
// asked of the engine, and deliver notices of the test's own. The engine is one per process, so the fixture
// is a set of functions on it.
class EngineFixture
{
public:
    // Long enough for the engine's answers on a busy machine.
    static inline const int kWait = MachinePace::paced(5000);

    // Loads and initialises the engine through the application object on first use (with the small test
    // world), answers at once; the engine's test control, or null when that failed.
    static ISimControl *engine();
    // Starts the engine over with the world (a path or a JSON text; the small test world when empty):
    // signed out, answers at once, the call log empty. Null when the engine or the world could not be loaded.
    static ISimControl *loadWorld(const QString &world = QString());
    // Signs the demo account ("demo", 10001) in and waits for the answers; false when that failed.
    static bool signIn();
    // Loads the world and signs the demo account in; null when either failed. The call log starts empty.
    static ISimControl *signedIn(const QString &world = QString());
    // Waits until the engine has nothing more to say and the application has handed every notice on to the
    // windows; false when that did not happen within kWait.
    static bool waitIdle();
    // The logged calls of one client-engine operation ("login", "enterZone" ...), each as its argument list
    // "(...)", oldest first.
    static QStringList calls(const QString &operation);
    // Delivers a notice through the engine's callback as the engine sends one: its code and its block (head
    // and data, as the notice builders produce it). It reaches the windows once waitIdle() returns.
    static void inject(uint32_t code, const QByteArray &block);
    // The same for a notice made by the engine's own builder.
    static void inject(zelsim::SimNotice notice) { inject(notice.code(), notice.toBlock()); }
};

} // namespace halvi::test
