// A War3 game plug-in for the bridge's suite: it keeps the callback it is given, records what the client
// forwards and offers the suite a few exports of its own to look inside. Built in variants that lack exports.
#include "room/AbstractCallback_SendWar3.h"
#include "room/IOstraApp.h"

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

    AbstractCallback_SendWar3 *callback = nullptr;
    int dropped = 0;
    int forwarded = 0;
    int lastA = 0;
    int lastB = 0;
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

// Created, deleted, and callbacks dropped before their object was deleted.
OSTRA_EXPORT void ostraTestCounts(int *created, int *deleted, int *dropped)
{
    *created = g_created;
    *deleted = g_deleted;
    *dropped = g_droppedBeforeDelete;
}
