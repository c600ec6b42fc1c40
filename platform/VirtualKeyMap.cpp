#include "platform/VirtualKeyMap.h"

#include <Qt>

namespace {

// The keypad's digits and operators, which Windows tells apart from the main keyboard's.
uint16_t keypadKey(int key)
{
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
    default:
        return 0;
    }
}

uint16_t mainKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint16_t(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(112 + (key - Qt::Key_F1));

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

} // namespace

uint16_t VirtualKeyMap::QtKeyToVirtualKey(int keyValue)
{
    if (keyValue & Qt::KeypadModifier) {
        const int key = keyValue & ~int(Qt::KeypadModifier);
        if (const uint16_t code = keypadKey(key))
            return code;
        return mainKey(key);
    }
    return mainKey(keyValue);
}

uint16_t VirtualKeyMap::commonKey(uint16_t virtualKey)
{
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
    return first != 0 && commonKey(first) == commonKey(second);
}
