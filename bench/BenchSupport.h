#pragma once

// What the benchmarks share: the simulated engine with a world of the bench's own, the demo account signed in and
// a zone entered, turning the event loop until a condition holds, the process's resident size, and a failure
// message.

#include "app/AudioApplication.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <functional>

namespace bench {

// Runs the event loop until the condition holds; false when the time ran out first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The process's resident size in MiB; -1 when it cannot be read.
inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

inline int fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// The simulated engine loaded from the application directory with the world; null (and said) when either fails.
inline ISimControl *loadEngine(AudioApplication &app, const QString &world)
{
    if (!app.getAppLogic()->loadDll() || !app.initAppDll()) {
        fail("the simulated engine could not be loaded from the application directory");
        return nullptr;
    }
    ISimControl *engine = loadSimControl();
    if (!engine || !engine->loadWorld(world)) {
        fail("the world was refused");
        return nullptr;
    }
    return engine;
}

// Signs the demo account in and asks to enter the zone's group, as the hall does; false (and said) when a step
// fails. The entry's notices follow.
inline bool signInAndEnter(AudioApplication &app, ISimControl *engine, uint32_t zoneId, uint64_t groupId)
{
    ZelAudioClientApp *client = app.getClientApp();
    if (client->login(0, 4, u"demo", 7, "demo123", 0, 0) != 0 || !engine->waitIdle(60000)) {
        fail("the demo account could not sign in");
        return false;
    }
    QCoreApplication::processEvents();
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    if (!client->getZoneInfo(zoneId, &zone)) {
        fail("the zone is unknown");
        return false;
    }
    const uint32_t serverId = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kServerIdOffset);
    client->enterZone(serverId, zoneId, groupId, nullptr, 0);
    return true;
}

} // namespace bench
