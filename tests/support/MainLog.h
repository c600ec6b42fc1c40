#pragma once

#include "app/CLogManager.h"

#include <QFile>
#include <QString>

namespace halvi::test {

// The text of the client's main log as written so far; empty when there is none.
inline QString mainLog()
{
    QFile file(CLogManager::GetLogPath(true) + QStringLiteral("main.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace halvi::test
