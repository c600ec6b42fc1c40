#pragma once

#include <QString>
#include <QtGlobal>

// What is known of the previous run when its crash is reported: read back from section "LOG" of "Tarvo.ini".
struct CrashReportInfo
{
    QString m_logPath; // the previous run's log folder
    qint64 m_userId = 0;
    QString m_userName;
    qint64 m_loginTime = 0;
    qint32 m_errorType = 0;
    qint64 m_startTime = 0;
    QString m_logFolderName;
    QString m_version;
    QString m_errorTypeText;
    QString m_extraDescription;
    QString m_buildTime;
};
