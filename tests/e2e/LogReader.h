#pragma once

#include "HalviSandbox.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace halvi::test {

// What the clients of a sandbox wrote: their main logs (one folder a name), the live-video host's log beside a
// main log, and the simulated engine's call log (HALVI_SIM_CALL_LOG). Reads the sandbox it is given, which must
// outlive it.
class LogReader
{
public:
    explicit LogReader(const HalviSandbox &sandbox)
        : m_sandbox(sandbox)
    { }

    // The call-log file the clients of the sandbox write, and its complete lines.
    static QString callLogPath(const HalviSandbox &sandbox);
    QString callLogPath() const { return callLogPath(m_sandbox); }
    QStringList callLogLines() const;
    static QStringList callLogLines(const QString &path);
    static int indexOfPrefix(const QStringList &lines, const QString &prefix, int from = 0);
    // Empty when a line starting with each prefix follows the one found for the prefix before it; otherwise
    // says which prefix is missing from that place on.
    static QString inOrder(const QStringList &lines, const QStringList &prefixes);
    // How many times the clients asked the engine into the zone, by the call log.
    int zoneEntries(uint32_t zone) const;

    // The live-video host program's log, written beside the named main log; the Flash window its newest host
    // named there (0 while none did), and how many hosts named one.
    QString hostLog(const QString &log) const;
    qulonglong newestFlashWindow(const QString &log) const;
    int flashWindowsNamed(const QString &log) const;

    // The messages of the named main log, and whether one equals or starts with the text.
    QStringList logMessages(const QString &log) const;
    bool logHas(const QString &log, const QString &message) const;
    bool logHasPrefix(const QString &log, const QString &prefix) const;
    // The lines of the app log beside the named main log, where the engine's own lines go.
    QStringList appLogLines(const QString &log) const;

    // The messages of every main log of the sandbox that tell of a message box or tip shown without text.
    QStringList emptyTips() const;
    // Whether no client of the sandbox showed a box or tip without text; a warning names those that did.
    [[nodiscard]] bool noEmptyTips() const;

private:
    const HalviSandbox &m_sandbox;
};

} // namespace halvi::test
