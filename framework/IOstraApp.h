#pragma once

class AbstractCallback_SendWar3;

// The War3 plug-in's application object, made by the library's export "createOstraApp" and deleted by
// "deleteOstraApp" (both without arguments). The client gives it its callback after creating it and takes
// the callback back before deleting it.
class IOstraApp
{
public:
    virtual void setCallback(AbstractCallback_SendWar3 *callback) = 0;
    virtual void dropCallback() = 0;
    // A value pair the client passes on to the plug-in.
    virtual void forward(int a, int b) = 0;
    // The password the user gave for the team the plug-in asked about (zero-terminated UTF-16); the plug-in
    // answers through its callback's passwordResult.
    virtual void teamPassword(int teamId, const char16_t *password) = 0;

protected:
    ~IOstraApp() = default;
};

extern "C" {
using CreateOstraAppFn = IOstraApp *(*)();
using DeleteOstraAppFn = void (*)();
}
