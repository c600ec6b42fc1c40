#include "CLogManager.h"

#include "IniFile.h"
#include "LogFolderCleaner.h"
#include "LogFolderLock.h"
#include "LogFormatter.h"
#include "platform/LogFileAppender.h"

#include "framework/AppClock.h"
#include "platform/DesktopShell.h"
#include "platform/files/PrivateFolder.h"
#include "platform/text/LogText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <log4cplus/helpers/loglog.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace {

constexpr long MaxFileSize = 5 * 1024 * 1024;
constexpr int BackupFiles = 5;
const char *const LinePattern = "%D{%y-%m-%d %H:%M:%S,%Q} [%t] %-5p %c{2} - %m %n";
const char16_t StartLine[] = u"**************** start log ****************************";

struct ChannelFiles
{
    const char *m_logger;
    const char *m_file;
    const char *m_function;
};

// In the order of CLogManager::Channel.
const ChannelFiles Channels[] = {
    { "Log.Main", "/main.log", "Log_Main_Append" },
    { "Log.App", "/app.log", "Log_App_Append" },
    { "Log.Prop", "/prop.log", "Log_Prop_Append" },
};

struct LogState
{
    std::mutex m_mutex;
    QString m_logPath;
    QString m_applicationDir;
    std::unique_ptr<LogFolderCleaner> m_cleaner;
    // Set once the files of this run are attached; lines before that go nowhere.
    std::atomic<bool> m_active { false };
    // Qt's messages of the program that came before the files existed, written into them once they do.
    QStringList m_earlyMessages;
    // The lock that holds this run's folder (LogFolderLock); -1 without one.
    int m_folderLock = -1;
};

// A bound on the messages kept before the files exist: a start-up that never reaches them must not grow.
constexpr int EarlyMessagesMax = 200;
// A bound on the clients that write beside each other into folders of one name ("<folder>-2" and so on).
constexpr int FolderNumberMax = 99;

LogState &state()
{
    static LogState logState;
    return logState;
}

QString applicationDir()
{
    LogState &s = state();
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    return s.m_applicationDir.isEmpty() ? QCoreApplication::applicationDirPath() : s.m_applicationDir;
}

// A format longer than a line can hold is refused rather than cut: its arguments would no longer match.
bool acceptsFormat(const char16_t *format)
{
    if (!format)
        return false;
    std::size_t length = 0;
    while (format[length] != 0) {
        if (++length > LogFormatter::MaxLineUnits)
            return false;
    }
    return true;
}

// The folder exists (or was just made, one level) and is the user's alone: a folder of another user, one open to
// others, or a link at its name, would let others choose where the lines go. One made here that is not fit (in a
// folder of another user's, reached through a link) is taken away again. made tells whether it was made here.
bool ensureFolder(const QString &folder, bool *made)
{
    const QFileInfo info(folder);
    *made
        = !info.exists() && !info.isSymLink() && QFileInfo(info.absolutePath()).isDir() && PrivateFolder::make(folder);
    if (PrivateFolder::isOwnersAlone(folder) && QFileInfo(folder).isWritable())
        return true;
    if (*made)
        QDir().rmdir(folder);
    *made = false;
    return false;
}

// The logging library's own debugging lines stay off: they would fill the terminal. Its warnings and errors
// still reach the terminal.
void startLogging()
{
    static std::once_flag once;
    std::call_once(once, [] {
        log4cplus::initialize();
        log4cplus::helpers::LogLog::getLogLog()->setInternalDebugging(false);
    });
}

// Qt's messages go to the main log; warnings and errors also to the terminal, where a user sees them.
void routeQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    LogState &s = state();
    if (s.m_active) {
        CLogManager::Log_Main_Append(0, u"%s", message);
        return;
    }
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    if (s.m_earlyMessages.size() < EarlyMessagesMax)
        s.m_earlyMessages.append(message);
}

// Told once when a file of the run's log stops taking lines; the log itself marks the gap once it takes them again.
// A file that fails while the run's files are being set up is not told: the run takes another folder.
void reportStop(const QString &file, const QString &why)
{
    if (state().m_active)
        LogFileAppender::tellStop("Halvi", file, why);
}

// Points the three loggers at the files of the folder; an empty folder detaches them. A log names accounts and
// rooms, so each file is opened as the owner's alone, not through a link at its name, and written through that
// very descriptor. False, with the loggers detached, when a file cannot be opened so.
bool attachFiles(const QString &folder)
{
    for (const ChannelFiles &channel : Channels)
        log4cplus::Logger::getInstance(channel.m_logger).removeAllAppenders();
    if (folder.isEmpty())
        return false;
    int fds[std::size(Channels)];
    for (std::size_t i = 0; i < std::size(Channels); ++i) {
        fds[i] = PrivateFolder::openFile(folder + QLatin1String(Channels[i].m_file));
        if (fds[i] < 0) {
            while (i > 0)
                ::close(fds[--i]);
            return false;
        }
    }
    for (std::size_t i = 0; i < std::size(Channels); ++i) {
        const ChannelFiles &channel = Channels[i];
        log4cplus::SharedAppenderPtr appender(
            new LogFileAppender(fds[i], folder + QLatin1String(channel.m_file), MaxFileSize, BackupFiles, &reportStop));
        appender->setName(channel.m_logger);
        appender->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout(LinePattern)));
        log4cplus::Logger::getInstance(channel.m_logger).addAppender(appender);
    }
    return true;
}

