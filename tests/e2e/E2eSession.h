#pragma once

#include "HalviSandbox.h"

#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Waits until the condition holds, at most timeoutMs from now, and fails the test otherwise. Unlike QTRY_*, the
// time a check takes counts against the deadline (a check may run the test tool), and a failed wait is not tried
// again for twice as long.
#define E2E_WAIT(condition, timeoutMs)                                                                                 \
    QVERIFY2(::halvi::test::E2eSession::waitUntil([&] { return bool(condition); }, timeoutMs),                         \
        "not within " #timeoutMs " ms: " #condition)
// The same for a comparison, which is reported as QCOMPARE reports it.
#define E2E_WAIT_COMPARE(actual, expected, timeoutMs)                                                                  \
    do {                                                                                                               \
        (void)::halvi::test::E2eSession::waitUntil([&] { return (actual) == (expected); }, timeoutMs);                 \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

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

    // How long a wait pauses between two checks.
    static constexpr int kPollMs = 100;

    // Whether the condition held within timeoutMs from now, checked every kPollMs while events are processed.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

    // Runs the test tool on the suite's display with the arguments; answers its exit code (-1: it did not end).
    // What the tool prints is not passed on.
    [[nodiscard]] static int xtool(const QStringList &arguments);
    // Runs a command of the tool that acts on a window (click, key, type, move, focus ...); false, with a
    // warning that names the command, when it did not succeed.
    [[nodiscard]] static bool act(const QStringList &arguments);
    // Runs a pointer command of the tool ("move", "click", "rclick" ...) at a point of the target's window; the
    // tool's exit code.
    [[nodiscard]] static int pointerAt(const char *command, const QString &target, const QPoint &point);
    // Clicks the left button at a point of the target's window ("<pid>" or "<pid>@<width>x<height>").
    [[nodiscard]] static bool click(const QString &target, const QPoint &point);
    // Presses and releases the key (an X key name) in the target's window.
    [[nodiscard]] static bool press(const QString &target, const QString &key);
    static QString pidOf(const QProcess &process);
    // The target's window on the screen ("where" of the test tool); empty when it has none.
    [[nodiscard]] static QRect windowRect(const QString &target);
    // The process's open popup menu on the screen ("popup" of the test tool); empty while none is open.
    [[nodiscard]] static QRect popupRect(const QString &pid);
    // The menu the right button opens at the point of the process's main window, where the pointer is moved
    // first; empty when none opened within timeoutMs. A click the busy client lost is given again after a while.
    [[nodiscard]] static QRect openMenu(const QString &pid, const QPoint &at, int timeoutMs);
    // "parent x y width height" of the X window of that id; empty when there is no such window.
    [[nodiscard]] static QList<qulonglong> windowInfo(qulonglong id);
    // The place on the screen of the X window of that id while it is viewable (mapped, and every window around
    // it too); empty when it is not, or there is none.
    [[nodiscard]] static QRect viewablePlace(qulonglong id);
    // The places on the screen of every viewable window of the process ("windows" of the test tool); empty when
    // it has none, or the tool failed (with a warning).
    [[nodiscard]] static QList<QRect> viewableWindows(const QString &pid);
    // The process's modal window (an open message or file box) on the screen; empty while none is open.
    [[nodiscard]] static QRect boxRect(const QString &pid);
    // Presses and releases a key (an X key name) in the process's modal window (an open message or file box); a
    // key that closes the window finds none for its release. False when the press failed.
    [[nodiscard]] static bool boxKey(const QString &pid, const char *key);
    // Whether the process has a modal window open.
    [[nodiscard]] static bool boxShown(const QString &pid);
    // Clicks the leave button of the room's head tool bar in the process's main window; the tool's exit code.
    [[nodiscard]] static int clickLeaveRoom(const QString &pid);

    // The call-log file the clients of this session write (HALVI_SIM_CALL_LOG), and its complete lines.
    QString callLogPath() const;
    QStringList callLogLines() const;
    static QStringList callLogLines(const QString &path);
    static int indexOfPrefix(const QStringList &lines, const QString &prefix, int from = 0);
    // Empty when a line starting with each prefix follows the one found for the prefix before it; otherwise
    // says which prefix is missing from that place on.
    static QString inOrder(const QStringList &lines, const QStringList &prefixes);

    // The live-video host program's log, written beside the named main log; the Flash window its newest host
    // named there (0 while none did), and how many hosts named one.
    QString hostLog(const QString &log) const;
    qulonglong newestFlashWindow(const QString &log) const;
    int flashWindowsNamed(const QString &log) const;
    // The live-video host programs (HalviLive) among the process's children: pid and command line (arguments
    // joined by blanks). None for a pid of 0 or below.
    static QMap<qint64, QString> hostsOf(qint64 pid);

    // The messages of the named main log, and whether one equals or starts with the text.
    QStringList logMessages(const QString &log) const;
    bool logHas(const QString &log, const QString &message) const;
    bool logHasPrefix(const QString &log, const QString &prefix) const;

    // The part of the target's window at the rectangle (window coordinates) as the screen shows it now; a null
    // picture when the screen or the window was not found.
    QImage windowPart(const QString &target, const QRect &rect) const;
    // Whether the picture was taken and has one colour only (nothing drawn on a plain background), and whether
    // it was taken with something drawn on it.
    static bool plain(const QImage &picture);
    static bool drawn(const QImage &picture);

    // The messages of every main log of the sandbox that tell of a message box or tip shown without text.
    QStringList emptyTips() const;
    // Whether no client of the sandbox showed a box or tip without text; a warning names those that did.
    [[nodiscard]] bool noEmptyTips() const;

    // Saves the screen as build/screenshots/<file>; false when it could not, or when a client showed a box or
    // tip without text.
    [[nodiscard]] bool saveScreen(const QString &file);
    // The same once the target's window stands still: two pictures of it in a row agree, the given rectangles
    // of the window (a video pane, a ticker) left out. False when it never did within 15 s.
    [[nodiscard]] bool saveStillScreen(
        const QString &target, const QString &file, const QList<QRect> &excluded = QList<QRect>());
    // Waits until the target's window stands still as above, the screen then saved into the file; whether it did.
    [[nodiscard]] static bool waitForStillWindow(
        const QString &target, const QString &file, const QList<QRect> &excluded = QList<QRect>());
    // The same, the screen kept in the sandbox only.
    [[nodiscard]] bool stillWindow(const QString &target, const QList<QRect> &excluded = QList<QRect>()) const;

    // The sandbox's data folder becomes a folder of its own: the shipped files linked, the world the shipped
    // one with the given top-level keys set. For the clients started from now on; false when it failed.
    bool useWorld(const QJsonObject &changes);
    // The same with the shipped world as the change leaves it, for changes below the top level.
    bool changeWorld(const std::function<void(QJsonObject &world)> &change);

    // A Flash player new enough for the live-video host program, registered for the clients started from now
    // on, and, when asked, the host program and its movie in the sandbox's application directory; false when
    // it failed.
    bool useHostVideo(bool withHostProgram);

    // The per-user settings the simulated engine keeps (talk key, music player, ...), as the clients started
    // from now on find them; false when they could not be written.
    bool storeEngineOptions(const QJsonObject &options) const;
    // The file the simulated engine keeps them in, in the sandbox.
    QString engineOptionsPath() const;

    // The launcher's sign-on file for the demo user, as the "/configpath=" argument that names it.
    QString signOnArgument() const;
    // Starts a client signed on as the demo user with the action link into the zone and group, logging into
    // the named main log; waits until the group's user list has been read and the window is on the screen.
    // Null when it did not get there.
    std::unique_ptr<QProcess> enterRoom(
        uint32_t zone, uint64_t group, const QString &log, const QStringList &more = {});
    // Starts a client with the arguments and "/logdir=" of the named main log; waits until that log holds the
    // message and a window of the client is on the screen. Null when it did not get there.
    std::unique_ptr<QProcess> startUntilShown(const QStringList &arguments, const QString &log, const QString &message);
    // Starts a client signed on as the demo user without a link, logging into the named main log; waits until the
    // hall has read its room list and the window is on the screen. Null when it did not get there.
    std::unique_ptr<QProcess> enterHall(const QString &log, const QStringList &more = {});
    // How many times the clients asked the engine into the zone, by the call log.
    int zoneEntries(uint32_t zone) const;
    // Leaves the room the client is in by the head bar's button and enters Demo's room (1005), the second of the
    // user's own rooms, again from the hall with its Enter button, as a user goes out and back in; once the hall
    // stood still between. False when a step failed; the room's entry is for the caller to await.
    [[nodiscard]] bool leaveAndEnterDemosRoom(const QString &pid, const QString &log) const;
    // The account dialog (564 x 383) of a client in the hall, opened afresh as a user opens it: the head bar's main
    // menu, then its personal information. Its target (pid@564x383) once the window is there, its page perhaps
    // still loading; empty when a step failed.
    [[nodiscard]] static QString openAccountDialog(const QString &pid);
    // The own-picture dialog of a client in the hall, opened as a user opens it: the account dialog, then its
    // "Change picture...". The dialog's target (pid@562x383) once
    // it is drawn and stands still; empty when a step failed.
    [[nodiscard]] QString openOwnPictureDialog(const QString &pid) const;
    // In the open own-picture dialog: its choose button, then the file's name (letters, digits and dots) typed
    // into the file dialog and accepted; false when a step failed.
    [[nodiscard]] static bool chooseOwnPicture(const QString &pid, const QString &fileName);
    // Starts a client signed on as the demo user with the action link into the zone and group, logging into
    // the named main log, without waiting for anything; null when it did not start.
    std::unique_ptr<QProcess> startWithLink(
        uint32_t zone, uint64_t group, const QString &log, const QStringList &more = {});

private:
    // Runs the test tool's command that prints a window's "x y width height"; empty when there is no such
    // window, and then with a warning when the tool itself failed.
    static QRect toolPlace(const QStringList &arguments);

    std::unique_ptr<HalviSandbox> m_sandbox;
};

} // namespace halvi::test
