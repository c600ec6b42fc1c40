// A test-only tool for the end-to-end suite, run on the same X display as the client under test:
//   e2e_xtool shot <file.png>  saves the whole screen;
//   e2e_xtool shown <pid>      succeeds when a window of that process is on the screen;
//   e2e_xtool close <pid>      asks every shown window of that process to close, as a window manager does
//                              ("<pid>@<width>x<height>": only its windows of that size);
//   e2e_xtool click <pid> <x> <y>  clicks the left button at a point of the process's main (largest) shown window;
//   e2e_xtool type <pid> <text>    types lower-case letters and digits into that window;
//   e2e_xtool key <pid> <keysym> down|up  presses or releases one key (an X key name: F2, Control_L ...) there;
//   e2e_xtool focus <pid>          gives the keyboard focus to the process's largest shown window (its main window);
//   e2e_xtool focused <pid>        succeeds when the keyboard focus is on the main window or inside it, as once the
//                                  window manager activated it (1: it is elsewhere);
//   e2e_xtool doubleclick <pid> <x> <y>  double-clicks the left button at a point of the main window;
//   e2e_xtool rclick <pid> <x> <y>  clicks the right button at a point of the main window (a context menu);
//   e2e_xtool where <pid>          prints "x y width height" of the main window;
//   e2e_xtool popup <pid>          prints "x y width height" of the process's open popup menu or drop-down list
//                                  (1: none open);
//   e2e_xtool unfocus <pid>        takes the keyboard focus away from the process's windows to the screen's root,
//                                  as when the user turns to another program.
//   e2e_xtool move <pid> <x> <y>   moves the pointer onto a point of the main window, with no button down.
//   e2e_xtool glide <pid> <x0> <y0> <x1> <y1> <ms>  moves the pointer in even steps from one point of the main
//                                  window to another over that time, as a hand does, with the server's own crossing
//                                  events only; 4 when the machine made the steps take over half as long again.
//   e2e_xtool drag <pid> <x> <y> <dx> <dy>  presses the left button at a point of the main window, moves it held
//                                  by the offset in steps and releases it there, as a hand drags the window's title;
//   e2e_xtool bypass <pid>         succeeds when the window is one no window manager frames (override-redirect);
//   e2e_xtool window <id>          prints "parent x y width height" of the window of that id (1: no such window);
//   e2e_xtool onscreen <id>        prints "x y width height" of the window of that id on the screen while it is
//                                  viewable (mapped with every ancestor); 1 when it is not, or there is none;
//   e2e_xtool windows <pid>        prints "id x y width height" of every viewable window of the process on the
//                                  screen (with _NET_WM_PID, also inside a window manager's frame), one a line.
//   e2e_xtool managed <pid>        prints "id x y width height" of every window of the process that the window
//                                  manager lists (_NET_CLIENT_LIST: what a task bar shows), shown or not, one a line;
//   e2e_xtool active <pid>         prints "x y width height" of the window the manager keeps active
//                                  (_NET_ACTIVE_WINDOW) when it is the process's; 1 when it is another's, or none;
//   e2e_xtool still <pid> <file> [<x> <y> <width> <height>]...  waits, at most 15 s, until two pictures of the
//                                  process's main window taken 100 ms apart agree, the given rectangles of the
//                                  window (a video, a ticker) left out, then saves the whole screen; 1 when the
//                                  window never stood still (the screen is saved anyway), 3 without the window.
//   e2e_xtool tray                 stands in for a desktop's system tray: owns the screen's tray selection until
//                                  it is killed and docks the icons that ask, 22 x 22 each from the screen's top
//                                  right corner, so a client finds a tray to minimise to and its icon can be
//                                  clicked; prints "ready" once it owns the selection.
//   e2e_xtool manager              succeeds when a window manager runs on the display: the root names a window of
//                                  the manager's (_NET_SUPPORTING_WM_CHECK) that names itself (1: none runs);
//   e2e_xtool activespy            prints "ready", then the window the window manager names active ("id width
//                                  height") each time that changes, until it is killed;
//   e2e_xtool wmstate <pid>@<width>x<height>  prints the state the window manager keeps of the process's top-level
//                                  window of that size, shown or not: "normal", "iconic" (minimised) or "withdrawn"
//                                  (hidden, or no such window);
//   e2e_xtool maximised <pid>      succeeds when the window manager keeps the main window maximised (both ways in
//                                  _NET_WM_STATE); 3 when it does not, 1 without the window;
//   e2e_xtool activate <pid>@<width>x<height>  asks the window manager to activate that window, shown or minimised,
//                                  as a task bar or the manager's window list does (a minimised one is restored);
//   e2e_xtool keys <keysym>...     presses the keys in order and releases them in reverse through XTest, as a
//                                  keyboard does: they go to whichever window has the focus, and a window
//                                  manager's own keys (Alt+F4: "Alt_L F4") reach the window manager;
//   e2e_xtool strokes <keysym>...  presses and releases each key in turn through XTest, as a typist does: each goes
//                                  to whichever window has the focus when it comes;
//   e2e_xtool hand <pid> <x> <y>   moves the pointer to a point of the main window and clicks the left button there
//                                  through XTest, as a hand does: the window manager sees the click too;
//   e2e_xtool resize <pid>@<width>x<height> <w> <h>  asks for that window's new size as the program itself would;
//                                  the window manager carries it out;
//   e2e_xtool -box <command> ...   runs a window command (click, key, where, ...) on the process's modal window
//                                  (an open message box) instead of its main window; 1 while none is open.
// Where a command acts on the main window, "<pid>@<width>x<height>" names instead the process's shown window
// of exactly that size (a dialog), so a dialog is clicked, typed into and found by its fixed size.
// Clicks and keys are sent as the X server's own events addressed to the window, at points translated to the
// screen, so a window manager's frame around a window changes nothing; a window is found inside its frame.
#include "support/MachinePace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The 32-bit items of a window's property of the type (at most so many); none when the window has no such property.
std::vector<unsigned long> propertyItems(Display *display, Window window, Atom property, Atom type, long most = 16)
{
    std::vector<unsigned long> items;
    if (property == None)
        return items;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32) {
            const auto *values = reinterpret_cast<const unsigned long *>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// The window's children, bottom first; none when the server does not know the window.
std::vector<Window> childrenOf(Display *display, Window window)
{
    std::vector<Window> found;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        found.assign(children, children + count);
    if (children)
        XFree(children);
    return found;
}

// The shown top-level windows whose _NET_WM_PID is the given process, bottom first. Under a window manager a
// client's window lies inside the manager's frame, a child of the root, so a frame is looked into.
std::vector<Window> shownWindows(Display *display, unsigned long pid)
{
    std::vector<Window> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return found;
    const auto viewable = [display](Window window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    };
    const auto ofProcess = [&](Window window) {
        const std::vector<unsigned long> pids = propertyItems(display, window, pidAtom, XA_CARDINAL);
        return pids.size() == 1 && pids.front() == pid;
    };
    for (Window top : childrenOf(display, DefaultRootWindow(display))) {
        if (!viewable(top))
            continue;
        if (ofProcess(top)) {
            found.push_back(top);
            continue;
        }
        if (!propertyItems(display, top, pidAtom, XA_CARDINAL).empty())
            continue;
        // A frame holds the client's window, directly or inside one window of its own.
        for (Window inner : childrenOf(display, top)) {
            if (!viewable(inner))
                continue;
            if (ofProcess(inner)) {
                found.push_back(inner);
                continue;
            }
            for (Window client : childrenOf(display, inner)) {
                if (viewable(client) && ofProcess(client))
                    found.push_back(client);
            }
        }
    }
    return found;
}

int closeWindows(unsigned long pid, int width, int height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    std::vector<Window> windows = shownWindows(display, pid);
    if (width > 0) {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                          [&](Window window) {
                              XWindowAttributes attributes;
                              return !XGetWindowAttributes(display, window, &attributes) || attributes.width != width
                                  || attributes.height != height;
                          }),
            windows.end());
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    for (Window window : windows) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return windows.empty() ? 1 : 0;
}

