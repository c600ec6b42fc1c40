#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace halvi::test {

// The X test tool (e2e_xtool) on the suite's display: windows and boxes found by process, the pointer and the
// keys. A target is "<pid>" or "<pid>@<width>x<height>".
class XTool
{
public:
    // Runs the tool with the arguments; answers its exit code (-1: it did not end). What the tool prints is not
    // passed on.
    [[nodiscard]] static int xtool(const QStringList &arguments);
    // Runs a command of the tool that acts on a window (click, key, type, move, focus ...); false, with a
    // warning that names the command, when it did not succeed.
    [[nodiscard]] static bool act(const QStringList &arguments);
    // Runs a pointer command of the tool ("move", "click", "rclick" ...) at a point of the target's window; the
    // tool's exit code.
    [[nodiscard]] static int pointerAt(const char *command, const QString &target, const QPoint &point);
    // Clicks the left button at a point of the target's window.
    [[nodiscard]] static bool click(const QString &target, const QPoint &point);
    // Presses and releases the key (an X key name) in the target's window.
    [[nodiscard]] static bool press(const QString &target, const QString &key);
    // A click of the left button at a point of the target's window as a hand gives it: the pointer moves there and
    // the button goes down and up through XTest, so the window manager sees it and gives the focus as it does.
    [[nodiscard]] static bool handClick(const QString &target, const QPoint &point);
    // Types the text through XTest, one key stroke after the other, into whichever window has the keyboard focus,
    // as a keyboard does. Lower-case letters, digits, blanks and dots; or X key names, each in braces ("{Return}").
    [[nodiscard]] static bool typeKeys(const QString &text);
    static QString pidOf(const QProcess &process);
    // The target's window on the screen ("where" of the tool); empty when it has none.
    [[nodiscard]] static QRect windowRect(const QString &target);
    // The process's open popup menu on the screen ("popup" of the tool); empty while none is open.
    [[nodiscard]] static QRect popupRect(const QString &pid);
    // The menu the right button opens at the point of the target's window, where the pointer is moved first;
    // empty when none opened within timeoutMs. A click the busy client lost is given again after a while.
    [[nodiscard]] static QRect openMenu(const QString &target, const QPoint &at, int timeoutMs);
    // "parent x y width height" of the X window of that id; empty when there is no such window.
    [[nodiscard]] static QList<qulonglong> windowInfo(qulonglong id);
    // The place on the screen of the X window of that id while it is viewable (mapped, and every window around
    // it too); empty when it is not, or there is none.
    [[nodiscard]] static QRect viewablePlace(qulonglong id);
    // The places on the screen of every viewable window of the process ("windows" of the tool); empty when it
    // has none, or the tool failed (with a warning).
    [[nodiscard]] static QList<QRect> viewableWindows(const QString &pid);
    // The places on the screen of the process's windows that the window manager lists (its task bar's), shown or
    // not; empty when it lists none, or the tool failed (with a warning).
    [[nodiscard]] static QList<QRect> managedWindows(const QString &pid);
    // The place on the screen of the window the window manager keeps active, when it is the process's; empty
    // otherwise.
    [[nodiscard]] static QRect activeWindow(const QString &pid);
    // The state the window manager keeps of the target's top-level window ("wmstate" of the tool): "normal",
    // "iconic" (minimised) or "withdrawn" (hidden, or no such window); empty when the tool failed.
    [[nodiscard]] static QString wmState(const QString &target);
    // The process's modal window (an open message or file box) on the screen; empty while none is open.
    [[nodiscard]] static QRect boxRect(const QString &pid);
    // Presses and releases a key (an X key name) in the process's modal window (an open message or file box); a
    // key that closes the window finds none for its release. False when the press failed.
    [[nodiscard]] static bool boxKey(const QString &pid, const char *key);
    // Whether the process has a modal window open.
    [[nodiscard]] static bool boxShown(const QString &pid);

private:
    // Runs the tool's command that prints a window's "x y width height"; empty when there is no such window, and
    // then with a warning when the tool itself failed.
    static QRect toolPlace(const QStringList &arguments);
    // The places of the windows a listing command of the tool ("windows", "managed") prints for the process.
    static QList<QRect> windowList(const QString &command, const QString &pid);
};

} // namespace halvi::test
