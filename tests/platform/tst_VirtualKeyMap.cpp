/*
 * Checks the translation of Qt keys and of X11 key symbols into Windows virtual-key codes, and the
 * test whether two codes mean the same key. A function ending in _data fills a table, and the
 * function of the same name runs once for each of its rows. Both translations have to agree on a
 * key, so F1 is 112 in both tables, because codes from one side are compared with codes from the
 * other. Zero stands for "no key" throughout: a key without a code translates to it, and it
 * matches nothing, not even itself.
 */
#include "support/TestMain.h"

#include "platform/VirtualKeyMap.h"

#include <QtTest>

class tst_VirtualKeyMap : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");

        // Qt marks a key of the number pad with this bit in the key value; with it Key_5 has to
        // give 0x65, without it the 5 of the main block, 53.
        const int num = Qt::KeypadModifier;
        QTest::newRow("A") << int(Qt::Key_A) << 65;
        QTest::newRow("Z") << int(Qt::Key_Z) << 90;
        QTest::newRow("0") << int(Qt::Key_0) << 48;
        QTest::newRow("9") << int(Qt::Key_9) << 57;
        // Qt reports the character typed with Shift, while a virtual-key code names the physical
        // key. On the US layout "!" sits on the 1 key, so the result is 49, the code of "1".
        QTest::newRow("! is the 1 key") << int(Qt::Key_Exclam) << 49;
        QTest::newRow(") is the 0 key") << int(Qt::Key_ParenRight) << 48;
        QTest::newRow("( is the 9 key") << int(Qt::Key_ParenLeft) << 57;
        QTest::newRow("@ is the 2 key") << int(Qt::Key_At) << 50;
        QTest::newRow("* is the 8 key") << int(Qt::Key_Asterisk) << 56;
        QTest::newRow("space") << int(Qt::Key_Space) << 32;
        // Both characters of a punctuation key share one code: the colon gives 186 here, as the
        // semicolon does in the key symbol table.
        QTest::newRow("colon") << int(Qt::Key_Colon) << 186;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 187;
        QTest::newRow("less") << int(Qt::Key_Less) << 188;
        QTest::newRow("underscore") << int(Qt::Key_Underscore) << 189;
        QTest::newRow("period") << int(Qt::Key_Period) << 190;
        QTest::newRow("question") << int(Qt::Key_Question) << 191;
        QTest::newRow("tilde") << int(Qt::Key_AsciiTilde) << 192;
        QTest::newRow("brace left") << int(Qt::Key_BraceLeft) << 219;
        QTest::newRow("bar") << int(Qt::Key_Bar) << 220;
        QTest::newRow("bracket right") << int(Qt::Key_BracketRight) << 221;
        QTest::newRow("quote") << int(Qt::Key_QuoteDbl) << 222;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 27;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << 9;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 13;
        // 42 is the Print key's code, which Windows keeps apart from 44 for Print Screen.
        QTest::newRow("Print") << int(Qt::Key_Print) << 42;
        QTest::newRow("Down") << int(Qt::Key_Down) << 40;
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 34;
        QTest::newRow("Control") << int(Qt::Key_Control) << 17;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << 16;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << 18;
        QTest::newRow("Meta") << int(Qt::Key_Meta) << 91;
        QTest::newRow("NumLock") << int(Qt::Key_NumLock) << 144;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112;
        QTest::newRow("F12") << int(Qt::Key_F12) << 123;
        // The function keys run without a gap from F1 at 112, so F24 is 112 + 23 = 135. It is the
        // last one with a code; F25 further down gives 0.
        QTest::newRow("F24") << int(Qt::Key_F24) << 135;
        QTest::newRow("Hangul_Hanja") << int(Qt::Key_Hangul_Hanja) << 25;
        QTest::newRow("Kana_Shift") << int(Qt::Key_Kana_Shift) << 21;
        QTest::newRow("Execute") << int(Qt::Key_Execute) << 43;

        // The keypad's digits and operators have codes of their own; its other keys those they stand for.
        QTest::newRow("keypad 0") << (num | Qt::Key_0) << 0x60;
        QTest::newRow("keypad 5") << (num | Qt::Key_5) << 0x65;
        QTest::newRow("keypad 9") << (num | Qt::Key_9) << 0x69;
        QTest::newRow("keypad *") << (num | Qt::Key_Asterisk) << 0x6A;
        QTest::newRow("keypad +") << (num | Qt::Key_Plus) << 0x6B;
        QTest::newRow("keypad -") << (num | Qt::Key_Minus) << 0x6D;
        // Which of the two characters the decimal key types depends on the keyboard's language, so
        // point and comma both give 0x6E.
        QTest::newRow("keypad decimal point") << (num | Qt::Key_Period) << 0x6E;
        QTest::newRow("keypad decimal comma") << (num | Qt::Key_Comma) << 0x6E;
        QTest::newRow("keypad /") << (num | Qt::Key_Slash) << 0x6F;
        QTest::newRow("keypad Enter") << (num | Qt::Key_Enter) << 13;
        QTest::newRow("keypad Home, Num Lock off") << (num | Qt::Key_Home) << 36;
        QTest::newRow("keypad Insert, Num Lock off") << (num | Qt::Key_Insert) << 45;
        // Without Num Lock the middle key reports Clear, whose code is 12, not the 0x65 of the
        // digit.
        QTest::newRow("keypad 5, Num Lock off") << (num | Qt::Key_Clear) << 12;

        // Keys the table does not hold, and values that still carry a modifier.
        QTest::newRow("F25") << int(Qt::Key_F25) << 0;
        QTest::newRow("a letter with an accent") << int(Qt::Key_Adiaeresis) << 0;
        QTest::newRow("unknown") << int(Qt::Key_unknown) << 0;
        QTest::newRow("no key") << 0 << 0;
        // The keypad bit is the one modifier accepted in the value. A caller has to strip the
        // others first: Shift with A gives 0, not 65.
        QTest::newRow("Shift left in the value") << (int(Qt::SHIFT) | Qt::Key_A) << 0;
        QTest::newRow("Meta left in the value") << (int(Qt::META) | Qt::Key_F2) << 0;
        QTest::newRow("keypad with Shift left in the value") << (num | int(Qt::SHIFT) | Qt::Key_1) << 0;
        QTest::newRow("modifiers only") << (int(Qt::SHIFT) | int(Qt::ALT)) << 0;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, code);
        // QCOMPARE needs both sides to have one type, hence the conversion to int, which also
        // makes a failure print as a number.
        QCOMPARE(int(VirtualKeyMap::QtKeyToVirtualKey(key)), code);
    }

    // The keys of an X display's keyboard map, as the system-wide key watch reads them, get the codes the
    // talk-key dialog stores for the same keys.
    void keySyms_data()
    {
        QTest::addColumn<uint>("keySym");
        QTest::addColumn<int>("code");

        // For Latin letters the key symbol is the character code, so both cases have to fold into
        // one key: 0x61 and 0x41 give 65.
        QTest::newRow("a") << 0x61u << 65;
        QTest::newRow("z") << 0x7Au << 90;
        QTest::newRow("A") << 0x41u << 65;
        QTest::newRow("1") << 0x31u << 49;
        QTest::newRow("space") << 0x20u << 32;
        QTest::newRow("semicolon") << 0x3Bu << 186;
        QTest::newRow("grave") << 0x60u << 192;
        // The symbols of the function keys are consecutive as well: 0xFFD5 - 0xFFBE = 23, and 112
        // + 23 = 135 for F24.
        QTest::newRow("F1") << 0xFFBEu << 112;
        QTest::newRow("F2") << 0xFFBFu << 113;
        QTest::newRow("F24") << 0xFFD5u << 135;
        // The translation gives the code without a side, 17 for both Ctrl keys, although Windows
        // also has 0xA2 and 0xA3 for left and right.
        QTest::newRow("Control_L") << 0xFFE3u << 17;
        QTest::newRow("Control_R") << 0xFFE4u << 17;
        QTest::newRow("Shift_R") << 0xFFE2u << 16;
        QTest::newRow("Alt_L") << 0xFFE9u << 18;
        QTest::newRow("Super_L") << 0xFFEBu << 91;
        QTest::newRow("Escape") << 0xFF1Bu << 27;
        QTest::newRow("Return") << 0xFF0Du << 13;
        QTest::newRow("Prior") << 0xFF55u << 33;
        QTest::newRow("Delete") << 0xFFFFu << 46;
        QTest::newRow("Caps_Lock") << 0xFFE5u << 20;
        QTest::newRow("KP_0") << 0xFFB0u << 0x60;
        QTest::newRow("KP_9") << 0xFFB9u << 0x69;
        QTest::newRow("KP_Multiply") << 0xFFAAu << 0x6A;
        QTest::newRow("KP_Decimal") << 0xFFAEu << 0x6E;
        QTest::newRow("KP_Enter") << 0xFF8Du << 13;
        QTest::newRow("KP_Home") << 0xFF95u << 36;
        QTest::newRow("KP_Begin") << 0xFF9Du << 12;
        QTest::newRow("ISO_Level3_Shift") << 0xFE03u << 0;
        // The letter is a valid symbol within Latin-1, yet it has no code, so the character value
        // 0xE4 must not come through as one.
        QTest::newRow("adiaeresis") << 0xE4u << 0;
        QTest::newRow("NoSymbol") << 0u << 0;
    }

    void keySyms()
    {
        QFETCH(uint, keySym);
        QFETCH(int, code);
        QCOMPARE(int(VirtualKeyMap::X11KeySymToVirtualKey(keySym)), code);
    }

    void sameKey_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("same");

        QTest::newRow("F2 and F2") << 0x71 << 0x71 << true;
        QTest::newRow("F2 and F3") << 0x71 << 0x72 << false;
        // Codes with a side count as the key without one: 0xA2 and 0xA3 both stand for 17. The
        // rows below pair sides with the plain code and check that different modifiers stay apart.
        QTest::newRow("left and right Ctrl") << 0xA2 << 0xA3 << true;
        QTest::newRow("Ctrl and right Ctrl") << 17 << 0xA3 << true;
        QTest::newRow("left Shift and Shift") << 0xA0 << 16 << true;
        QTest::newRow("right Alt and Alt") << 0xA5 << 18 << true;
        QTest::newRow("Ctrl and Shift") << 0xA2 << 0xA1 << false;
        QTest::newRow("Alt and left Ctrl") << 18 << 0xA2 << false;
        // Two unset keys are equal as numbers but do not match, so a key that was not chosen
        // cannot be taken for one that has no code.
        QTest::newRow("no key and no key") << 0 << 0 << false;
        QTest::newRow("no key and F2") << 0 << 0x71 << false;
    }

    void sameKey()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, same);
        QCOMPARE(VirtualKeyMap::isSameKey(uint16_t(first), uint16_t(second)), same);
        // The comparison has to give the same answer in either order, so every row is checked both
        // ways round.
        QCOMPARE(VirtualKeyMap::isSameKey(uint16_t(second), uint16_t(first)), same);
    }
};

HALVI_TEST_MAIN(tst_VirtualKeyMap)
#include "tst_VirtualKeyMap.moc"
