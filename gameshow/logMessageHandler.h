#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The host program's Qt message handler: every message of any type and thread becomes one line of
// "gameshow.log".
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// "(pid=<pid>,<yyyy-MM-dd> <hh:mm:ss>)<message>\r\n"
QString formatLogLine(qint64 processId, const QDateTime &now, const QString &message);
