/*
 * Turns Qt keys and X keysyms into Windows virtual-key codes along one chain: qtKeyOfKeySym makes
 * a Qt key value of a keysym, and QtKeyToVirtualKey reads that value, or one straight from Qt,
 * through keypadKey and mainKey. Qt::KeypadModifier travels along the chain to tell the keypad
 * from the main keyboard, and 0 means no key at each stage. commonKey and isSameKey work on the
 * finished codes. No state is kept between calls.
 */
#include "platform/VirtualKeyMap.h"

#include <Qt>

namespace {

// The keypad's digits and operators, which Windows tells apart from the main keyboard's.
uint16_t keypadKey(int key)
{
    // Keypad 5 gives 0x60 + 5 = 0x65, where the main keyboard's 5 gives 0x35.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t(0x60 + (key - Qt::Key_0)); // VK_NUMPAD0 to VK_NUMPAD9
    switch (key) {
    case Qt::Key_Asterisk:
        return 0x6A; // VK_MULTIPLY
    case Qt::Key_Plus:
        return 0x6B; // VK_ADD
    case Qt::Key_Minus:
        return 0x6D; // VK_SUBTRACT
    // The decimal key types a period or a comma, depending on the keyboard layout.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E; // VK_DECIMAL
    case Qt::Key_Slash:
        return 0x6F; // VK_DIVIDE
    // Not the end of the search: QtKeyToVirtualKey then asks mainKey, which is how keypad Enter
    // and the arrows get their codes.
    default:
        return 0;
    }
}

// The table for keys without the keypad flag, and the fallback for those with it. A value that
// still carries a modifier bit matches no range and no case: Ctrl+A, 0x04000041, lies above F24
// and gives 0.
uint16_t mainKey(int key)
{
    // Qt numbers A to Z and 0 to 9 by their ASCII codes, as Windows does, so the value passes
    // through: A is 65 in both.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint16_t(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t(key);
    // Both sides number the function keys in sequence: F1 is 112, F5 is 112 + 4 = 116, F24 is 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(112 + (key - Qt::Key_F1));

    // Qt names a key by the character it types, so one key can arrive under two names, as 1 or as
    // an exclamation mark. The pairs are those of the US layout, and both names must give one
    // code, or a key recorded with Shift held would not match without it.
    switch (key) {
    // The shifted digits: the code of the digit on the same key.
    case Qt::Key_ParenRight:
        return 48;
    case Qt::Key_Exclam:
        return 49;
    case Qt::Key_At:
        return 50;
    case Qt::Key_NumberSign:
        return 51;
    case Qt::Key_Dollar:
        return 52;
    case Qt::Key_Percent:
        return 53;
    case Qt::Key_AsciiCircum:
        return 54;
    case Qt::Key_Ampersand:
        return 55;
    case Qt::Key_Asterisk:
        return 56;
    case Qt::Key_ParenLeft:
        return 57;

    case Qt::Key_Space:
        return 32;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;

    case Qt::Key_Escape:
        return 27;
    // Shift+Tab reaches Qt as Key_Backtab, yet it is the same key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Print:
        return 42;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_Shift:
        return VirtualKeyMap::kShift;
    case Qt::Key_Control:
        return VirtualKeyMap::kControl;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Alt:
    case Qt::Key_Menu:
        return VirtualKeyMap::kAlt;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Help:
        return 47;
    case Qt::Key_Kanji:
    case Qt::Key_Hangul_Hanja:
        return 25;
    case Qt::Key_Kana_Lock:
    case Qt::Key_Kana_Shift:
    case Qt::Key_Hangul:
        return 21;
    case Qt::Key_Select:
        return 41;
    case Qt::Key_Execute:
        return 43;
    default:
        return 0;
    }
}

// The Qt key of an X keysym: the printable Latin-1 keysyms are their character (letters in upper case, as Qt
// names them), the others come from the X keysym table's function-key page (0xFFxx).
int qtKeyOfKeySym(uint32_t keySym)
{
    // Qt::Key has the values of Latin-1 here, so only lower case needs a change: a, 0x61, becomes
    // 0x41, Key_A.
    if (keySym >= 0x20 && keySym <= 0x7E) {
        if (keySym >= 'a' && keySym <= 'z')
            return int(keySym - 'a' + 'A');
        return int(keySym);
    }
    // The keysyms run without a gap: 0xFFC2 is Key_F1 + 4, which is Key_F5.
    if (keySym >= 0xFFBE && keySym <= 0xFFD5) // XK_F1 to XK_F24
        return Qt::Key_F1 + int(keySym - 0xFFBE);
    // The flag lies above the bits of the key values, so it can be joined to a key here and masked
    // off again in QtKeyToVirtualKey.
    const int keypad = Qt::KeypadModifier;
    if (keySym >= 0xFFB0 && keySym <= 0xFFB9) // XK_KP_0 to XK_KP_9
        return keypad | (Qt::Key_0 + int(keySym - 0xFFB0));

    switch (keySym) {
    case 0xFF08: // XK_BackSpace
        return Qt::Key_Backspace;
    case 0xFF09: // XK_Tab
        return Qt::Key_Tab;
    // The one case of this switch from outside the 0xFFxx page; X commonly sends it for Shift+Tab.
    case 0xFE20: // XK_ISO_Left_Tab
        return Qt::Key_Backtab;
    case 0xFF0B: // XK_Clear
        return Qt::Key_Clear;
    case 0xFF0D: // XK_Return
        return Qt::Key_Return;
    case 0xFF13: // XK_Pause
        return Qt::Key_Pause;
    case 0xFF14: // XK_Scroll_Lock
        return Qt::Key_ScrollLock;
    case 0xFF1B: // XK_Escape
        return Qt::Key_Escape;
    case 0xFF21: // XK_Kanji
        return Qt::Key_Kanji;
    case 0xFF2D: // XK_Kana_Lock
        return Qt::Key_Kana_Lock;
    case 0xFF2E: // XK_Kana_Shift
        return Qt::Key_Kana_Shift;
    case 0xFF31: // XK_Hangul
        return Qt::Key_Hangul;
    case 0xFF34: // XK_Hangul_Hanja
        return Qt::Key_Hangul_Hanja;
    case 0xFF50: // XK_Home
        return Qt::Key_Home;
    case 0xFF51: // XK_Left
        return Qt::Key_Left;
    case 0xFF52: // XK_Up
        return Qt::Key_Up;
    case 0xFF53: // XK_Right
        return Qt::Key_Right;
    case 0xFF54: // XK_Down
        return Qt::Key_Down;
    case 0xFF55: // XK_Prior
        return Qt::Key_PageUp;
    case 0xFF56: // XK_Next
        return Qt::Key_PageDown;
    case 0xFF57: // XK_End
        return Qt::Key_End;
    case 0xFF60: // XK_Select
        return Qt::Key_Select;
    case 0xFF61: // XK_Print
        return Qt::Key_Print;
    case 0xFF62: // XK_Execute
        return Qt::Key_Execute;
    case 0xFF63: // XK_Insert
        return Qt::Key_Insert;
    case 0xFF67: // XK_Menu
        return Qt::Key_Menu;
    case 0xFF6A: // XK_Help
        return Qt::Key_Help;
    case 0xFF7F: // XK_Num_Lock
        return Qt::Key_NumLock;
    case 0xFFFF: // XK_Delete
        return Qt::Key_Delete;
    // Left and right are merged here already, so a keysym does not yield the codes 160 to 165 that
    // commonKey folds.
    case 0xFFE1: // XK_Shift_L
    case 0xFFE2: // XK_Shift_R
        return Qt::Key_Shift;
    case 0xFFE3: // XK_Control_L
    case 0xFFE4: // XK_Control_R
        return Qt::Key_Control;
    case 0xFFE5: // XK_Caps_Lock
        return Qt::Key_CapsLock;
    case 0xFFE7: // XK_Meta_L
    case 0xFFE8: // XK_Meta_R
    case 0xFFEB: // XK_Super_L
    case 0xFFEC: // XK_Super_R
        return Qt::Key_Meta;
    case 0xFFE9: // XK_Alt_L
    case 0xFFEA: // XK_Alt_R
        return Qt::Key_Alt;

    // The keypad's other keys.
    case 0xFF8D: // XK_KP_Enter
        return keypad | Qt::Key_Enter;
    case 0xFFAA: // XK_KP_Multiply
        return keypad | Qt::Key_Asterisk;
    case 0xFFAB: // XK_KP_Add
        return keypad | Qt::Key_Plus;
    // Separator and Decimal both end as VK_DECIMAL, 0x6E, in keypadKey.
    case 0xFFAC: // XK_KP_Separator
        return keypad | Qt::Key_Comma;
    case 0xFFAD: // XK_KP_Subtract
        return keypad | Qt::Key_Minus;
    case 0xFFAE: // XK_KP_Decimal
        return keypad | Qt::Key_Period;
    case 0xFFAF: // XK_KP_Divide
        return keypad | Qt::Key_Slash;
    case 0xFF95: // XK_KP_Home
        return keypad | Qt::Key_Home;
    case 0xFF96: // XK_KP_Left
        return keypad | Qt::Key_Left;
    case 0xFF97: // XK_KP_Up
        return keypad | Qt::Key_Up;
    case 0xFF98: // XK_KP_Right
        return keypad | Qt::Key_Right;
    case 0xFF99: // XK_KP_Down
        return keypad | Qt::Key_Down;
    case 0xFF9A: // XK_KP_Prior
        return keypad | Qt::Key_PageUp;
    case 0xFF9B: // XK_KP_Next
        return keypad | Qt::Key_PageDown;
    case 0xFF9C: // XK_KP_End
        return keypad | Qt::Key_End;
    // The keypad's middle key with Num Lock off ends as 12 through mainKey, since keypadKey has no
    // Key_Clear.
    case 0xFF9D: // XK_KP_Begin
        return keypad | Qt::Key_Clear;
    case 0xFF9E: // XK_KP_Insert
        return keypad | Qt::Key_Insert;
    case 0xFF9F: // XK_KP_Delete
        return keypad | Qt::Key_Delete;
    default:
        return 0;
    }
}

} // namespace

