#pragma once

#include "HalviSandbox.h"

#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace halvi::test {

// What every end-to-end suite of the room needs around a sandbox: the X test tool, the simulated engine's
// call log, the client's main log, screenshots, and a client started by the sign-on file with an action link.
class E2eSession
{
public:
    static constexpr int kStartTimeoutMs = 30000;

    explicit E2eSession(bool withLauncher = true);

    bool isValid() const { return m_sandbox && m_sandbox->isValid(); }
    HalviSandbox &sandbox() { return *m_sandbox; }
    // Starts again with a fresh sandbox (the client started before is killed).
    void reset(bool withLauncher = true);

    // Runs the test tool on the suite's display with the arguments; answers its exit code (-1: it did not end).
    static int xtool(const QStringList &arguments);
    // Runs the test tool's "where" or "popup" for the process: the place on the screen it prints, or an empty
    // rectangle when it found no such window.
    static QRect xtoolPlace(const QString &command, const QString &pid);
    static QString pidOf(const QProcess &process);
    // Clicks the leave button of the room's head tool bar in the process's main window; the tool's exit code.
    static int clickLeaveRoom(const QString &pid);

    // The call-log file the clients of this session write (HALVI_SIM_CALL_LOG), and its complete lines.
    QString callLogPath() const;
    QStringList callLogLines() const;
    static QStringList callLogLines(const QString &path);
    static int indexOfPrefix(const QStringList &lines, const QString &prefix, int from = 0);
    // Empty when a line starting with each prefix follows the one found for the prefix before it; otherwise
    // says which prefix is missing from that place on.
    static QString inOrder(const QStringList &lines, const QStringList &prefixes);

    // The messages of the named main log, and whether one equals or starts with the text.
    QStringList logMessages(const QString &log) const;
    bool logHas(const QString &log, const QString &message) const;
    bool logHasPrefix(const QString &log, const QString &prefix) const;

    // Saves the screen as build/screenshots/<file>; the still form waits until two pictures in a row agree.
    void saveScreen(const QString &file);
    void saveStillScreen(const QString &file);
    // Takes screen pictures into the file until two in a row agree (at most 10 s); whether they did. The last
    // picture stays in the file either way (a live room may never stand still).
    bool takeStillScreen(const QString &file);

    // The sandbox's data folder becomes a folder of its own, the shipped files linked into it, with the shipped
    // world as the change leaves it (a pace, a delay); false when that could not be made. Before a start.
    bool changeWorld(const std::function<void(QJsonObject &world)> &change);

    // The launcher's sign-on file for the demo user, as the "/configpath=" argument that names it.
    QString signOnArgument() const;
    // Starts a client signed on as the demo user with the action link into the zone and group, logging into
    // the named main log; waits until the group's user list has been read and the window is on the screen.
    // Null when it did not get there.
    std::unique_ptr<QProcess> enterRoom(
        uint32_t zone, uint64_t group, const QString &log, const QStringList &more = {});

private:
    std::unique_ptr<HalviSandbox> m_sandbox;
};

} // namespace halvi::test
