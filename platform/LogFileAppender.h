#pragma once

#include <QString>

#include <log4cplus/appender.h>

#include <functional>
#include <mutex>
#include <string>

// Writes the lines of one log into one rolling log file, through the descriptor that was opened and checked as a
// regular file of the user's own (PrivateFolder::openFile), never by opening the name again: a link or another file
// put at the name later gets no line. A file past its size is rolled over by name ("x.log" becomes "x.log.1", and so
// on up to the number of backups) and a new one opened and checked the same way; the folder is one no one else can
// write into, and no other run writes into it.
//
// A line that cannot be written (a full disk, a file-size limit, a new file that is not fit) is lost. The first loss
// of a run of them is told through the stop report, with the file and the reason; the next line written begins
// with one line that marks the gap: how many lines are missing there, since when, and why, and whether the line
// before it was cut. Both programs write their logs through it, so that both tell and mark a loss alike.
class LogFileAppender : public log4cplus::Appender
{
public:
    // Called with the first line of a run of lost ones, from the thread that logged it.
    using StopReport = void (*)(const QString &file, const QString &why);
    // The appender's own line (the gap mark) in the form of the file's other lines, from its message and the line it
    // stands before.
    using OwnLine = std::function<std::string(const QString &message, const log4cplus::spi::InternalLoggingEvent &)>;

    // Takes the descriptor of the file at path (-1: the first line tries to open it); it is closed with the appender.
    LogFileAppender(int fd, const QString &path, qint64 maxFileSize, int backupFiles, StopReport report);
    ~LogFileAppender() override;

    void close() override;

    // Why the last line was not written; empty when it was.
    QString failure() const;

    // The appender's own lines in the file's form, and what ends a line there. By default they go through the layout
    // and a line ends with "\n". Set before the first line.
    void setOwnLine(OwnLine format, const std::string &lineEnd);

    // The one terminal line that names a log file that stopped taking lines, begun by the program's name.
    static void tellStop(const char *program, const QString &file, const QString &why);

protected:
    void append(const log4cplus::spi::InternalLoggingEvent &event) override;

private:
    // Writes the bytes and counts them; false when not all of them could be.
    bool write(const std::string &bytes);
    void rollOver();
    std::string gapLine(const log4cplus::spi::InternalLoggingEvent &event);

    mutable std::mutex m_mutex;
    int m_fd = -1;
    QString m_path;
    qint64 m_maxFileSize = 0;
    int m_backupFiles = 0;
    StopReport m_report = nullptr;
    OwnLine m_ownLine;
    std::string m_lineEnd = "\n";
    qint64 m_size = 0;
    // The last write stopped inside a line: the next text begins on a line of its own.
    bool m_partial = false;
    int m_lost = 0;
    QString m_lostSince;
    QString m_why;
};