uint16_t VirtualKeyMap::X11KeySymToVirtualKey(uint32_t keySym)
{
    // For XK_KP_Add, 0xFFAB, the key is the flag with Key_Plus, which gives 0x6B; the plain plus
    // keysym, 0x2B, gives 187.
    const int key = qtKeyOfKeySym(keySym);
    return key == 0 ? 0 : QtKeyToVirtualKey(key);
}

uint16_t VirtualKeyMap::QtKeyToVirtualKey(int keyValue)
{
    if (keyValue & Qt::KeypadModifier) {
        const int key = keyValue & ~int(Qt::KeypadModifier);
        // keypadKey goes first because mainKey knows the same signs under other codes: asked
        // alone, it would turn the keypad's asterisk into 56, the main 8 key.
        if (const uint16_t code = keypadKey(key))
            return code;
        return mainKey(key);
    }
    return mainKey(keyValue);
}

uint16_t VirtualKeyMap::commonKey(uint16_t virtualKey)
{
    // The three results are not themselves cases, so a second pass changes nothing.
    switch (virtualKey) {
    case 0xA0: // VK_LSHIFT
    case 0xA1: // VK_RSHIFT
        return kShift;
    case 0xA2: // VK_LCONTROL
    case 0xA3: // VK_RCONTROL
        return kControl;
    case 0xA4: // VK_LMENU
    case 0xA5: // VK_RMENU
        return kAlt;
    default:
        return virtualKey;
    }
}

bool VirtualKeyMap::isSameKey(uint16_t first, uint16_t second)
{
    // Testing first is enough: commonKey gives 0 only for 0, so a second of 0 cannot equal it.
    // Right Shift, 0xA1, and plain Shift, 16, match.
    return first != 0 && commonKey(first) == commonKey(second);
}
