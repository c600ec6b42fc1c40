#pragma once

#include "engine/include/ServerAddressBlock.h"
#include "engine/include/VoRstrctObj.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"

#include <QObject>
#include <QString>

class AudioApplication;
class QLibrary;

// The engine loader: brings the three engine libraries into the process by file name from the application
// directory, creates one object of each, connects the application object's callback to both engine objects,
// hands the client engine the installation's server addresses and starts it; at shut-down it stops and
// releases them again (word filter, client engine, second engine). GUI thread only.
//
// Every export is resolved and checked when its library is loaded: a missing library or export stops the
// loading with a log line and false, so no object is ever called through a missing function.
class applicationLogic : public QObject
{
    Q_OBJECT

public:
    explicit applicationLogic(AudioApplication *app);
    ~applicationLogic() override;

    // Loads the libraries and sets the engine up; false, logged, when a library or an export is missing
    // or the client engine gives no object. Objects created before a failure stay until releaseDll.
    // The libraries stay loaded until the process ends.
    bool loadDll();
    // Uninitialises and releases the word filter, the client engine and the second engine, in this order.
    // No engine callback arrives once it has returned. Safe to call when nothing is loaded.
    void releaseDll();

    ZelAudioClientApp *getClientApp() const { return m_clientApp; }
    ZelAudioApp *getAudioApp() const { return m_audioApp; }
    VoRstrctObj *getRstrctObj() const { return m_rstrctObj; }

    // Starts an account login with the client engine; true when it runs (notice 1000 follows), false without an
    // engine or when the engine refused to start it.
    bool login(const QString &account, const QString &password);

    // The server-address block: nine fields of 256 UTF-16 units, each the string-bundle text of its key cut
    // to 255 units, all zero where the text is empty.
    ServerAddressBlock serverAddressBlock() const;

    // The folder the libraries are loaded from; empty means the application directory.
    void setLibraryDir(const QString &folder) { m_libraryDir = folder; }
    QString libraryDir() const;

private:
    AudioApplication *m_app = nullptr;

    ZelAudioClientApp *m_clientApp = nullptr;
    GetZelAudioClientAppFn m_getClientApp = nullptr;
    ReleaseZelAudioClientAppFn m_releaseClientApp = nullptr;

    ZelAudioApp *m_audioApp = nullptr;
    CreateZelAudioAppFn m_createAudioApp = nullptr;
    DestroyZelAudioAppFn m_destroyAudioApp = nullptr;

    VoRstrctObj *m_rstrctObj = nullptr;
    GetVoRstrctObjFn m_getRstrctObj = nullptr;
    ReleaseVoRstrctObjFn m_releaseRstrctObj = nullptr;

    QString m_libraryDir;
};