int isShown(unsigned long pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const bool shown = !shownWindows(display, pid).empty();
    XCloseDisplay(display);
    return shown ? 0 : 1;
}

// Owns the tray selection of the default screen and tells the screen's clients so, as a desktop's tray does;
// answers only when it could not. An icon that asks to be docked is embedded in a 22 x 22 window of the tray's at
// the screen's top right corner and mapped there, so it can be clicked.
int tray()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Atom selection
        = XInternAtom(display, QByteArray("_NET_SYSTEM_TRAY_S").append(QByteArray::number(screen)), False);
    const Window owner = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    if (XGetSelectionOwner(display, selection) != owner) {
        XCloseDisplay(display);
        return 1;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = XInternAtom(display, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = long(selection);
    event.xclient.data.l[2] = long(owner);
    XSendEvent(display, root, False, StructureNotifyMask, &event);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom xembed = XInternAtom(display, "_XEMBED", False);
    constexpr long kRequestDock = 0;
    constexpr long kEmbeddedNotify = 0;
    constexpr int kIconSide = 22;
    int docked = 0;
    for (;;) {
        XEvent next;
        XNextEvent(display, &next);
        if (next.type != ClientMessage || next.xclient.message_type != opcode || next.xclient.data.l[1] != kRequestDock)
            continue;
        const Window icon = Window(next.xclient.data.l[2]);
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        const int x = DisplayWidth(display, screen) - (++docked) * kIconSide;
        const Window place = XCreateWindow(display, root, x, 0, kIconSide, kIconSide, 0, CopyFromParent, InputOutput,
            CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, place);
        XReparentWindow(display, icon, place, 0, 0);
        XResizeWindow(display, icon, kIconSide, kIconSide);
        XMapWindow(display, icon);
        XEvent notify = {};
        notify.xclient.type = ClientMessage;
        notify.xclient.window = icon;
        notify.xclient.message_type = xembed;
        notify.xclient.format = 32;
        notify.xclient.data.l[0] = CurrentTime;
        notify.xclient.data.l[1] = kEmbeddedNotify;
        notify.xclient.data.l[3] = long(place);
        XSendEvent(display, icon, False, NoEventMask, &notify);
        XSync(display, False);
    }
}

int managerRuns()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> named = propertyItems(display, DefaultRootWindow(display), check, XA_WINDOW);
    // A manager that died leaves the root's word behind; its window, gone with it, no longer names itself.
    const bool runs = named.size() == 1
        && propertyItems(display, Window(named.front()), check, XA_WINDOW)
            == std::vector<unsigned long> { named.front() };
    XCloseDisplay(display);
    return runs ? 0 : 1;
}

