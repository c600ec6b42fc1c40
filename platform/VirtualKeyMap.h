#pragma once

#include <cstdint>

// Translates Qt key values into the Windows virtual-key codes in which the client stores and compares keys
// (the talk key of push-to-talk). The one table of that translation: the dialog that records a key and the
// keyboard hook that watches for it both use it, so they always agree.
class VirtualKeyMap
{
public:
    // The virtual-key codes of the three modifier keys.
    static constexpr uint16_t kShift = 16;
    static constexpr uint16_t kControl = 17;
    static constexpr uint16_t kAlt = 18;

    // The virtual-key code of a Qt key value (Qt::Key, as a key event or a key sequence reports it). A key of
    // the numeric keypad carries Qt::KeypadModifier: its digits and operators have codes of their own (96 to
    // 111); its other keys (Enter, and the navigation keys with Num Lock off) have the code of the key they
    // stand for. 0 for a key the table does not hold and for a value with any other modifier bit.
    static uint16_t QtKeyToVirtualKey(int keyValue);
    // The virtual-key code of an X keysym, as the keyboard map of an X display names a key: the keysym is
    // turned into the Qt key a key event would carry and read through the same table. 0 for a keysym the
    // table does not hold.
    static uint16_t X11KeySymToVirtualKey(uint32_t keySym);

    // The code that stands for a key wherever keys are compared: the left and right Shift, Ctrl and Alt keys
    // (160 to 165) are one key each with the plain Shift, Ctrl and Alt codes, as they share their place on
    // the keyboard. Any other code stays as it is.
    static uint16_t commonKey(uint16_t virtualKey);
    // Whether two codes name the same key; 0 names no key and so matches nothing.
    static bool isSameKey(uint16_t first, uint16_t second);
};
