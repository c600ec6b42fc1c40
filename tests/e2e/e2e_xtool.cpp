// A test-only tool for the end-to-end suite, run on the same X display as the client under test:
//   e2e_xtool shot <file.png>  saves the whole screen;
//   e2e_xtool shown <pid>      succeeds when a window of that process is on the screen;
//   e2e_xtool close <pid>      asks every shown window of that process to close, as a window manager does;
//   e2e_xtool click <pid> <x> <y>  clicks the left button at a point of the process's shown window;
//   e2e_xtool type <pid> <text>    types lower-case letters and digits into that window.
//   e2e_xtool doubleclick <pid> <x> <y>  double-clicks the left button there;
//   e2e_xtool where <pid>          prints "x y width height" of the process's main (largest) window;
//   e2e_xtool key <pid> <keysym>   presses and releases one key (an X key name such as Escape) in the
//                                  process's topmost shown window.
// Clicks and keys are sent as the X server's own events addressed to the window; the display has no
// window manager, so the window's position is its place on the screen.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The shown top-level windows whose _NET_WM_PID is the given process.
std::vector<Window> shownWindows(Display *display, unsigned long pid)
{
    std::vector<Window> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return found;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(
                display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data) {
            if (format == 32 && items == 1 && *reinterpret_cast<unsigned long *>(data) == pid)
                found.push_back(children[i]);
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

int closeWindows(unsigned long pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const std::vector<Window> windows = shownWindows(display, pid);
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

// The process's main window: the largest of its shown windows (a room also shows small floating panels).
Window firstShownWindow(Display *display, unsigned long pid)
{
    Window largest = None;
    long largestArea = -1;
    for (Window window : shownWindows(display, pid)) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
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

int click(unsigned long pid, int x, int y, int times = 1)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    Window window = firstShownWindow(display, pid);
    if (window == None) {
        XCloseDisplay(display);
        return 1;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    // As the server would, the events go to the deepest window under the point (a native child such as a
    // plug-in's video window gets its own), in its coordinates.
    Window target = window;
    for (;;) {
        int childX = 0;
        int childY = 0;
        Window inner = None;
        if (!XTranslateCoordinates(display, DefaultRootWindow(display), target, rootX, rootY, &childX, &childY, &inner)
            || inner == None)
            break;
        target = inner;
    }
    XTranslateCoordinates(display, DefaultRootWindow(display), target, rootX, rootY, &x, &y, &child);
    window = target;
    XEvent event = {};
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = None;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.same_screen = True;
    event.type = MotionNotify;
    event.xmotion.is_hint = NotifyNormal;
    sendTo(display, window, event);
    event.xbutton.button = Button1;
    // Both clicks of a double-click carry the same time, well within any double-click interval.
    for (int i = 0; i < times; ++i) {
        event.type = ButtonPress;
        event.xbutton.state = 0;
        sendTo(display, window, event);
        event.type = ButtonRelease;
        event.xbutton.state = Button1Mask;
        sendTo(display, window, event);
    }
    XCloseDisplay(display);
    return 0;
}

int type(unsigned long pid, const QByteArray &text)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = firstShownWindow(display, pid);
    if (window == None) {
        XCloseDisplay(display);
        return 1;
    }
    for (char c : text) {
        const char name[2] = { c, 0 };
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
        if (code == 0) {
            XCloseDisplay(display);
            return 3;
        }
        XEvent event = {};
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.type = KeyPress;
        sendTo(display, window, event);
        event.type = KeyRelease;
        sendTo(display, window, event);
    }
    XCloseDisplay(display);
    return 0;
}

int where(unsigned long pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = firstShownWindow(display, pid);
    XWindowAttributes attributes;
    if (window == None || !XGetWindowAttributes(display, window, &attributes)) {
        XCloseDisplay(display);
        return 1;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    std::printf("%d %d %d %d\n", rootX, rootY, attributes.width, attributes.height);
    XCloseDisplay(display);
    return 0;
}

int key(unsigned long pid, const char *keysym)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const std::vector<Window> windows = shownWindows(display, pid);
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    if (windows.empty() || code == 0) {
        XCloseDisplay(display);
        return windows.empty() ? 1 : 3;
    }
    // The root's children come bottom to top: the last one is on top.
    const Window window = windows.back();
    XEvent event = {};
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.type = KeyPress;
    sendTo(display, window, event);
    event.type = KeyRelease;
    sendTo(display, window, event);
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray command(argc > 1 ? argv[1] : "");
    if (command == "click" && argc == 5)
        return click(std::strtoul(argv[2], nullptr, 10), atoi(argv[3]), atoi(argv[4]));
    if (command == "doubleclick" && argc == 5)
        return click(std::strtoul(argv[2], nullptr, 10), atoi(argv[3]), atoi(argv[4]), 2);
    if (command == "type" && argc == 4)
        return type(std::strtoul(argv[2], nullptr, 10), QByteArray(argv[3]));
    if (command == "key" && argc == 4)
        return key(std::strtoul(argv[2], nullptr, 10), argv[3]);
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: e2e_xtool shot <file> | shown <pid> | close <pid> | click <pid> <x> <y> | "
            "type <pid> <text> | doubleclick <pid> <x> <y> | key <pid> <keysym> | where <pid>\n");
        return 2;
    }
    if (command == "where")
        return where(std::strtoul(argv[2], nullptr, 10));
    if (command == "shown")
        return isShown(std::strtoul(argv[2], nullptr, 10));
    if (command == "close")
        return closeWindows(std::strtoul(argv[2], nullptr, 10));
    if (command != "shot")
        return 2;
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