int activeSpy()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window root = DefaultRootWindow(display);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XSelectInput(display, root, PropertyChangeMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != PropertyNotify || event.xproperty.atom != active)
            continue;
        const std::vector<unsigned long> ids = propertyItems(display, root, active, XA_WINDOW);
        XWindowAttributes attributes;
        if (ids.empty() || ids.front() == None || !XGetWindowAttributes(display, Window(ids.front()), &attributes))
            continue;
        std::printf("%lu %d %d\n", ids.front(), attributes.width, attributes.height);
        std::fflush(stdout);
    }
}

// Whether the window commands act on the process's modal window ("-box") rather than its main window.
bool g_modalWindow = false;

// Whether the window's _NET_WM_STATE holds the state.
bool hasWindowState(Display *display, Window window, const char *state)
{
    const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", True);
    const Atom wanted = XInternAtom(display, state, True);
    const std::vector<unsigned long> states = propertyItems(display, window, stateAtom, XA_ATOM);
    return wanted != None && std::find(states.begin(), states.end(), wanted) != states.end();
}

// A process and, when given, the size of the window of it that a command means.
struct Target
{
    unsigned long pid = 0;
    int width = 0;
    int height = 0;
};

// "<pid>" or "<pid>@<width>x<height>".
Target parseTarget(const char *text)
{
    Target target;
    char *end = nullptr;
    target.pid = std::strtoul(text, &end, 10);
    if (end && *end == '@') {
        target.width = int(std::strtol(end + 1, &end, 10));
        if (end && *end == 'x')
            target.height = int(std::strtol(end + 1, &end, 10));
    }
    return target;
}

// The process's window the target means: with "-box" its modal window; the shown window of the target's size
// when it names one; else the main window, the largest of its shown windows (a room also shows small floating
// panels; a full-screen video window is the largest while it is up).
Window firstShownWindow(Display *display, const Target &target)
{
    Window largest = None;
    long largestArea = -1;
    for (Window window : shownWindows(display, target.pid)) {
        if (g_modalWindow) {
            if (hasWindowState(display, window, "_NET_WM_STATE_MODAL"))
                return window;
            continue;
        }
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            continue;
        if (target.width > 0 && (attributes.width != target.width || attributes.height != target.height))
            continue;
        const long area = long(attributes.width) * attributes.height;
        if (area > largestArea) {
            largest = window;
            largestArea = area;
        }
    }
    return largest;
}

