#pragma once

#include "framework/IOstraApp.h"
#include "room/AbstractCallback_SendWar3.h"

#include <QLibrary>
#include <QObject>
#include <QString>

#include <cstdint>

// The bridge to the War3 game plug-in library "plugin/War3/libOstra.so" of the application directory: it
// loads the library, creates the plug-in's application object and serves the plug-in's requests with the
// client's own services. The client does not create one today. GUI thread only.
class fWar3Manager : public QObject, public AbstractCallback_SendWar3
{
    Q_OBJECT

public:
    fWar3Manager();
    // Unloads the plug-in first, so it never calls into a bridge that is gone.
    ~fWar3Manager() override;

    // The library's path below the application directory.
    static QString pluginPath();

    // Loads the library and creates the application object; a library without both exports, or whose
    // factory makes nothing, is unloaded again and leaves no application object.
    void loadPlugin();
    // Takes the callback back, deletes the application object and unloads the library.
    void unloadPlugin();
    // True after a load that made an application object, until the unload.
    bool isLoaded() const { return m_loaded; }
    bool hasApp() const { return m_app != nullptr; }
    // Stops any sound the client plays; always 1.
    int stopSound();
    // Passes the pair on to the plug-in's application object, when there is one.
    void forwardToPlugin(int a, int b);

    // Values the plug-in side keeps in the bridge.
    void setGameValues(uint32_t first, uint32_t second)
    {
        m_gameValue1 = first;
        m_gameValue2 = second;
    }
    void setGameKey(uint64_t key) { m_gameKey = key; }

    // AbstractCallback_SendWar3
    void showTeamPassword(const char16_t *teamName, int teamId) override;
    void passwordResult(int a, int b) override;
    void appendChatText(const char16_t *text, uint32_t iconIndex, const char16_t *rgb) override;
    int showMessageBox(QWidget *parent, const char16_t *text, const char16_t *caption, int tipsType, int btnType,
        int neverShow, int width, int height, const char16_t *okName, const char16_t *cancelName, int second) override;
    bool requestA(int a, int b, int c) override;
    bool requestB(int a, int b, int c) override;
    bool requestC(int a) override;
    int myUserId() override;

signals:
    void Chat_AppendText(QString tipinfo, uint iconindex, QString rgb);
    QString MapIdFromIdenty(uint nIndentity, uint nGender);

private:
    bool m_loaded = false;
    uint32_t m_gameValue1 = 0;
    uint32_t m_gameValue2 = 0;
    uint64_t m_gameKey = 0;
    uint32_t m_soundValue1 = 0;
    uint32_t m_soundValue2 = 0;
    QLibrary m_library;
    IOstraApp *m_app = nullptr;
    CreateOstraAppFn m_create = nullptr;
    DeleteOstraAppFn m_delete = nullptr;
};
