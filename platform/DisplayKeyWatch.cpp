#include "platform/DisplayKeyWatch.h"

#include "platform/VirtualKeyMap.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

// The keypad's keysyms with Num Lock on: its digits and its decimal key (XK_KP_Separator to XK_KP_9).
bool isKeypadNumber(uint32_t keySym)
{
    return keySym >= 0xFFAC && keySym <= 0xFFB9 && keySym != 0xFFAD;
}

} // namespace

std::unique_ptr<DisplayKeyWatch> DisplayKeyWatch::open(Handler handler)
{
    if (!handler || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<DisplayKeyWatch> watch(new DisplayKeyWatch(connection, std::move(handler)));
    if (!watch->start())
        return nullptr;
    return watch;
}

DisplayKeyWatch::DisplayKeyWatch(xcb_connection_t *connection, Handler handler)
    : m_connection(connection)
    , m_handler(std::move(handler))
{ }

DisplayKeyWatch::~DisplayKeyWatch()
{
    delete m_notifier;
    xcb_disconnect(m_connection);
}

bool DisplayKeyWatch::start()
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present)
        return false;
    m_inputOpcode = extension->major_opcode;
    // Raw events reach a window that selects them, with no grab, from version 2.1 on.
    xcb_input_xi_query_version_reply_t *version
        = xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    const bool recent = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return false;

    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_generic_error_t *error
        = xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, root, 1, &mask.head));
    if (error) {
        std::free(error);
        return false;
    }
    readKeyMap();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Events that came in with the replies above wait in the connection's queue, not on its socket.
    readEvents();
    return true;
}

void DisplayKeyWatch::readKeyMap()
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    m_firstKeyCode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    m_keySyms.clear();
    m_keySymsPerCode = 0;
    if (!reply)
        return;
    const xcb_keysym_t *keySyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    m_keySyms.assign(keySyms, keySyms + length);
    m_keySymsPerCode = reply->keysyms_per_keycode;
    std::free(reply);
}

void DisplayKeyWatch::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_GE_GENERIC) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (generic->extension == m_inputOpcode
                && (generic->event_type == XCB_INPUT_RAW_KEY_PRESS
                    || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
                const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
                onRawKey(uint8_t(raw->detail), generic->event_type == XCB_INPUT_RAW_KEY_PRESS,
                    (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0);
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            readKeyMap();
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}

void DisplayKeyWatch::onRawKey(uint8_t keyCode, bool down, bool autoRepeat)
{
    const uint16_t virtualKey = virtualKeyOf(keyCode);
    if (virtualKey != 0)
        m_handler(virtualKey, down, autoRepeat);
}

uint16_t DisplayKeyWatch::virtualKeyOf(uint8_t keyCode)
{
    if (m_keySymsPerCode == 0 || keyCode < m_firstKeyCode)
        return 0;
    const size_t first = size_t(keyCode - m_firstKeyCode) * m_keySymsPerCode;
    if (first >= m_keySyms.size())
        return 0;
    uint32_t keySym = m_keySyms[first];
    // A keypad key types its digit with Num Lock on and moves the cursor with it off.
    if (m_keySymsPerCode > 1 && isKeypadNumber(m_keySyms[first + 1]) && numLockOn())
        keySym = m_keySyms[first + 1];
    return VirtualKeyMap::X11KeySymToVirtualKey(keySym);
}

bool DisplayKeyWatch::numLockOn()
{
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(m_connection,
        xcb_query_pointer(m_connection, xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root), nullptr);
    // Num Lock is the second modifier of every keyboard map the X servers set up.
    const bool on = pointer && (pointer->mask & XCB_MOD_MASK_2);
    std::free(pointer);
    return on;
}