void sendTo(Display *display, Window window, XEvent &event)
{
    // With no mask the event goes to the window's own client, whatever input it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// Runs the action on the first shown window of the process, with the display open: the action's result, 2
// without a display, 1 without such a window.
int onShownWindow(const Target &target, const std::function<int(Display *, Window)> &action)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = firstShownWindow(display, target);
    const int result = window == None ? 1 : action(display, window);
    XCloseDisplay(display);
    return result;
}

// A button event at a point of the window as the server would make it: addressed to the deepest window under the
// point (a native child such as a plug-in's video window gets its own), in its coordinates, as a motion there.
XEvent pointerEventAt(Display *display, Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    Window target = window;
    for (;;) {
        int innerX = 0;
        int innerY = 0;
        Window inner = None;
        if (!XTranslateCoordinates(display, DefaultRootWindow(display), target, rootX, rootY, &innerX, &innerY, &inner)
            || inner == None)
            break;
        target = inner;
    }
    int targetX = x;
    int targetY = y;
    XTranslateCoordinates(display, DefaultRootWindow(display), target, rootX, rootY, &targetX, &targetY, &child);
    XEvent event = {};
    event.xbutton.window = target;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = None;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = targetX;
    event.xbutton.y = targetY;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.same_screen = True;
    event.type = MotionNotify;
    event.xmotion.is_hint = NotifyNormal;
    return event;
}

int click(const Target &target, int x, int y, int times = 1, unsigned int button = Button1)
{
    return onShownWindow(target, [x, y, times, button](Display *display, Window window) {
        XEvent event = pointerEventAt(display, window, x, y);
        const Window target = event.xbutton.window;
        sendTo(display, target, event);
        event.xbutton.button = button;
        // The button masks stand in the buttons' order.
        const unsigned int buttonMask = Button1Mask << (button - Button1);
        // Both clicks of a double-click carry the same time, well within any double-click interval.
        for (int i = 0; i < times; ++i) {
            event.type = ButtonPress;
            event.xbutton.state = 0;
            sendTo(display, target, event);
            event.type = ButtonRelease;
            event.xbutton.state = buttonMask;
            sendTo(display, target, event);
        }
        return 0;
    });
}

// The left button pressed at one point of the window, moved with it held in even steps by the offset, and
// released there, as a hand drags. Every event goes where the press went, as the server's grab makes them.
int drag(const Target &target, const QPoint &from, const QPoint &offset)
{
    return onShownWindow(target, [&](Display *display, Window window) {
        XEvent press = pointerEventAt(display, window, from.x(), from.y());
        const Window pressed = press.xbutton.window;
        XEvent event = press;
        sendTo(display, pressed, event);
        event.type = ButtonPress;
        event.xbutton.button = Button1;
        event.xbutton.state = 0;
        sendTo(display, pressed, event);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint step = offset * i / kSteps;
            event = press;
            event.xmotion.x += step.x();
            event.xmotion.y += step.y();
            event.xmotion.x_root += step.x();
            event.xmotion.y_root += step.y();
            event.xmotion.state = Button1Mask;
            sendTo(display, pressed, event);
        }
        event.type = ButtonRelease;
        event.xbutton.button = Button1;
        event.xbutton.state = Button1Mask;
        sendTo(display, pressed, event);
        return 0;
    });
}

void sendKey(Display *display, Window window, KeyCode code, bool press)
{
    XEvent event = {};
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.type = press ? KeyPress : KeyRelease;
    sendTo(display, window, event);
}

