// A War3 game plug-in for the bridge's suite: it keeps the callback it is given, records what the client
// forwards and offers the suite a few exports of its own to look inside. Built in variants that lack exports.
#include "framework/IOstraApp.h"
#include "room/AbstractCallback_SendWar3.h"

#include <algorithm>
#include <string>

#define OSTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class TestOstraApp final : public IOstraApp
{
public:
    void setCallback(AbstractCallback_SendWar3 *value) override { callback = value; }
    void dropCallback() override
    {
        callback = nullptr;
        ++dropped;
    }
    void forward(int a, int b) override
    {
        lastA = a;
        lastB = b;
        ++forwarded;
    }
    // The team's password is "open sesame": the answer goes back through the client's callback at once.
    void teamPassword(int teamId, const char16_t *password) override
    {
        lastTeam = teamId;
        lastPassword = password ? std::u16string(password) : std::u16string();
        ++passwords;
        if (callback)
            callback->passwordResult(lastPassword == u"open sesame" ? 0 : 1, 0);
    }

    AbstractCallback_SendWar3 *callback = nullptr;
    int dropped = 0;
    int forwarded = 0;
    int lastA = 0;
    int lastB = 0;
    int passwords = 0;
    int lastTeam = 0;
    std::u16string lastPassword;
};

TestOstraApp *g_app = nullptr;
int g_created = 0;
int g_deleted = 0;
int g_droppedBeforeDelete = 0;

} // namespace

#ifndef OSTRA_TEST_NO_CREATE
OSTRA_EXPORT IOstraApp *createOstraApp()
{
    ++g_created;
    g_app = new TestOstraApp;
    return g_app;
}
#endif

#ifndef OSTRA_TEST_NO_DELETE
OSTRA_EXPORT void deleteOstraApp()
{
    if (g_app)
        g_droppedBeforeDelete += g_app->dropped;
    delete g_app;
    g_app = nullptr;
    ++g_deleted;
}
#endif

// The suite's look inside.
OSTRA_EXPORT AbstractCallback_SendWar3 *ostraTestCallback()
{
    return g_app ? g_app->callback : nullptr;
}

OSTRA_EXPORT IOstraApp *ostraTestApp()
{
    return g_app;
}

OSTRA_EXPORT int ostraTestForwarded(int *a, int *b)
{
    if (!g_app)
        return 0;
    *a = g_app->lastA;
    *b = g_app->lastB;
    return g_app->forwarded;
}

// The passwords given so far; the last one's team and text (at most size - 1 units, zero-terminated).
OSTRA_EXPORT int ostraTestTeamPassword(int *teamId, char16_t *text, int size)
{
    if (!g_app)
        return 0;
    *teamId = g_app->lastTeam;
    const size_t units = std::min<size_t>(g_app->lastPassword.size(), size_t(size > 0 ? size - 1 : 0));
    g_app->lastPassword.copy(text, units);
    if (size > 0)
        text[units] = u'\0';
    return g_app->passwords;
}

// Created, deleted, and callbacks dropped before their object was deleted.
OSTRA_EXPORT void ostraTestCounts(int *created, int *deleted, int *dropped)
{
    *created = g_created;
    *deleted = g_deleted;
    *dropped = g_droppedBeforeDelete;
}
