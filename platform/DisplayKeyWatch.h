#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

// Every key going down or up anywhere on the X display, whichever program has the focus: the raw key events of
// the XInput 2 extension, read on a connection of its own and handed on as Windows virtual-key codes
// (VirtualKeyMap). The key is not grabbed, so the focused program still gets it. GUI thread only.
class DisplayKeyWatch : public QObject
{
public:
    using Handler = std::function<void(uint16_t virtualKey, bool down, bool autoRepeat)>;

    // Starts watching, reporting to the handler; null where the application does not run on an X display or
    // the display offers no XInput 2.
    static std::unique_ptr<DisplayKeyWatch> open(Handler handler);
    ~DisplayKeyWatch() override;

private:
    DisplayKeyWatch(xcb_connection_t *connection, Handler handler);

    bool start();
    // Reads the display's key map: the keysyms of every key code.
    void readKeyMap();
    void readEvents();
    void onRawKey(uint8_t keyCode, bool down, bool autoRepeat);
    // The virtual-key code of a key code, from its first keysym; a keypad key with Num Lock on from its second.
    uint16_t virtualKeyOf(uint8_t keyCode);
    bool numLockOn();

    xcb_connection_t *m_connection;
    Handler m_handler;
    QSocketNotifier *m_notifier = nullptr;
    uint8_t m_inputOpcode = 0;
    uint8_t m_firstKeyCode = 0;
    uint8_t m_keySymsPerCode = 0;
    std::vector<uint32_t> m_keySyms;
};