// The pointer enters the window and moves to the point, as a user's hand does before a click.
int move(const Target &target, int x, int y)
{
    return onShownWindow(target, [x, y](Display *display, Window window) {
        int rootX = 0;
        int rootY = 0;
        Window child = None;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, rootX, rootY);
        XEvent event = {};
        event.xcrossing.type = EnterNotify;
        event.xcrossing.window = window;
        event.xcrossing.root = DefaultRootWindow(display);
        event.xcrossing.time = CurrentTime;
        event.xcrossing.x = x;
        event.xcrossing.y = y;
        event.xcrossing.x_root = rootX;
        event.xcrossing.y_root = rootY;
        event.xcrossing.mode = NotifyNormal;
        event.xcrossing.same_screen = True;
        sendTo(display, window, event);
        event = {};
        event.xmotion.type = MotionNotify;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.time = CurrentTime;
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.x_root = rootX;
        event.xmotion.y_root = rootY;
        event.xmotion.is_hint = NotifyNormal;
        event.xmotion.same_screen = True;
        sendTo(display, window, event);
        return 0;
    });
}

int glide(const Target &target, const QPoint &from, const QPoint &to, int milliseconds)
{
    return onShownWindow(target, [&](Display *display, Window window) {
        int rootX = 0;
        int rootY = 0;
        Window child = None;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
        constexpr int kStepMs = 20;
        const int steps = std::max(1, milliseconds / kStepMs);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            // A warp moves the pointer itself: the server sends the leave, enter and motion events a hand would.
            XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, rootX + at.x(), rootY + at.y());
            XFlush(display);
            if (i < steps)
                QThread::msleep(kStepMs);
        }
        XSync(display, False);
        return clock.elapsed() > milliseconds * 3 / 2 ? 4 : 0;
    });
}

int bypass(const Target &target)
{
    return onShownWindow(target, [](Display *display, Window window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.override_redirect ? 0 : 1;
    });
}

int type(const Target &target, const QByteArray &text)
{
    return onShownWindow(target, [&text](Display *display, Window window) {
        for (char c : text) {
            const char name[2] = { c, 0 };
            const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
            if (code == 0)
                return 3;
            sendKey(display, window, code, true);
            sendKey(display, window, code, false);
        }
        return 0;
    });
}

int key(const Target &target, const char *keysymName, bool press)
{
    return onShownWindow(target, [keysymName, press](Display *display, Window window) {
        const KeySym keysym = XStringToKeysym(keysymName);
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (code == 0)
            return 3;
        sendKey(display, window, code, press);
        return 0;
    });
}

int focus(const Target &target)
{
    return onShownWindow(target, [](Display *display, Window window) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        return 0;
    });
}

int focused(const Target &target)
{
    return onShownWindow(target, [](Display *display, Window window) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        while (focus != None && focus != PointerRoot && focus != window) {
            Window root = None;
            Window parent = None;
            Window *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focus, &root, &parent, &children, &count))
                return 1;
            if (children)
                XFree(children);
            focus = parent == root ? None : parent;
        }
        return focus == window ? 0 : 1;
    });
}

// The window's place on the screen; empty when the server does not know the window.
QRect screenPlace(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return QRect();
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    return QRect(rootX, rootY, attributes.width, attributes.height);
}

// Prints "x y width height" of the window on the screen.
int printPlace(Display *display, Window window)
{
    const QRect place = screenPlace(display, window);
    if (place.isNull())
        return 1;
    std::printf("%d %d %d %d\n", place.x(), place.y(), place.width(), place.height());
    return 0;
}

int where(const Target &target)
{
    return onShownWindow(target, printPlace);
}

// Whether the window's _NET_WM_WINDOW_TYPE names the type.
bool hasWindowType(Display *display, Window window, Atom wanted)
{
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", True);
    const std::vector<unsigned long> types = propertyItems(display, window, typeAtom, XA_ATOM);
    return wanted != None && std::find(types.begin(), types.end(), wanted) != types.end();
}

// The process's popup menu or drop-down list on the screen (the topmost when several are), as "x y width height";
// 1 when none is open.
int popup(unsigned long pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Atom popupMenu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", True);
    const Atom dropDown = XInternAtom(display, "_NET_WM_WINDOW_TYPE_COMBO", True);
    Window menu = None;
    for (Window window : shownWindows(display, pid)) {
        if (hasWindowType(display, window, popupMenu) || hasWindowType(display, window, dropDown))
            menu = window;
    }
    const int result = menu == None ? 1 : printPlace(display, menu);
    XCloseDisplay(display);
    return result;
}

int unfocus(const Target &target)
{
    return onShownWindow(target, [](Display *display, Window) {
        XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        return 0;
    });
}

