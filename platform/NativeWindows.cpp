/*
 * Works on windows by their bare id: with xcb requests to the X server or, on a Qt platform other
 * than xcb, by noting the call in a record from which exists() and parentOf() then answer.
 * isRecording() chooses the branch. The xcb requests that change a window are checked ones, so
 * their result is the server's verdict. A private connection carries them, except where the answer
 * depends on what Qt selected or sent, which goes through Qt's own. The record is shared without a
 * lock, so the calls belong on one thread.
 */
#include "NativeWindows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// How often a wait for a window manager asks the X server again.
constexpr unsigned long kReleasePollMs = 5;

// The state behind the static methods. The calls, the gone marks and the parents serve recording
// alone, while styles and foreign windows are used on X11 too. Clearing the recorded calls leaves
// the other fields as they are.
struct Record
{
    QList<NativeWindows::Call> calls;
    QSet<quint64> gone;
    // From child id to parent id. A window never put anywhere reads as 0, the same as one made
    // top-level again.
    QHash<quint64, quint64> parents;
    QHash<quint64, quint32> styles;
    // The foreign windows our windows were put into, kept while they may still be parents.
    QHash<quint64, QWindow *> foreign;
};

Record &record()
{
    static Record instance;
    return instance;
}

// Our own connection to the X server, for the calls Qt has no form of; made on first use.
xcb_connection_t *connection()
{
    static xcb_connection_t *xcb = nullptr;
    // A failed attempt is remembered too: later callers get null at once rather than trying to
    // connect again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        xcb = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for, and
        // the object still has to be released.
        if (xcb_connection_has_error(xcb)) {
            xcb_disconnect(xcb);
            xcb = nullptr;
        }
    }
    return xcb;
}

// The X server answers a request about a window that is gone with an error, which is taken here, never raised.
bool windowAttributes(quint64 windowId, xcb_get_window_attributes_reply_t *out)
{
    xcb_connection_t *xcb = connection();
    // X ids have 32 bits. A larger value would be cut by the cast and name some other window:
    // 0x100000005 would become 5.
    if (!xcb || windowId == 0 || windowId > 0xFFFFFFFFu)
        return false;
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *reply
        = xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, xcb_window_t(windowId)), &error);
    std::free(error);
    if (!reply)
        return false;
    if (out)
        *out = *reply;
    std::free(reply);
    return true;
}

// Waits until the server has dealt with the request. The cookie must come from a "_checked"
// request on connection(); setTakesKeys() sends on Qt's connection and therefore checks its own.
bool checked(xcb_void_cookie_t cookie)
{
    xcb_generic_error_t *error = xcb_request_check(connection(), cookie);
    const bool ok = !error;
    std::free(error);
    return ok;
}

xcb_atom_t atom(xcb_connection_t *xcb, const char *name)
{
    // The 1 asks for the atom only if it exists already, so a name that no client has used gives
    // XCB_ATOM_NONE and is not created by asking.
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

void recordCall(const QString &what, quint64 window, quint64 other = 0, const QRect &rect = QRect())
{
    record().calls.append({ what, window, other, rect });
}

} // namespace

bool NativeWindows::isRecording()
{
    // Any platform but "xcb" records, Wayland included.
    return QGuiApplication::platformName() != QLatin1String("xcb");
}

bool NativeWindows::setParent(QWindow *window, quint64 parentId)
{
    if (!window)
        return false;
    if (isRecording()) {
        // A refused parent leaves no trace in the record, unlike show() or hide(), which note the
        // attempt first and then report whether the window exists.
        if (parentId != 0 && !exists(parentId))
            return false;
        recordCall(QStringLiteral("parent"), window->winId(), parentId);
        record().parents.insert(window->winId(), parentId);
        return true;
    }
    if (parentId == 0) {
        window->setParent(nullptr);
        return true;
    }
    if (!exists(parentId))
        return false;
    // One wrapper for each foreign id, used again by later calls. The lookup inserts null for a
    // new id, and if Qt cannot wrap the window the null stays, so the next call tries again.
    QWindow *&parent = record().foreign[parentId];
    if (!parent)
        parent = QWindow::fromWinId(WId(parentId));
    if (!parent)
        return false;
    window->setParent(parent);
    return true;
}

bool NativeWindows::show(quint64 windowId)
{
    if (isRecording()) {
        recordCall(QStringLiteral("show"), windowId);
        return exists(windowId);
    }
    if (!exists(windowId))
        return false;
    // True means that the server took the request. Under a window manager the request is
    // redirected to the manager, so the window may not be visible yet.
    return checked(xcb_map_window_checked(connection(), xcb_window_t(windowId)));
}

bool NativeWindows::hide(quint64 windowId)
{
    if (isRecording()) {
        recordCall(QStringLiteral("hide"), windowId);
        return exists(windowId);
    }
    if (!exists(windowId))
        return false;
    return checked(xcb_unmap_window_checked(connection(), xcb_window_t(windowId)));
}

