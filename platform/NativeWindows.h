#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

class QWindow;

// Native windows by id, across processes: putting one of our windows into a window of another program (the
// client's video pane) and out again, showing, hiding and focusing a window by its id, telling whether an id still
// names a window, and the window style word kept with a window.
//
// On X11 the ids are X window ids and the calls reach the X server. Under any other platform (the offscreen one
// of the tests) nothing native exists: every call is recorded, a window exists when its id is not 0 and has not
// been marked gone, and a window's parent is the one last recorded.
class NativeWindows
{
public:
    // One recorded call: what ("parent", "show", "hide", "focus", "keys", "startnormal", "released", "geometry"), the
    // window, for "parent" the new parent, for "keys" 1 when the window takes its keys and 0 when it leaves them, and
    // for "geometry" the place and size asked for.
    struct Call
    {
        QString what;
        quint64 window = 0;
        quint64 other = 0;
        QRect rect;
    };

    // Whether calls are recorded rather than made.
    static bool isRecording();

    // Makes the window a child of the foreign window parentId, or a top-level window again for 0. False when the
    // parent does not exist.
    static bool setParent(QWindow *window, quint64 parentId);
    static bool show(quint64 windowId);
    static bool hide(quint64 windowId);
    static bool focus(quint64 windowId);
    // Whether one of our windows takes the keys typed into it. One that does not selects no key events, and the X
    // server hands its keys to the nearest window around it that takes them (the window of another program it was
    // put into), in their order among all other keys. Qt selects the keys again whenever it sets the window's
    // flags. False when the window does not exist.
    static bool setTakesKeys(QWindow *window, bool takes);
    // Makes the state a window manager gives the window when it is next mapped (its WM_HINTS initial state) the
    // normal one. A window minimised once keeps an iconic start state after it was restored, and a window manager
    // maps it minimised again when it is next shown after a hide. False when the window does not exist.
    static bool startNormal(quint64 windowId);
    // Waits, at most timeoutMs, until no window manager holds the window: a child of the root window again, with no
    // window-manager state but the withdrawn one. A manager that framed a window lets go of it only once it saw it
    // hidden, and a window put elsewhere before that may be taken back to the root by the manager afterwards. True
    // at once without a window manager and when recorded; false when the window does not exist or the wait ran out.
    static bool waitReleased(quint64 windowId, int timeoutMs);
    // Whether a window manager runs on the display: the one client the X server lets redirect what the root
    // window's children ask for. True when recorded, where the platform activates every window it shows, and
    // when the X server cannot be asked.
    static bool managerRuns();
    // Whether the keys typed now go to no window the user chose: the X server's keyboard focus is on no window, or
    // on the root window, where it falls back when the window that had it is hidden. The focus that follows the
    // pointer, where the server starts, is left to the user. False when recorded and when the server cannot be
    // asked. Asked through Qt's own connection, so that what Qt asked of the server before is done by then.
    static bool keyboardLost();
    // Whether the id names an existing window; never for 0.
    static bool exists(quint64 windowId);
    // The window's parent; the root window (X11) or 0 (recorded) for a top-level window, 0 when unknown.
    static quint64 parentOf(quint64 windowId);
    // The window's place in its parent and its size; empty when unknown or recorded.
    static QRect geometry(quint64 windowId);
    // The window's place on the screen as the display server has it now, and its size; empty when unknown or
    // recorded. Under a window manager that frames windows, this is where the window really is, whatever its
    // toolkit was last told.
    static QRect screenPlace(quint64 windowId);
    // Moves and sizes a window in its parent. False when the window does not exist or the size is empty.
    static bool setGeometry(quint64 windowId, const QRect &rect);

    // The style word of a window as last set in this process; 0 before.
    static quint32 style(quint64 windowId);
    static void setStyle(quint64 windowId, quint32 style);

    // The recording fake's record and its switches.
    static QList<Call> recordedCalls();
    static void clearRecordedCalls();
    static void setWindowGone(quint64 windowId, bool gone);
};
