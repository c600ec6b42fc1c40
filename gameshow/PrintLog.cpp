#include "PrintLog.h"

#include "logMessageHandler.h"

#include "platform/DesktopShell.h"
#include "platform/LogFileAppender.h"
#include "platform/files/PrivateFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/spi/loggingevent.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// The host's log is not rolled over: it keeps every line of the program's runs.
constexpr qint64 NoRollover = std::numeric_limits<qint64>::max();

void reportStop(const QString &file, const QString &why)
{
    LogFileAppender::tellStop("HalviLive", file, why);
}

std::string hostLine(const QString &message)
{
    return formatLogLine(QCoreApplication::applicationPid(), QDateTime::currentDateTime(), message).toStdString();
}

} // namespace

PrintLog::PrintLog(const QString &folder, QObject *parent)
    : QObject(parent)
{
    static std::once_flag once;
    std::call_once(once, [] { log4cplus::initialize(); });
    const QString notUsed = chooseFolder(folder);
    if (m_folder.isEmpty())
        return;
    // A folder made and checked once: its file is opened here, and again only by the writer itself.
    auto *appender = new LogFileAppender(PrivateFolder::openFile(filePath()), filePath(), NoRollover, 0, &reportStop);
    // Each line comes formatted, with its own "\r\n"; the writer's own lines take the same form.
    appender->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout("%m")));
    appender->setOwnLine(
        [](const QString &message, const log4cplus::spi::InternalLoggingEvent &) { return hostLine(message); }, "\r\n");
    m_appender = log4cplus::SharedAppenderPtr(appender);
    if (!notUsed.isEmpty())
        printLog(QString::fromStdString(hostLine(notUsed)));
}

PrintLog::~PrintLog()
{
    if (m_appender)
        m_appender->close();
}

QString PrintLog::filePath() const
{
    return m_folder.isEmpty() ? QString() : m_folder + QStringLiteral("/gameshow.log");
}

void PrintLog::printLog(const QString &line)
{
    if (!m_appender)
        return;
    const log4cplus::spi::InternalLoggingEvent event(LOG4CPLUS_TEXT("gameshow"), log4cplus::INFO_LOG_LEVEL,
        line.toStdString(), __FILE__, __LINE__, "PrintLog::printLog");
    m_appender->doAppend(event);
}

// It names the rooms and anchors of the user: the log goes only where no one else can put a link at its name.
QString PrintLog::chooseFolder(const QString &wanted)
{
    // The default folder, "Log" beside the program, may not exist yet; without it the first lines would be lost.
    PrivateFolder::make(wanted);
    if (PrivateFolder::isOwnersAlone(wanted)) {
        m_folder = wanted;
        return QString();
    }
    const QString why = QFileInfo(wanted).isDir() && !QFileInfo(wanted).isSymLink()
        ? QStringLiteral("others can write into it or replace it")
        : QStringLiteral("it is not a folder of the user's own");
    const QString fallback = DesktopShell::userDataFolder() + QStringLiteral("Log");
    QString notUsed;
    if (QDir::cleanPath(fallback) != QDir::cleanPath(wanted) && PrivateFolder::make(fallback)
        && PrivateFolder::isOwnersAlone(fallback)) {
        m_folder = fallback;
        notUsed = QStringLiteral("log folder %1 is not used: %2; log folder is %3.").arg(wanted, why, fallback);
    } else {
        notUsed = QStringLiteral("log folder %1 is not used: %2; no log is written.").arg(wanted, why);
    }
    std::fprintf(stderr, "HalviLive: %s\n", notUsed.toLocal8Bit().constData());
    return notUsed;
}
