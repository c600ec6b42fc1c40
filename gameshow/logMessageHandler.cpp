/*
 * Turns each Qt message into one log line stamped with the process id and local time.
 */
#include "logMessageHandler.h"

#include "LogManager.h"

#include "platform/text/LogText.h"

#include <QCoreApplication>

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(type)
    Q_UNUSED(context)
    LogManager::logLine(formatLogLine(QCoreApplication::applicationPid(), QDateTime::currentDateTime(), message));
}

QString formatLogLine(qint64 processId, const QDateTime &now, const QString &message)
{
    // Process 42 logging "started" gives "(pid=42,2024-03-05 14:07:09)started" plus the line end.
    // The message is joined on after the arg calls, so a %1 inside it stays plain text.
    return QStringLiteral("(pid=%1,%2 %3)")
               .arg(processId)
               .arg(now.date().toString(QStringLiteral("yyyy-MM-dd")), now.time().toString(QStringLiteral("hh:mm:ss")))
        + LogText::oneLine(message) + QStringLiteral("\r\n");
}
