// The online update check, from the menu or the hall.
#include "shell/mainwindow/mainframe.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"

void mainframe::open_update()
{
    checkUpdate(0);
}

void mainframe::checkUpdate(int origin)
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    // One update at a time: a further request only gets the busy message. The flag is set only
    // when startUpdate reports success, so after a failed start the user can try again at once.
    if (m_updating) {
        askMain("IDS_SYSTEM_BUSY_TIP", nullptr, 2, 0);
        return;
    }
    const QString version
        = CLogManager::GetPlatformVersion(QString::fromUtf16(CPlatformConfig::instance().GetStartParam()->platver));
    // A local copy owns the characters; the pointer given to startUpdate is valid only until this
    // method returns.
    const std::u16string wide = version.toStdU16String();
    const int32_t internal = CPlatformConfig::instance().GetStartParam()->inaddress ? 1 : 0;
    if (client->startUpdate(wide.c_str(), internal, origin))
        m_updating = true;
    else
        askMain("IDS_UPDATE_ERROR", nullptr, 2, 0);
}