// Reads the whole property, changes only the state and its flag, and writes all nine words back,
// so that the input, icon and group hints survive.
bool NativeWindows::startNormal(quint64 windowId)
{
    if (isRecording()) {
        recordCall(QStringLiteral("startnormal"), windowId);
        return exists(windowId);
    }
    if (!exists(windowId))
        return false;
    // WM_HINTS is nine 32-bit words: flags, input, initial state, then the icon's and the group's fields.
    constexpr quint32 kStateHint = 1u << 1;
    constexpr quint32 kNormalState = 1;
    constexpr int kWords = 9;
    // Words the property does not supply stay 0: of one with eight words, min(9, 32 / 4) = 8 are
    // copied and the ninth remains 0.
    quint32 hints[kWords] = {};
    xcb_connection_t *xcb = connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(xcb,
        xcb_get_property(xcb, 0, xcb_window_t(windowId), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kWords), nullptr);
    if (reply) {
        if (reply->format == 32) {
            const int words = std::min(kWords, xcb_get_property_value_length(reply) / 4);
            std::memcpy(hints, xcb_get_property_value(reply), size_t(words) * 4);
        }
        std::free(reply);
    }
    // The state word counts only when its flag is set. With flags 1 and state 0 this does not
    // hold, and the write below makes them 3 and 1.
    if ((hints[0] & kStateHint) && hints[2] == kNormalState)
        return true;
    hints[0] |= kStateHint;
    hints[2] = kNormalState;
    return checked(xcb_change_property_checked(
        xcb, XCB_PROP_MODE_REPLACE, xcb_window_t(windowId), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kWords, hints));
}

bool NativeWindows::focus(quint64 windowId)
{
    if (isRecording()) {
        recordCall(QStringLiteral("focus"), windowId);
        return exists(windowId);
    }
    xcb_get_window_attributes_reply_t attributes;
    if (!windowAttributes(windowId, &attributes))
        return false;
    // The X server refuses focus on a window that is not shown; that is no failure of ours.
    if (attributes.map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // If the window is hidden later, the focus falls back to its nearest viewable ancestor. The
    // current-time value keeps the server from dropping the request as older than the last focus
    // change.
    return checked(
        xcb_set_input_focus_checked(connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(windowId), XCB_CURRENT_TIME));
}

bool NativeWindows::setTakesKeys(QWindow *window, bool takes)
{
    if (!window)
        return false;
    if (isRecording()) {
        recordCall(QStringLiteral("keys"), window->winId(), takes ? 1 : 0);
        return true;
    }
    // The X server keeps the events a program selects on a window for each connection apart: only Qt's own
    // connection, which selected the keys, can let go of them.
    xcb_connection_t *qt = QX11Info::connection();
    if (!qt)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, id), &error);
    std::free(error);
    if (!attributes)
        return false;
    constexpr uint32_t kKeys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    // The request replaces this connection's whole mask, so it has to start from the present one,
    // or Qt would lose its other events. With the key bits 1 and 2, a mask of 0x8003 becomes
    // 0x8000 without keys.
    const uint32_t mask = takes ? attributes->your_event_mask | kKeys : attributes->your_event_mask & ~kKeys;
    std::free(attributes);
    error = xcb_request_check(qt, xcb_change_window_attributes_checked(qt, id, XCB_CW_EVENT_MASK, &mask));
    const bool changed = !error;
    std::free(error);
    return changed;
}

// Polls the server and sleeps in between, so the calling thread is blocked and runs no event loop
// meanwhile.
bool NativeWindows::waitReleased(quint64 windowId, int timeoutMs)
{
    if (isRecording()) {
        recordCall(QStringLiteral("released"), windowId);
        return exists(windowId);
    }
    xcb_connection_t *xcb = connection();
    if (!xcb || !exists(windowId))
        return false;
    const xcb_window_t window = xcb_window_t(windowId);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    const xcb_atom_t wmState = atom(xcb, "WM_STATE");
    // Both conditions are needed: the window is out of any frame, and the manager has dropped its
    // state. For a window that vanished parentOf() gives 0, which is never the root, so the loop
    // below ends through exists().
    const auto released = [&] {
        if (parentOf(windowId) != root)
            return false;
        // No client has ever named the property, so no window can carry it.
        if (wmState == XCB_ATOM_NONE)
            return true;
        xcb_get_property_reply_t *reply
            = xcb_get_property_reply(xcb, xcb_get_property(xcb, 0, window, wmState, wmState, 0, 1), nullptr);
        // No state, or the withdrawn one (0).
        const bool withdrawn = !reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4
            || *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == 0;
        std::free(reply);
        return withdrawn;
    };
    QElapsedTimer waited;
    waited.start();
    // The state is tested before the time, so a timeout of 0 still succeeds for a window that is
    // already free. With -1 the time never runs out.
    while (!released()) {
        if (waited.hasExpired(timeoutMs) || !exists(windowId))
            return false;
        QThread::msleep(kReleasePollMs);
    }
    return true;
}