// Through the server's test extension: the keys pressed in order and released in reverse, as one chord; or, as
// strokes, each pressed and released before the next.
int keys(const std::vector<const char *> &names, bool strokes = false)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    std::vector<KeyCode> codes;
    for (const char *name : names) {
        const KeySym keysym = XStringToKeysym(name);
        codes.push_back(keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym));
    }
    XCloseDisplay(display);
    if (codes.empty() || std::find(codes.begin(), codes.end(), KeyCode(0)) != codes.end())
        return 3;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !xcb_get_extension_data(connection, &xcb_test_id)->present) {
        xcb_disconnect(connection);
        return 2;
    }
    bool sent = true;
    const auto fake = [&](uint8_t type, KeyCode code) {
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_test_fake_input_checked(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
        sent = sent && !error;
        std::free(error);
    };
    if (strokes) {
        for (KeyCode code : codes) {
            fake(XCB_KEY_PRESS, code);
            fake(XCB_KEY_RELEASE, code);
        }
    } else {
        for (KeyCode code : codes)
            fake(XCB_KEY_PRESS, code);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
    }
    xcb_disconnect(connection);
    return sent ? 0 : 1;
}

// The pointer moved to the point of the window and the left button clicked there through the server's test
// extension, so that the window manager sees the click as it sees a hand's.
int hand(const Target &target, int x, int y)
{
    QPoint at;
    const int found = onShownWindow(target, [&](Display *display, Window window) {
        Window child = None;
        int rootX = 0;
        int rootY = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        at = QPoint(rootX, rootY);
        return 0;
    });
    if (found != 0)
        return found;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !xcb_get_extension_data(connection, &xcb_test_id)->present) {
        xcb_disconnect(connection);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    bool sent = true;
    const auto fake = [&](uint8_t type, uint8_t detail, int16_t fakeX, int16_t fakeY) {
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_test_fake_input_checked(connection, type, detail, XCB_CURRENT_TIME, root, fakeX, fakeY, 0));
        sent = sent && !error;
        std::free(error);
    };
    fake(XCB_MOTION_NOTIFY, 0, int16_t(at.x()), int16_t(at.y()));
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    xcb_disconnect(connection);
    return sent ? 0 : 1;
}

int windowInfo(unsigned long id)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    Window root = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    int result = 1;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, Window(id), &attributes)
        && XQueryTree(display, Window(id), &root, &parent, &children, &count)) {
        std::printf("%lu %d %d %d %d\n", static_cast<unsigned long>(parent), attributes.x, attributes.y,
            attributes.width, attributes.height);
        result = 0;
    }
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return result;
}

int onScreen(unsigned long id)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XWindowAttributes attributes;
    const bool viewable = XGetWindowAttributes(display, Window(id), &attributes) && attributes.map_state == IsViewable;
    const int result = viewable ? printPlace(display, Window(id)) : 1;
    XCloseDisplay(display);
    return result;
}

// The place of the target's window on the screen; empty when it has none.
QRect windowPlace(const Target &target)
{
    QRect place;
    onShownWindow(target, [&place](Display *display, Window window) {
        place = screenPlace(display, window);
        return place.isNull() ? 1 : 0;
    });
    return place;
}

// Only what the test looks at is compared: a live video or a ticker moves on whatever the client does.
int still(const Target &target, const QString &file, const QList<QRect> &excluded)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    // 15 s on an idle machine, longer on a busy one.
    const int kTimeoutMs = halvi::test::MachinePace::paced(15000);
    constexpr int kPauseMs = 100;
    QElapsedTimer clock;
    clock.start();
    QImage last;
    bool agreed = false;
    while (!agreed && clock.elapsed() < kTimeoutMs) {
        const QRect place = windowPlace(target);
        if (place.isEmpty())
            return 3;
        QImage now = screen->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
        QPainter painter(&now);
        for (const QRect &rect : excluded)
            painter.fillRect(rect, Qt::black);
        painter.end();
        agreed = !last.isNull() && now == last;
        last = now;
        if (!agreed)
            QThread::msleep(kPauseMs);
    }
    if (!screen->grabWindow(0).save(file))
        return 2;
    return agreed ? 0 : 1;
}

