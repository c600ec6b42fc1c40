/*
 * Holds the part of the table that needs no template parameters.
 */
#include "framework/WndFactoryTable.h"

#include "app/CLogManager.h"

void WndFactoryTable::logMissing(const QString &name)
{
    CLogManager::Log_Main_Append(0, u"wndManager: no window is built for %s in this client.", name);
}
