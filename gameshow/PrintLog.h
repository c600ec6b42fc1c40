#pragma once

#include <QObject>
#include <QString>

#include <log4cplus/appender.h>

// Writes the host program's log lines into "gameshow.log" of the log folder; lives on the log thread.
class PrintLog : public QObject
{
    Q_OBJECT

public:
    // The log folder is chosen here, on the thread that makes the object: the one asked for, made when missing, when
    // it is a folder of the user's own that others can neither write into nor replace; else "Log" of the per-user
    // data folder, and the reason is said once on stderr and as the first line of the log there; else none.
    explicit PrintLog(const QString &folder, QObject *parent = nullptr);
    ~PrintLog() override;

    // The folder the log is written into; empty when there is none.
    QString folder() const { return m_folder; }
    QString filePath() const;

public slots:
    // Writes one line, as UTF-8 and at once, through the client's own log file writer (LogFileAppender): the file
    // opened and checked at the start, never a link at its name. A line that cannot be written (a full disk) is lost;
    // the first loss is said once on stderr, and the next line written is preceded by one that says how many lines
    // are missing there and why. While the file cannot be opened every line tries again.
    void printLog(const QString &line);

private:
    // Sets the folder; answers why the one asked for is not used (empty when it is).
    QString chooseFolder(const QString &wanted);

    log4cplus::SharedAppenderPtr m_appender;
    QString m_folder;
};