// Windows come and go between a look at the tree and the next request about one of them: a request on a window
// that is gone fails, and the caller that checks its answer skips the window, instead of the tool ending.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// The process's top-level window of the target's size, mapped or not: a child of the root, or the client inside a
// window manager's frame; None when there is none.
Window clientWindow(Display *display, const Target &target)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return None;
    const auto matches = [&](Window window) {
        const std::vector<unsigned long> pids = propertyItems(display, window, pidAtom, XA_CARDINAL);
        XWindowAttributes attributes;
        return pids.size() == 1 && pids.front() == target.pid && XGetWindowAttributes(display, window, &attributes)
            && attributes.width == target.width && attributes.height == target.height;
    };
    for (Window top : childrenOf(display, DefaultRootWindow(display))) {
        if (matches(top))
            return top;
        for (Window inner : childrenOf(display, top)) {
            if (matches(inner))
                return inner;
            for (Window client : childrenOf(display, inner)) {
                if (matches(client))
                    return client;
            }
        }
    }
    return None;
}

// WM_STATE's first word, as ICCCM names it: 1 normal, 3 iconic; withdrawn without the property or the window.
int printWmState(const Target &target)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = clientWindow(display, target);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> state
        = window == None ? std::vector<unsigned long>() : propertyItems(display, window, wmState, wmState);
    const unsigned long value = state.empty() ? 0 : state.front();
    std::printf("%s\n", value == 1 ? "normal" : value == 3 ? "iconic" : "withdrawn");
    XCloseDisplay(display);
    return 0;
}

// Whether _NET_WM_STATE names the window maximised both ways: 0 when it does, 3 when not.
int maximised(Display *display, Window window)
{
    const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", True);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    const std::vector<unsigned long> states = propertyItems(display, window, stateAtom, XA_ATOM);
    const auto has = [&states](Atom atom) {
        return atom != None && std::find(states.begin(), states.end(), atom) != states.end();
    };
    return has(vertical) && has(horizontal) ? 0 : 3;
}

// _NET_ACTIVE_WINDOW from a pager (source 2), which a window manager obeys whatever the focus rules.
int activate(const Target &target)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = clientWindow(display, target);
    if (window != None) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(
            display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window == None ? 1 : 0;
}

// Asks for the window's new size as a program does: the window manager, which redirects the request, carries it out.
int resize(const Target &target, int width, int height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = clientWindow(display, target);
    if (window != None) {
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window == None ? 1 : 0;
}

// The windows of the process that the root's property of windows lists, in its order.
std::vector<Window> listedWindows(Display *display, unsigned long pid, const char *listName)
{
    std::vector<Window> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Atom list = XInternAtom(display, listName, True);
    if (pidAtom == None || list == None)
        return found;
    for (unsigned long window : propertyItems(display, DefaultRootWindow(display), list, XA_WINDOW, 4096)) {
        const std::vector<unsigned long> pids = propertyItems(display, Window(window), pidAtom, XA_CARDINAL);
        if (pids.size() == 1 && pids.front() == pid)
            found.push_back(Window(window));
    }
    return found;
}

// Each window the lookup finds, as "id x y width height" on the screen, one a line.
int printWindows(unsigned long pid, const std::function<std::vector<Window>(Display *, unsigned long)> &lookup)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    for (Window window : lookup(display, pid)) {
        const QRect place = screenPlace(display, window);
        std::printf("%lu %d %d %d %d\n", static_cast<unsigned long>(window), place.x(), place.y(), place.width(),
            place.height());
    }
    XCloseDisplay(display);
    return 0;
}