// Takes away what the folder's files left of a start that took no line: its empty files, and the folder when it was
// made for this run.
void removeUnused(const QString &folder, bool made)
{
    for (const ChannelFiles &channel : Channels) {
        const QString path = folder + QLatin1String(channel.m_file);
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && info.size() == 0)
            QFile::remove(path);
    }
    if (made)
        QDir().rmdir(folder);
}

void writeLine(int channelIndex, const std::u16string &line)
{
    const ChannelFiles &channel = Channels[channelIndex];
    const log4cplus::Logger logger = log4cplus::Logger::getInstance(channel.m_logger);
    if (!logger.isEnabledFor(log4cplus::DEBUG_LOG_LEVEL))
        return;
    // Every line of a log begins with its time stamp, and the message reads back as it was: one rule for every log.
    const QString message = LogText::oneLine(QString::fromUtf16(line.data(), int(line.size())));
    // The files are UTF-8, the encoding of every other text file of the client on this system.
    const std::string text = message.toStdString();
    logger.forcedLog(log4cplus::DEBUG_LOG_LEVEL, text, "LogManager/LogManager", __LINE__, channel.m_function);
}

// Attaches the files of the folder and writes the first line of the run into the main log. Empty when it did, else
// why not, with the loggers detached and nothing left behind: on a full disk the files open and every line is lost.
// made tells whether the folder was made for this run.
QString startFiles(const QString &folder, bool made)
{
    if (!attachFiles(folder)) {
        removeUnused(folder, made);
        return QStringLiteral("its files are links or not the user's own");
    }
    writeLine(0, StartLine);
    const log4cplus::SharedAppenderPtr main = log4cplus::Logger::getInstance(Channels[0].m_logger)
                                                  .getAppender(LOG4CPLUS_C_STR_TO_TSTRING(Channels[0].m_logger));
    const QString why = static_cast<LogFileAppender &>(*main).failure();
    if (why.isEmpty())
        return QString();
    attachFiles(QString());
    removeUnused(folder, made);
    return QStringLiteral("no line can be written into it (%1)").arg(why);
}

void releaseFolder()
{
    LogState &s = state();
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    if (s.m_folderLock >= 0)
        ::close(s.m_folderLock);
    s.m_folderLock = -1;
}

// Sets up the run's files in the folder, made when missing (one level). A folder that another running client holds
// (one started in the same second, or given the same folder) is left to it: the run takes the first of
// "<folder>-2", "<folder>-3" and so on that is fit and that no running client holds, so that no two runs ever write
// or roll over the same files. Empty when the files are set up, with *used the folder, held for the run; else why
// the folder is not used.
QString useFolder(const QString &folder, QString *used)
{
    for (int number = 1; number <= FolderNumberMax; ++number) {
        const QString candidate = number == 1 ? folder : folder + QStringLiteral("-%1").arg(number);
        bool made = false;
        if (!ensureFolder(candidate, &made)) {
            if (number > 1)
                continue;
            return QFileInfo(QFileInfo(folder).absolutePath()).isWritable()
                ? QStringLiteral("others can write into it or replace it")
                : QStringLiteral("it cannot be made");
        }
        const int held = LogFolderLock::take(candidate);
        if (held < 0)
            continue;
        // What a failed start leaves is taken away while the folder is still held.
        const QString why = startFiles(candidate, made);
        if (!why.isEmpty()) {
            ::close(held);
            return why;
        }
        LogState &s = state();
        const std::lock_guard<std::mutex> lock(s.m_mutex);
        s.m_folderLock = held;
        *used = candidate;
        return QString();
    }
    return QStringLiteral("other running clients hold it and the folders numbered beside it");
}

} // namespace

