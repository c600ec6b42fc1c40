#include "LogFileAppender.h"

#include "files/PrivateFolder.h"

#include <QDateTime>
#include <QFile>

#include <log4cplus/layout.h>
#include <log4cplus/spi/loggingevent.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

LogFileAppender::LogFileAppender(int fd, const QString &path, qint64 maxFileSize, int backupFiles, StopReport report)
    : m_fd(fd)
    , m_path(path)
    , m_maxFileSize(maxFileSize)
    , m_backupFiles(backupFiles)
    , m_report(report)
{
    struct stat info;
    if (m_fd >= 0 && ::fstat(m_fd, &info) == 0)
        m_size = info.st_size;
}

LogFileAppender::~LogFileAppender()
{
    destructorImpl();
}

void LogFileAppender::close()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    closed = true;
}

void LogFileAppender::setOwnLine(OwnLine format, const std::string &lineEnd)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ownLine = std::move(format);
    m_lineEnd = lineEnd;
}

void LogFileAppender::tellStop(const char *program, const QString &file, const QString &why)
{
    std::fprintf(stderr,
        "%s: %s can no longer be written (%s); its lines are lost until it can, where the log marks the gap\n", program,
        QFile::encodeName(file).constData(), why.toLocal8Bit().constData());
}

QString LogFileAppender::failure() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lost > 0 ? m_why : QString();
}

void LogFileAppender::append(const log4cplus::spi::InternalLoggingEvent &event)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) {
        // A file that could not be opened at the last rollover: tried again, as checked as the first one.
        m_fd = PrivateFolder::openFile(m_path);
        m_size = 0;
        if (m_fd < 0)
            m_why = QStringLiteral("it cannot be opened as a regular file of the user's own");
    }
    std::string text = formatEvent(event);
    if (m_lost > 0 && m_fd >= 0)
        text.insert(0, gapLine(event));
    else if (m_partial)
        text.insert(0, m_lineEnd);
    if (m_fd >= 0 && write(text)) {
        m_lost = 0;
        if (m_size > m_maxFileSize)
            rollOver();
        return;
    }
    if (m_lost++ == 0) {
        m_lostSince = QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
        if (m_report)
            m_report(m_path, m_why);
    }
}

bool LogFileAppender::write(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            m_size += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            m_why = n < 0 ? qt_error_string(errno) : QStringLiteral("nothing more could be written");
            break;
        }
    }
    if (done > 0)
        m_partial = done < bytes.size();
    return done == bytes.size();
}

// The line that begins the file again after lost ones, in the form of every other line. A line cut by the failure
// ends where it was cut, so the mark says so: it would otherwise read as whole when cut just before its end.
std::string LogFileAppender::gapLine(const log4cplus::spi::InternalLoggingEvent &event)
{
    QString message = QStringLiteral("%1 lines are missing here: %2 could not be written from %3 on (%4).")
                          .arg(m_lost)
                          .arg(m_path, m_lostSince, m_why);
    if (m_partial)
        message += QStringLiteral(" The line before this one was cut and is counted among them.");
    std::string line;
    if (m_ownLine) {
        line = m_ownLine(message, event);
    } else {
        // With the time and thread of the line it stands before, so that the lines keep the order of their stamps.
        const log4cplus::spi::InternalLoggingEvent gap(event.getLoggerName(), event.getLogLevel(), event.getNDC(),
            event.getMDCCopy(), message.toStdString(), event.getThread(), event.getThread2(), event.getTimestamp(),
            __FILE__, __LINE__, "LogFileAppender::gapLine");
        line = formatEvent(gap);
    }
    return (m_partial ? m_lineEnd : std::string()) + line;
}

void LogFileAppender::rollOver()
{
    ::close(m_fd);
    m_fd = -1;
    // The names move within a folder no one else can write into; a link among them is moved, never followed.
    for (int index = m_backupFiles; index > 0; --index) {
        const QString from = index == 1 ? m_path : m_path + QLatin1Char('.') + QString::number(index - 1);
        ::rename(QFile::encodeName(from).constData(),
            QFile::encodeName(m_path + QLatin1Char('.') + QString::number(index)).constData());
    }
    if (m_backupFiles == 0)
        ::unlink(QFile::encodeName(m_path).constData());
    m_fd = PrivateFolder::openFile(m_path);
    m_size = 0;
    m_partial = false;
}
