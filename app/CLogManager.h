#pragma once

#include "LogArgument.h"

#include <QString>

#include <array>
#include <cstdarg>
#include <cstddef>
#include <type_traits>

class IniFile;

// The client's diagnostic log: three rolling files of one run ("main.log", "app.log", "prop.log") in the
// folder "Log/<yyyyMMddHHmmss>" of the application directory, a folder no other running client writes into, one line
// per call, and the two INI files that keep the clean-exit mark, the last login and the installed version between runs.
//
// The append functions take a printf-style wide format read as the Windows wide printf reads it (see
// LogFormatter). Each exists twice: with C varargs, the form handed to the engine as its log callback, and as
// a type-safe template. Client code gets the template whenever it passes an argument after the format, or a
// plain int as level; only a call with an unsigned level and nothing after the format takes the C form.
// A null format, or one longer than 2047 UTF-16 units, is refused (false, nothing written); a line is cut at
// 2047 units. The level is not used. Lines written before Init, or after an Init that found no folder, go
// nowhere, and the call still answers true. Each file is written through the descriptor opened and checked when
// it was set up or rolled over (LogFileAppender): a file that stops taking lines during the run is named once on
// the terminal with the reason, and marks the gap once it takes lines again. The append functions and GetLogPath
// may be called from any thread; the rest belongs to the GUI thread.
class CLogManager
{
public:
    // Chooses and creates this run's log folder, binds the INI files, writes the start mark and sets up the
    // files; starts the clean-up of old log folders. logDir, when not empty, is the folder to use (created when
    // missing, one level). Without it the folder is below "Log" of the application directory, or "LOG_<time>" there
    // when "Log" cannot be made. When that folder cannot be used the run logs below "Tarvo/Log" of the per-user data
    // folder, the reason in the main log. A folder is used only when it is a real folder of the user's own that others
    // can neither write into nor replace, its files are no links, and the first line reaches its main log (a full
    // disk takes none); the files and the folder made for a folder not used are taken away again. A folder that
    // another client running now holds (one started in the same second, or given the same folder) is left to it:
    // the run takes "<folder>-2" (then "-3" and so on) beside it, and holds its own folder while it runs. lastLogPath
    // names the previous run's folder, which the clean-up keeps. Answers whether log files were set up. Called once
    // per run; a later call re-points the files.
    static bool Init(const QString &logDir, const QString &lastLogPath = QString());

    static bool Log_Main_Append(unsigned level, const char16_t *format, ...);
    static bool Log_App_Append(unsigned level, const char16_t *format, ...);
    static bool Log_Prop_Append(unsigned level, const char16_t *format, ...);

    template <typename Level, typename... Args,
        typename = std::enable_if_t<std::is_integral_v<Level> || std::is_enum_v<Level>>>
    static bool Log_Main_Append(Level, const char16_t *format, const Args &...args)
    {
        const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
        return appendArgs(Channel::Main, format, list.data(), list.size());
    }
    template <typename Level, typename... Args,
        typename = std::enable_if_t<std::is_integral_v<Level> || std::is_enum_v<Level>>>
    static bool Log_App_Append(Level, const char16_t *format, const Args &...args)
    {
        const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
        return appendArgs(Channel::App, format, list.data(), list.size());
    }
    template <typename Level, typename... Args,
        typename = std::enable_if_t<std::is_integral_v<Level> || std::is_enum_v<Level>>>
    static bool Log_Prop_Append(Level, const char16_t *format, const Args &...args)
    {
        const std::array<LogArgument, sizeof...(Args)> list { { LogArgument::from(args)... } };
        return appendArgs(Channel::Prop, format, list.data(), list.size());
    }

    // Sends Qt's messages of the program (qDebug and the like) to the main log instead of the terminal; warnings
    // and errors go to both. Messages before Init are kept (the first 200) and written once the files exist.
    static void RouteQtMessages();

    // This run's log folder, with a trailing "/" when asked; empty when there is none.
    static QString GetLogPath(bool withTrailingSeparator);

    // "ExitResultEx" in section "LOG" of "Tarvo.ini": 0 while a run goes on, 1 after a regular shut-down.
    static bool SetExitResult(int result);
    // "PlayerName", "PlayerID" and "TimeLogin" in section "LOG" of "Tarvo.ini"; true when all three were
    // written.
    static bool SetLoginInfo(const QString &playerName, qint64 playerId, qint64 loginTime);
    // The version given on the command line ("/platver=") when not empty, else "Version" of section "Config"
    // of "version.ini" (empty when missing).
    static QString GetPlatformVersion(const QString &commandLineVersion);

    // The two INI files, bound by Init: "Tarvo.ini" and "version.ini" in the application directory.
    static IniFile &ClientIni();
    static IniFile &VersionIni();

    // The application directory used for the logs and the INI files; empty restores
    // QCoreApplication::applicationDirPath(). Tests point it at a folder of their own.
    static void SetApplicationDir(const QString &folder);
    // Waits until the clean-up of old log folders has ended.
    static void WaitForCleanUp();

private:
    enum class Channel { Main, App, Prop };

    static bool appendV(Channel channel, const char16_t *format, va_list args);
    static bool appendArgs(Channel channel, const char16_t *format, const LogArgument *args, std::size_t count);
};