bool CLogManager::Init(const QString &logDir, const QString &lastLogPath)
{
    LogState &s = state();
    const QString appDir = applicationDir();
    const QDateTime now = AppClock::now();

    ClientIni().SetFile(appDir + QStringLiteral("/Tarvo.ini"));
    VersionIni().SetFile(appDir + QStringLiteral("/version.ini"));
    tzset();

    // Old folders are looked for where this program writes them, whatever "/logdir=" says; the per-user
    // folder is among them because a run whose application directory is read-only writes there.
    const QString logRoot = appDir + QStringLiteral("/Log");
    const QString userLogRoot = DesktopShell::userDataFolder() + QStringLiteral("Log");
    s.m_active = false;
    startLogging();
    attachFiles(QString());
    releaseFolder();
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString folder;
    // Why the folder asked for (given, or of the application directory) was not used, when the run logs in the
    // per-user folder.
    QString notUsed;
    if (!logDir.isEmpty()) {
        const QString why = useFolder(logDir, &folder);
        if (!why.isEmpty())
            notUsed = QStringLiteral("log folder %1 is not used: %2").arg(logDir, why);
    } else {
        const bool rootMade = !QFileInfo(logRoot).isDir() && PrivateFolder::make(logRoot);
        const bool haveRoot = rootMade || QFileInfo(logRoot).isDir();
        const QString wanted = haveRoot ? logRoot + QLatin1Char('/') + stamp : appDir + QStringLiteral("/LOG_") + stamp;
        const QString why = useFolder(wanted, &folder);
        if (!why.isEmpty()) {
            notUsed = QFileInfo(QFileInfo(wanted).absolutePath()).isWritable()
                ? QStringLiteral("log folder %1 is not used: %2").arg(wanted, why)
                : QStringLiteral("application folder %1 cannot be written").arg(appDir);
            if (rootMade)
                QDir().rmdir(logRoot);
        }
    }
    if (!notUsed.isEmpty() && PrivateFolder::make(userLogRoot))
        useFolder(userLogRoot + QLatin1Char('/') + stamp, &folder);

    // Started once this run holds its folder, so that the clean-up passes over it even when it bears an old name.
    {
        const std::lock_guard<std::mutex> lock(s.m_mutex);
        if (!s.m_cleaner || s.m_cleaner->isFinished()) {
            s.m_cleaner.reset();
            s.m_cleaner = std::make_unique<LogFolderCleaner>(QStringList { logRoot, userLogRoot }, lastLogPath, now);
            s.m_cleaner->start();
        }
    }

    {
        const std::lock_guard<std::mutex> lock(s.m_mutex);
        s.m_logPath = folder;
    }
    if (folder.isEmpty()) {
        attachFiles(QString());
        return false;
    }

    ClientIni().WriteInt(QStringLiteral("LOG"), QStringLiteral("ExitResultEx"), 0);
    s.m_active = true;
    if (!notUsed.isEmpty())
        Log_Main_Append(0, u"%s; log folder is %s.", notUsed, folder);
    QStringList early;
    {
        const std::lock_guard<std::mutex> lock(s.m_mutex);
        early.swap(s.m_earlyMessages);
    }
    for (const QString &message : early)
        Log_Main_Append(0, u"%s", message);
    return true;
}

bool CLogManager::Log_Main_Append(unsigned, const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool accepted = appendV(Channel::Main, format, args);
    va_end(args);
    return accepted;
}

bool CLogManager::Log_App_Append(unsigned, const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool accepted = appendV(Channel::App, format, args);
    va_end(args);
    return accepted;
}

bool CLogManager::Log_Prop_Append(unsigned, const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool accepted = appendV(Channel::Prop, format, args);
    va_end(args);
    return accepted;
}

bool CLogManager::appendV(Channel channel, const char16_t *format, va_list args)
{
    if (!acceptsFormat(format))
        return false;
    if (state().m_active)
        writeLine(int(channel), LogFormatter::formatV(format, args));
    return true;
}

bool CLogManager::appendArgs(Channel channel, const char16_t *format, const LogArgument *args, std::size_t count)
{
    if (!acceptsFormat(format))
        return false;
    if (state().m_active)
        writeLine(int(channel), LogFormatter::formatArgs(format, args, count));
    return true;
}

void CLogManager::RouteQtMessages()
{
    qInstallMessageHandler(&routeQtMessage);
}

QString CLogManager::GetLogPath(bool withTrailingSeparator)
{
    LogState &s = state();
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    if (withTrailingSeparator && !s.m_logPath.isEmpty())
        return s.m_logPath + QLatin1Char('/');
    return s.m_logPath;
}

bool CLogManager::SetExitResult(int result)
{
    return ClientIni().WriteInt(QStringLiteral("LOG"), QStringLiteral("ExitResultEx"), result);
}

bool CLogManager::SetLoginInfo(const QString &playerName, qint64 playerId, qint64 loginTime)
{
    IniFile &ini = ClientIni();
    const QString section = QStringLiteral("LOG");
    bool written = ini.WriteString(section, QStringLiteral("PlayerName"), playerName);
    written = ini.WriteInt64(section, QStringLiteral("PlayerID"), playerId) && written;
    written = ini.WriteInt64(section, QStringLiteral("TimeLogin"), loginTime) && written;
    return written;
}

QString CLogManager::GetPlatformVersion(const QString &commandLineVersion)
{
    if (!commandLineVersion.isEmpty())
        return commandLineVersion;
    return VersionIni().GetWString(QStringLiteral("Config"), QStringLiteral("Version"), QString());
}

IniFile &CLogManager::ClientIni()
{
    static IniFile ini;
    return ini;
}

IniFile &CLogManager::VersionIni()
{
    static IniFile ini;
    return ini;
}

void CLogManager::SetApplicationDir(const QString &folder)
{
    LogState &s = state();
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    s.m_applicationDir = folder;
}

void CLogManager::WaitForCleanUp()
{
    LogState &s = state();
    const std::lock_guard<std::mutex> lock(s.m_mutex);
    if (s.m_cleaner)
        s.m_cleaner->wait();
}
