#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

// Deletes the log folders of runs older than one day, once, on a thread of its own.
//
// Only folders are deleted, never files, and symbolic links are neither followed nor deleted. A folder is
// old when its name is 14 decimal digits (or 12, read as a time without seconds; or 14 followed by "-" and a number,
// the folder of a run that started in the same second as another) beginning with "20" and
// sorting before the time one day before now, "yyyyMMddHHmmss" in local time. The last run's folder is kept,
// compared without regard to case, so its files can still be read after a crash, and so is every folder a running
// client holds (LogFolderLock), however long it has run.
class LogFolderCleaner
{
public:
    LogFolderCleaner(const QStringList &logRoots, const QString &keptPath, const QDateTime &now);
    // Asks the thread to stop after the folder it is deleting and waits for it.
    ~LogFolderCleaner();
    LogFolderCleaner(const LogFolderCleaner &) = delete;
    LogFolderCleaner &operator=(const LogFolderCleaner &) = delete;

    void start();
    // Waits until the thread has ended; returns at once when it was never started.
    void wait();
    bool isFinished() const { return m_finished; }

    // The work of the thread, for one log root: answers the folders it deleted. Stops early when stop is set.
    static QStringList clean(
        const QString &logRoot, const QString &keptPath, const QDateTime &now, const std::atomic<bool> *stop = nullptr);

private:
    QStringList m_roots;
    QString m_keptPath;
    QDateTime m_now;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_finished { false };
};
