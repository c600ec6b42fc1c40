// A test-only tool for the end-to-end suite, run on the same X display as the client under test:
//   e2e_xtool shot <file.png>  saves the whole screen;
//   e2e_xtool shown <pid>      succeeds when a window of that process is on the screen;
//   e2e_xtool close <pid>      asks every shown window of that process to close, as a window manager does;
//   e2e_xtool click <pid> <x> <y>  clicks the left button at a point of the process's shown window;
//   e2e_xtool rclick <pid> <x> <y> the same with the right button;
//   e2e_xtool key <pid> <keysym>   presses and releases one named key ("Down", "Return") in that window;
//   e2e_xtool type <pid> <text>    types lower-case letters and digits into that window.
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

Window firstShownWindow(Display *display, unsigned long pid)
{
    const std::vector<Window> windows = shownWindows(display, pid);
    return windows.empty() ? None : windows.front();
}

void sendTo(Display *display, Window window, XEvent &event)
{
    // With no mask the event goes to the window's own client, whatever input it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

int click(unsigned long pid, int x, int y, unsigned int button = Button1)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = firstShownWindow(display, pid);
    if (window == None) {
        XCloseDisplay(display);
        return 1;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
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
    event.xbutton.button = button;
    event.type = ButtonPress;
    sendTo(display, window, event);
    event.type = ButtonRelease;
    event.xbutton.state = button == Button3 ? Button3Mask : Button1Mask;
    sendTo(display, window, event);
    XCloseDisplay(display);
    return 0;
}

int sendKey(Display *display, Window window, const char *keysym)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    if (code == 0)
        return 3;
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
    return 0;
}

int key(unsigned long pid, const QByteArray &keysym)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = firstShownWindow(display, pid);
    const int result = window == None ? 1 : sendKey(display, window, keysym.constData());
    XCloseDisplay(display);
    return result;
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

} // namespace

int main(int argc, char **argv)
{
    const QByteArray command(argc > 1 ? argv[1] : "");
    if (command == "click" && argc == 5)
        return click(std::strtoul(argv[2], nullptr, 10), atoi(argv[3]), atoi(argv[4]));
    if (command == "rclick" && argc == 5)
        return click(std::strtoul(argv[2], nullptr, 10), atoi(argv[3]), atoi(argv[4]), Button3);
    if (command == "key" && argc == 4)
        return key(std::strtoul(argv[2], nullptr, 10), QByteArray(argv[3]));
    if (command == "type" && argc == 4)
        return type(std::strtoul(argv[2], nullptr, 10), QByteArray(argv[3]));
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: e2e_xtool shot <file> | shown <pid> | close <pid> | click <pid> <x> <y> | rclick <pid> <x> <y> | "
            "key <pid> <keysym> | "
            "type <pid> <text>\n");
        return 2;
    }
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
