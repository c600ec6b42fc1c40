#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class PrintLog;

// Owns the log thread and its PrintLog. Lines handed to LogTraceOnePiece from any thread are written on the log
// thread in the order they were handed over.
class LogManager : public QObject
{
    Q_OBJECT

public:
    explicit LogManager(const QString &folder, QObject *parent = nullptr);
    // Finishes the log first.
    ~LogManager() override;

    // Writes every line handed over so far, then stops the log thread; later lines are not written.
    void finish();
    bool isRunning() const { return m_thread.isRunning(); }
    // The folder the log is written into (see PrintLog), and its file; empty when there is none.
    QString folder() const { return m_folder; }
    QString filePath() const { return m_filePath; }

    // The process's log, created on the first line; lines go to standard error once it has finished.
    static void logLine(const QString &line);
    // The folder of the process's log, created when there is none yet; empty when it has none or has finished.
    static QString processLogFolder();
    // Finishes the process's log (see finish); from then on lines go to standard error.
    static void finishProcessLog();

signals:
    void LogTraceOnePiece(const QString &line);

private:
    QThread m_thread;
    PrintLog *m_printLog = nullptr;
    QString m_folder;
    QString m_filePath;
};
