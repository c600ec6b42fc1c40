#pragma once

#include <QObject>
#include <QString>

class QFile;

// Writes the host program's log lines into "gameshow.log" of the log folder; lives on the log thread.
class PrintLog : public QObject
{
    Q_OBJECT

public:
    // The log folder is chosen here, on the thread that makes the object: the one asked for, made when missing, when
    // it is a folder of the user's own that others can neither write into nor replace; else "Log" of the per-user
    // data folder, and the reason is said once on stderr and as the first line of the log there; else none.
    explicit PrintLog(const QString &folder, QObject *parent = nullptr);

    // The folder the log is written into; empty when there is none.
    QString folder() const { return m_folder; }
    QString filePath() const;

public slots:
    // Writes one line as UTF-8 and flushes it. A missing folder is made; while the file cannot be opened the line
    // is lost, and every line tries again. A folder others can write into or replace is not used (said once on
    // stderr), nor a link at the file's name.
    void printLog(const QString &line);

private:
    void chooseFolder(const QString &wanted);
    bool openFile();

    QFile *m_file = nullptr;
    QString m_folder;
    // Why the folder asked for is not used, for the first line of the log.
    QString m_notUsed;
    bool m_refusalTold = false;
};
