/*
 * Reports a setting that was not stored, first to the main log and then to the user.
 */
#include "framework/SettingsNotKept.h"

#include "app/CLogManager.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"

void SettingsNotKept::report(QWidget *over, const QString &what, const QString &told)
{
    CLogManager::Log_Main_Append(0, u"settings: the engine did not keep %s; the user is told.", what);
    // The log line comes first, so it is written even when there is no window registry to show a
    // message.
    if (wndManager *windows = registry())
        windows->showMessageBox(over, told.isEmpty() ? GetString(QStringLiteral("SETTINGS_NOT_SAVED")) : told,
            QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
}
