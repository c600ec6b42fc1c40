#include "LogManager.h"

#include "CGlobalHelper.h"
#include "PrintLog.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

struct ProcessLog
{
    QMutex mutex;
    LogManager *manager = nullptr;
    bool finished = false;
};

ProcessLog &processLog()
{
    static ProcessLog log;
    return log;
}

// The process's log, made on the first call; the caller holds the lock and the log has not finished.
LogManager &runningLog(ProcessLog &log)
{
    if (!log.manager)
        log.manager = new LogManager(globalHelper().logFolder());
    return *log.manager;
}

} // namespace

LogManager::LogManager(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_printLog(new PrintLog(folder))
{
    m_folder = m_printLog->folder();
    m_filePath = m_printLog->filePath();
    m_thread.setObjectName(QStringLiteral("gameshow log"));
    m_printLog->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_printLog, &QObject::deleteLater);
    connect(this, &LogManager::LogTraceOnePiece, m_printLog, &PrintLog::printLog);
    m_thread.start(QThread::InheritPriority);
}

LogManager::~LogManager()
{
    finish();
}

void LogManager::finish()
{
    if (!m_thread.isRunning())
        return;
    // The stop is queued behind every line already handed over, so each of them is written first.
    QMetaObject::invokeMethod(
        m_printLog, [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}

void LogManager::logLine(const QString &line)
{
    ProcessLog &log = processLog();
    QMutexLocker lock(&log.mutex);
    if (log.finished) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return;
    }
    emit runningLog(log).LogTraceOnePiece(line);
}

QString LogManager::processLogFolder()
{
    ProcessLog &log = processLog();
    QMutexLocker lock(&log.mutex);
    if (log.finished)
        return QString();
    return runningLog(log).folder();
}

void LogManager::finishProcessLog()
{
    LogManager *manager = nullptr;
    {
        ProcessLog &log = processLog();
        QMutexLocker lock(&log.mutex);
        log.finished = true;
        manager = log.manager;
        log.manager = nullptr;
    }
    // Outside the lock: the log thread may itself report something while it stops.
    delete manager;
}