bool NativeWindows::managerRuns()
{
    xcb_connection_t *xcb = isRecording() ? nullptr : connection();
    if (!xcb)
        return true;
    // The root window's attributes hold the event masks of every client together; a manager alone can hold the
    // redirect, whether or not it names itself through the desktop hints.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    xcb_get_window_attributes_reply_t attributes;
    if (!windowAttributes(root, &attributes))
        return true;
    return (attributes.all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

bool NativeWindows::keyboardLost()
{
    xcb_connection_t *qt = isRecording() ? nullptr : QX11Info::connection();
    if (!qt)
        return false;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr);
    if (!reply)
        return false;
    // Focus that follows the pointer is reported as 1, which is neither none nor a root window,
    // and so does not count as lost.
    bool lost = reply->focus == XCB_NONE;
    // A display may have several screens, each with a root window of its own.
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(qt)); screen.rem > 0; xcb_screen_next(&screen))
        lost = lost || reply->focus == screen.data->root;
    std::free(reply);
    return lost;
}

// On X11 this is a round trip to the server, and the answer can be out of date at once, since
// another program may destroy its window at any time. Callers still need the result of the request
// that follows.
bool NativeWindows::exists(quint64 windowId)
{
    if (windowId == 0)
        return false;
    if (isRecording())
        return !record().gone.contains(windowId);
    return windowAttributes(windowId, nullptr);
}

quint64 NativeWindows::parentOf(quint64 windowId)
{
    if (isRecording())
        return record().parents.value(windowId, 0);
    xcb_connection_t *xcb = connection();
    if (!xcb || windowId == 0 || windowId > 0xFFFFFFFFu)
        return 0;
    xcb_generic_error_t *error = nullptr;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, xcb_window_t(windowId)), &error);
    std::free(error);
    if (!tree)
        return 0;
    const quint64 parent = tree->parent;
    std::free(tree);
    return parent;
}

QRect NativeWindows::geometry(quint64 windowId)
{
    xcb_connection_t *xcb = isRecording() ? nullptr : connection();
    if (!xcb || windowId == 0 || windowId > 0xFFFFFFFFu)
        return QRect();
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *reply
        = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, xcb_window_t(windowId)), &error);
    std::free(error);
    if (!reply)
        return QRect();
    // The position is relative to the parent, which under a framing window manager is the frame
    // and not the screen.
    const QRect rect(reply->x, reply->y, reply->width, reply->height);
    std::free(reply);
    return rect;
}

QRect NativeWindows::screenPlace(quint64 windowId)
{
    const QRect inParent = geometry(windowId);
    // Geometry is empty when recording or when the window is unknown. An X window is at least 1 by
    // 1, so a real one is not mistaken for that.
    xcb_connection_t *xcb = inParent.isEmpty() ? nullptr : connection();
    if (!xcb)
        return QRect();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    xcb_generic_error_t *error = nullptr;
    // Translates the window's own corner (0, 0) to the root. A borderless window at (4, 24) in a
    // frame at (100, 50) gives (104, 74).
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        xcb, xcb_translate_coordinates(xcb, xcb_window_t(windowId), root, 0, 0), &error);
    std::free(error);
    if (!reply)
        return QRect();
    const QRect place(QPoint(reply->dst_x, reply->dst_y), inParent.size());
    std::free(reply);
    return place;
}

bool NativeWindows::setGeometry(quint64 windowId, const QRect &rect)
{
    // Tested before recording, so a refused call is not noted.
    if (!exists(windowId) || rect.width() <= 0 || rect.height() <= 0)
        return false;
    if (isRecording()) {
        recordCall(QStringLiteral("geometry"), windowId, 0, rect);
        return true;
    }
    // The values must stand in the order of the mask bits: x, y, width, height. A negative x such
    // as -10 travels as 0xFFFFFFF6 and is read back as signed.
    const uint32_t values[]
        = { uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height()) };
    const uint16_t mask
        = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    return checked(xcb_configure_window_checked(connection(), xcb_window_t(windowId), mask, values));
}

quint32 NativeWindows::style(quint64 windowId)
{
    return record().styles.value(windowId, 0);
}

// Kept in this process alone on every platform; nothing is sent to the X server.
void NativeWindows::setStyle(quint64 windowId, quint32 style)
{
    record().styles.insert(windowId, style);
}

QList<NativeWindows::Call> NativeWindows::recordedCalls()
{
    return record().calls;
}

void NativeWindows::clearRecordedCalls()
{
    record().calls.clear();
}

// Changes what exists() answers while recording, and nothing on X11. The window's recorded parent,
// style and calls stay.
void NativeWindows::setWindowGone(quint64 windowId, bool gone)
{
    if (gone)
        record().gone.insert(windowId);
    else
        record().gone.remove(windowId);
}
