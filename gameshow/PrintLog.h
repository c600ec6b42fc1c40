#pragma once

#include <QObject>
#include <QString>

class QFile;

// Writes the host program's log lines into "gameshow.log" of the log folder; lives on the log thread.
class PrintLog : public QObject
{
    Q_OBJECT

public:
    explicit PrintLog(const QString &folder, QObject *parent = nullptr);

    QString filePath() const;

public slots:
    // Writes one line as UTF-8 and flushes it. A missing folder is made; while the file cannot be opened the line
    // is lost, and every line tries again. A folder others can write into or replace is not used (said once on
    // stderr), nor a link at the file's name.
    void printLog(const QString &line);

private:
    bool openFile();

    QFile *m_file = nullptr;
    QString m_folder;
    bool m_refusalTold = false;
};