// The active window's place when it is the process's.
int printActive(unsigned long pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const std::vector<Window> active = listedWindows(display, pid, "_NET_ACTIVE_WINDOW");
    const int result = active.empty() ? 1 : printPlace(display, active.front());
    XCloseDisplay(display);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    XSetErrorHandler(ignoreError);
    if (argc > 1 && QByteArray(argv[1]) == "-box") {
        g_modalWindow = true;
        --argc;
        ++argv;
    }
    const QByteArray command(argc > 1 ? argv[1] : "");
    if (command == "click" && argc == 5)
        return click(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (command == "rclick" && argc == 5)
        return click(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]), 1, Button3);
    if (command == "doubleclick" && argc == 5)
        return click(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]), 2);
    if (command == "move" && argc == 5)
        return move(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (command == "glide" && argc == 8)
        return glide(parseTarget(argv[2]), QPoint(atoi(argv[3]), atoi(argv[4])), QPoint(atoi(argv[5]), atoi(argv[6])),
            atoi(argv[7]));
    if (command == "drag" && argc == 7)
        return drag(parseTarget(argv[2]), QPoint(atoi(argv[3]), atoi(argv[4])), QPoint(atoi(argv[5]), atoi(argv[6])));
    if (command == "type" && argc == 4)
        return type(parseTarget(argv[2]), QByteArray(argv[3]));
    if (command == "key" && argc == 5 && (QByteArray(argv[4]) == "down" || QByteArray(argv[4]) == "up"))
        return key(parseTarget(argv[2]), argv[3], QByteArray(argv[4]) == "down");
    if (command == "still" && argc >= 4 && (argc - 4) % 4 == 0) {
        QGuiApplication app(argc, argv);
        QList<QRect> excluded;
        for (int i = 4; i < argc; i += 4)
            excluded.append(QRect(atoi(argv[i]), atoi(argv[i + 1]), atoi(argv[i + 2]), atoi(argv[i + 3])));
        return still(parseTarget(argv[2]), QString::fromLocal8Bit(argv[3]), excluded);
    }
    if (command == "focus" && argc == 3)
        return focus(parseTarget(argv[2]));
    if (command == "focused" && argc == 3)
        return focused(parseTarget(argv[2]));
    if (command == "unfocus" && argc == 3)
        return unfocus(parseTarget(argv[2]));
    if (command == "tray" && argc == 2)
        return tray();
    if (command == "manager" && argc == 2)
        return managerRuns();
    if (command == "activespy" && argc == 2)
        return activeSpy();
    if (command == "keys" && argc >= 3)
        return keys(std::vector<const char *>(argv + 2, argv + argc));
    if (command == "strokes" && argc >= 3)
        return keys(std::vector<const char *>(argv + 2, argv + argc), true);
    if (command == "hand" && argc == 5)
        return hand(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (command == "resize" && argc == 5)
        return resize(parseTarget(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: e2e_xtool shot <file> | shown <pid> | close <pid> | click <pid> <x> <y> | "
            "type <pid> <text> | key <pid> <keysym> down|up | focus <pid> | focused <pid> | unfocus <pid> | "
            "doubleclick <pid> <x> <y> | rclick <pid> <x> <y> | where <pid> | popup <pid> | move <pid> <x> <y> | "
            "glide <pid> <x0> <y0> <x1> <y1> <ms> | drag <pid> <x> <y> <dx> <dy> | bypass <pid> | window <id> | "
            "onscreen <id> | windows <pid> | managed <pid> | active <pid> | wmstate <pid>@<w>x<h> | maximised <pid> | "
            "activate <pid>@<w>x<h> | still <pid> <file> [<x> <y> <width> <height>]... | tray | manager | activespy | "
            "keys <keysym>... | strokes <keysym>... | hand <pid> <x> <y> | resize <pid>@<w>x<h> <width> <height>\n");
        return 2;
    }
    if (command == "where")
        return where(parseTarget(argv[2]));
    if (command == "bypass")
        return bypass(parseTarget(argv[2]));
    if (command == "window")
        return windowInfo(std::strtoul(argv[2], nullptr, 10));
    if (command == "onscreen")
        return onScreen(std::strtoul(argv[2], nullptr, 10));
    if (command == "popup")
        return popup(parseTarget(argv[2]).pid);
    if (command == "shown")
        return isShown(parseTarget(argv[2]).pid);
    if (command == "wmstate")
        return printWmState(parseTarget(argv[2]));
    if (command == "activate")
        return activate(parseTarget(argv[2]));
    if (command == "maximised")
        return onShownWindow(parseTarget(argv[2]), maximised);
    // Each shown window of the process, inside a window manager's frame or not.
    if (command == "windows")
        return printWindows(parseTarget(argv[2]).pid, shownWindows);
    if (command == "managed")
        return printWindows(parseTarget(argv[2]).pid,
            [](Display *display, unsigned long pid) { return listedWindows(display, pid, "_NET_CLIENT_LIST"); });
    if (command == "active")
        return printActive(parseTarget(argv[2]).pid);
    if (command == "close") {
        const Target target = parseTarget(argv[2]);
        return closeWindows(target.pid, target.width, target.height);
    }
    if (command != "shot")
        return 2;
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
