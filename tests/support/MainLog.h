#pragma once

#include "LogLine.h"
#include "app/CLogManager.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace halvi::test {

// The text of the client's main log as written so far; empty when there is none.
inline QString mainLog()
{
    QFile file(CLogManager::GetLogPath(true) + QStringLiteral("main.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The scripts the client ran in its pages, as the internal mode logs them, from the log's character at from on.
inline QStringList evaluatedScripts(int from = 0)
{
    static const QRegularExpression line(
        QStringLiteral("cusWebCtrl::EnvalueJs=(.*)\\. ?\\r?$"), QRegularExpression::MultilineOption);
    QStringList scripts;
    auto it = line.globalMatch(mainLog().mid(from));
    while (it.hasNext())
        scripts << messageOrText(it.next().captured(1));
    return scripts;
}

} // namespace halvi::test
