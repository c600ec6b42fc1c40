#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace halvi::test {

class HalviSandbox;

// What the end-to-end suites share beside the sandbox: the X tool run on the suite's display, the simulated
// engine's call-log file, and the sign-on file of the demo user. The tool's path is the suite's
// HALVI_E2E_XTOOL.
class E2eTools
{
public:
    // Runs the test tool with the arguments; its exit code, -1 when it did not end normally within 15 s.
    static int xtool(const QStringList &arguments);
    static QString pidOf(const QProcess &process);

    // The complete lines of the simulated engine's call-log file, one call each.
    static QStringList callLogLines(const QString &path);
    // The index of the first line from `from` on that starts with the prefix; -1 when none does.
    static int indexOfPrefix(const QStringList &lines, const QString &prefix, int from = 0);
    // Empty when a line starting with each prefix comes after the one found for the prefix before it (other
    // lines may lie between); otherwise says which prefix is missing from that place on.
    static QString inOrder(const QStringList &lines, const QStringList &prefixes);

    // Clicks the head tool bar's leave button of the main window of the process; the tool's exit code.
    static int clickLeaveRoom(const QString &pid);

    // Writes the launcher's sign-on file for the demo user into the sandbox; the "/configpath=" argument that
    // names it, empty when it could not be written.
    static QString signOnArgument(const HalviSandbox &sandbox);
    // Waits until the screen has stopped changing (two pictures in a row are the same), then saves its picture
    // as the file in the screenshot folder; false when either did not happen.
    static bool saveStillScreen(const HalviSandbox &sandbox, const QString &file);
};

} // namespace halvi::test
