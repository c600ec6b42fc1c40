/*
 * Checks the free functions of app/StringHelpers.h: conversion between ANSI, UTF-8 and UTF-16,
 * case folding, trimming, display width, replacing, splitting and URL encoding. Many tests come in
 * pairs, a _data slot that fills a table and a slot of the same name that Qt Test runs once for
 * each row. The tables hold Qt types; the small converters at the top turn them into standard
 * strings for the call and back again for the comparison. Functions with an output argument are
 * also tried with stale content in it, or with the input itself as output. The tests share nothing
 * but two constant strings, so they do not depend on their order.
 */
#include "support/TestMain.h"

#include "app/StringHelpers.h"

#include <algorithm>
#include <climits>

namespace {

// The length is passed along instead of searching for a terminator, so a zero unit inside the text
// survives. It counts UTF-16 units, not characters: kEmoji gives a string of size 2.
std::u16string w(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// Takes the length explicitly for the same reason as w(). An empty result equals QString() in a
// comparison, since QString treats null and empty as equal, so rows may write QString() for
// "nothing expected".
QString q(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

std::string s(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The counted constructor copies all bytes, also NUL and those above 127, so comparisons are byte
// for byte with no decoding in between.
QByteArray b(const std::string &text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

QStringList list(const std::vector<std::u16string> &pieces)
{
    QStringList out;
    for (const auto &piece : pieces)
        out << q(piece);
    return out;
}

// Latin-1 maps each byte to the unit of the same value, so this form is exact for the ASCII rows
// it serves and does not decode multi-byte text.
QStringList list(const std::vector<std::string> &pieces)
{
    QStringList out;
    for (const auto &piece : pieces)
        out << QString::fromLatin1(piece.data(), static_cast<int>(piece.size()));
    return out;
}

// Reduces a comparison result to -1, 0 or 1, because the tests fix only its sign. For 7 it
// computes 1 - 0 = 1, for -3 it computes 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

const QString kWide = QStringLiteral("\u4E2D"); // one CJK character, display width 2
// Lies beyond U+FFFF, so it takes two units, a surrogate pair. That makes it the test value
// wherever code could split a character by handling units singly.
const QString kEmoji = QString::fromUtf16(u"\U0001F600");

} // namespace

class tst_StringHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name through the meta object. A slot ending in _data is no test
    // of its own; it runs before its partner and supplies the rows.
    void ansiConversion_data();
    void ansiConversion();
    void ansiKeepsTextAroundUnmappableUnit();
    void utf8Conversion();
    void intToWStr_data();
    void intToWStr();
    void hexDigitChar();

    void caseFolding();
    void compareIgnoringCase_data();
    void compareIgnoringCase();
    void digitsAndAscii();

    void wideTrim_data();
    void wideTrim();
    void wideTrimSetIsExactly27Units();
    void narrowTrim_data();
    void narrowTrim();
    void trimWrappers();

    void showWidth();
    void cutToWidth_data();
    void cutToWidth();

    void replace_data();
    void replace();
    void replaceAllForms();

    void split_data();
    void split();
    void splitAppendsToOut();
    void splitBy_data();
    void splitBy();

    void urlEncode_data();
    void urlEncode();
    void wideUrlEncodeUsesUtf8();
};

// The expected bytes are those of GB18030, where U+4E2D is D6 D0 and characters beyond U+FFFF take
// four bytes. Each row is used in both directions, so only text that converts without loss belongs
// here.
void tst_StringHelpers::ansiConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII") << QStringLiteral("abc 123") << QByteArray("abc 123");
    // The byte literal is split before "ab" because a hex escape swallows every hex digit after
    // it, and a and b are hex digits: "\xC4ab" would be one oversized escape.
    QTest::newRow("Chinese in two bytes each") << QStringLiteral("\u4E2D\u6587ab")
                                               << QByteArray("\xD6\xD0\xCE\xC4"
                                                             "ab");
    QTest::newRow("beyond the 16-bit range in four bytes") << kEmoji << QByteArray("\x94\x39\xFC\x36");
}

void tst_StringHelpers::ansiConversion()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);

    QCOMPARE(b(UnicodeToAnsi(w(text))), ansi);
    QCOMPARE(q(AnsiToUnicode(s(ansi))), text);
}

void tst_StringHelpers::ansiKeepsTextAroundUnmappableUnit()
{
    // A lone surrogate has no place in any code page: it alone is replaced, the text around it stays.
    const std::u16string text = u"ab\xD800"
                                u"cd\u4E2D";
    // Only the lone surrogate becomes "?". The character after it still converts to its two bytes,
    // which shows that conversion goes on past the bad unit.
    QCOMPARE(b(UnicodeToAnsi(text)), QByteArray("ab?cd\xD6\xD0"));

    // Invalid bytes do not empty the text either.
    const std::u16string back = AnsiToUnicode(s(QByteArray("a\xFF"
                                                           "b")));
    // The size is checked first because front() and back() are undefined on an empty string. What
    // stands in for the bad byte is left open; only the two good letters are fixed.
    QVERIFY(back.size() >= 2);
    QCOMPARE(back.front(), u'a');
    QCOMPARE(back.back(), u'b');
}

void tst_StringHelpers::utf8Conversion()
{
    // Covers all four UTF-8 lengths: the characters take 1, 2, 3 and 4 bytes, 10 in total. Qt's
    // own toUtf8() serves as the reference.
    const QString text = QStringLiteral("a\u00E9\u4E2D") + kEmoji;
    const std::string utf8 = UnicodeToUtf8(w(text));
    QCOMPARE(b(utf8), text.toUtf8());
    QCOMPARE(q(Utf8ToUnicode(utf8)), text);
    QVERIFY(UnicodeToUtf8(u"").empty());
    QVERIFY(Utf8ToUnicode("").empty());

    // A broken sequence is replaced, not the whole text.
    const std::u16string broken = Utf8ToUnicode(s(QByteArray("x\xC3y")));
    // C3 opens a two-byte sequence, but y is no continuation byte. The y must therefore come out
    // as itself and not be swallowed as the second half of the broken character.
    QCOMPARE(broken.front(), u'x');
    QCOMPARE(broken.back(), u'y');
}

void tst_StringHelpers::intToWStr_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << QStringLiteral("0");
    QTest::newRow("positive") << 4096 << QStringLiteral("4096");
    QTest::newRow("negative") << -17 << QStringLiteral("-17");
    // The magnitude of INT_MIN does not fit an int, so a conversion that negates the value first
    // and then writes its digits would overflow on this row.
    QTest::newRow("smallest") << INT_MIN << QStringLiteral("-2147483648");
    QTest::newRow("largest") << INT_MAX << QStringLiteral("2147483647");
}

void tst_StringHelpers::intToWStr()
{
    QFETCH(int, value);
    QFETCH(QString, expected);

    QCOMPARE(q(IntToWStr(value)), expected);
}

// Runs through every value a half byte can have. Values from 10 on must give upper-case letters,
// 10 giving A and 15 giving F, the form the URL encoding rows expect as well.
void tst_StringHelpers::hexDigitChar()
{
    QString digits;
    for (int value = 0; value < 16; ++value)
        digits += QLatin1Char(HexDigitChar(static_cast<std::uint8_t>(value)));
    QCOMPARE(digits, QStringLiteral("0123456789ABCDEF"));
}

void tst_StringHelpers::caseFolding()
{
    // In place: the argument changes and the copy returned matches it.
    std::string narrow = "MiXeD 1_Z";
    QCOMPARE(b(StrToLower(narrow)), QByteArray("mixed 1_z"));
    QCOMPARE(b(narrow), QByteArray("mixed 1_z"));
    // Works on the string the previous call already lowered, so every letter has to change here.
    // The digit and the underscore pass through both calls unaltered.
    QCOMPARE(b(StrToUpper(narrow)), QByteArray("MIXED 1_Z"));

    // Bytes of a multi-byte ANSI character are never touched.
    const std::string ansi = s(QByteArray("A\xC1\xD6\xD0z"));
    QCOMPARE(b(StrToLowerCopy(ansi)), QByteArray("a\xC1\xD6\xD0z"));
    QCOMPARE(b(StrToUpperCopy(ansi)), QByteArray("A\xC1\xD6\xD0Z"));
    // The Copy forms leave their argument alone, unlike StrToLower and StrToUpper, which change it
    // and return the result too.
    QCOMPARE(b(ansi), QByteArray("A\xC1\xD6\xD0z"));

    // Has an ASCII letter pair, an accented Latin letter, a Cyrillic letter and a CJK character.
    // The first three kinds fold, the last has no case and must stay.
    std::u16string wide = u"Ab\u00C4\u0414\u4E2D";
    QCOMPARE(q(WStrToLower(wide)), QStringLiteral("ab\u00E4\u0434\u4E2D"));
    QCOMPARE(q(wide), QStringLiteral("ab\u00E4\u0434\u4E2D"));
    QCOMPARE(q(WStrToUpper(wide)), QStringLiteral("AB\u00C4\u0414\u4E2D"));

    // Units fold one by one: the halves of a surrogate pair stay as they are, and the length never changes.
    const std::u16string pair = u"X\U00010400";
    // U+10400 does have a lower-case form, U+10428, but it is reachable only by looking at both
    // halves together. Folding single units leaves it as it is, and only the X changes.
    QCOMPARE(q(WStrToLowerCopy(pair)), QString::fromUtf16(u"x\U00010400"));
    QCOMPARE(q(WStrToUpperCopy(u"ZELAUDIO://ACTION=")), QStringLiteral("ZELAUDIO://ACTION="));
    QCOMPARE(q(WStrToLowerCopy(u"ZELAUDIO://ACTION=")), QStringLiteral("zelaudio://action="));
}

void tst_StringHelpers::compareIgnoringCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expectedSign");

    QTest::newRow("equal but for case") << QStringLiteral("EnterZone") << QStringLiteral("enterzone") << 0;
    QTest::newRow("both empty") << QString() << QString() << 0;
    // Fails if case is not folded: by raw value B (0x42) comes before a (0x61), which would make
    // "apple" the greater one.
    QTest::newRow("less") << QStringLiteral("apple") << QStringLiteral("Banana") << -1;
    QTest::newRow("greater") << QStringLiteral("b") << QStringLiteral("A") << 1;
    // All units of the shorter text match, so the length decides. The next row is the mirror case.
    QTest::newRow("prefix is less") << QStringLiteral("ab") << QStringLiteral("ABC") << -1;
    QTest::newRow("longer is greater") << QStringLiteral("abc") << QStringLiteral("AB") << 1;
    // Letters compare in their lower-case form, so "_" (between the two cases) sorts before "a".
    QTest::newRow("underscore before letters") << QStringLiteral("_") << QStringLiteral("A") << -1;
}

// Each row is compared in both argument orders, where swapping must flip the sign, and with both
// the wide and the narrow function. Rows need to be ASCII so that both forms see the same values.
// The fetched variable b hides the converter b() inside this method.
void tst_StringHelpers::compareIgnoringCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expectedSign);

    QCOMPARE(sign(WStrICmp(w(a), w(b))), expectedSign);
    QCOMPARE(sign(WStrICmp(w(b), w(a))), -expectedSign);
    QCOMPARE(sign(StrICmp(a.toStdString(), b.toStdString())), expectedSign);
    QCOMPARE(sign(StrICmp(b.toStdString(), a.toStdString())), -expectedSign);
}

void tst_StringHelpers::digitsAndAscii()
{
    QVERIFY(IsAsciiChar(0));
    QVERIFY(IsAsciiChar(127));
    // 127 and 128 are the two sides of the boundary; the next line adds a unit well above the
    // range of a byte.
    QVERIFY(!IsAsciiChar(128));
    QVERIFY(!IsAsciiChar(0x4E2D));

    // An empty text does not count as digits. Signs, blanks and digits outside 0 to 9 are refused
    // too, so a true result means at least one character and nothing but ASCII digits.
    QVERIFY(!WStrIsDigits(u""));
    QVERIFY(WStrIsDigits(u"0123456789"));
    QVERIFY(!WStrIsDigits(u"12a"));
    QVERIFY(!WStrIsDigits(u" 12"));
    QVERIFY(!WStrIsDigits(u"-1"));
    QVERIFY(!WStrIsDigits(u"\uFF11")); // full-width one
}

// The flags say which ends may be cut, the result says which ends really lost something. " ab"
// with both ends asked therefore yields only kTrimLeft.
void tst_StringHelpers::wideTrim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("result");

    // A text of nothing but blanks reports every end that was asked for, though one pass from the
    // left already removes it all. The next row shows the same with one end asked.
    QTest::newRow("three blanks") << QStringLiteral("   ") << int(kTrimBoth) << QString() << int(kTrimBoth);
    QTest::newRow("blanks, left only") << QStringLiteral("   ") << int(kTrimLeft) << QString() << int(kTrimLeft);
    QTest::newRow("empty") << QString() << int(kTrimBoth) << QString() << 0;
    QTest::newRow("nothing to cut") << QStringLiteral("ab") << int(kTrimBoth) << QStringLiteral("ab") << 0;
    QTest::newRow("left cut") << QStringLiteral(" ab") << int(kTrimBoth) << QStringLiteral("ab") << int(kTrimLeft);
    QTest::newRow("right cut") << QStringLiteral("ab\t") << int(kTrimBoth) << QStringLiteral("ab") << int(kTrimRight);
    QTest::newRow("both cut") << QStringLiteral(" a b ") << int(kTrimBoth) << QStringLiteral("a b") << int(kTrimBoth);
    QTest::newRow("left asked only") << QStringLiteral(" ab ") << int(kTrimLeft) << QStringLiteral("ab ")
                                     << int(kTrimLeft);
    QTest::newRow("right asked only") << QStringLiteral(" ab ") << int(kTrimRight) << QStringLiteral(" ab")
                                      << int(kTrimRight);
    // With no flag set the text is copied unchanged, blanks included, and the result is 0.
    QTest::newRow("no end asked") << QStringLiteral(" ab ") << 0 << QStringLiteral(" ab ") << 0;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000word\u3000") << int(kTrimBoth) << QStringLiteral("word")
                                       << int(kTrimBoth);
    QTest::newRow("mixed white space") << QStringLiteral("\u00A0\u2028\r\nx\u202F\u205F\u0085") << int(kTrimBoth)
                                       << QStringLiteral("x") << int(kTrimBoth);
    QTest::newRow("zero-width space is not white space")
        << QStringLiteral("\u200Bx") << int(kTrimBoth) << QStringLiteral("\u200Bx") << 0;
    QTest::newRow("one character") << QStringLiteral("x") << int(kTrimBoth) << QStringLiteral("x") << 0;
}

void tst_StringHelpers::wideTrim()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    QFETCH(int, result);

    // Starts with content so that a call which leaves the output alone, for example because
    // nothing was cut or the text is empty, is caught.
    std::u16string out = u"stale";
    QCOMPARE(WStrTrim(w(text), flags, out), result);
    QCOMPARE(q(out), expected);

    // The text may be its own output.
    std::u16string same = w(text);
    // Here input and output are one object. Clearing or overwriting the output before the input
    // has been read would lose the text.
    QCOMPARE(WStrTrim(same, flags, same), result);
    QCOMPARE(q(same), expected);
}

// Tries every 16-bit unit as a text of its own and collects those that trim to nothing. The
// expected set is 11 listed units, 5 from 0x0009 to 0x000D and 11 from 0x2000 to 0x200A, 27
// together. U+200B is not among them, but U+200C is.
void tst_StringHelpers::wideTrimSetIsExactly27Units()
{
    QList<int> expected = { 0x0085, 0x00A0, 0x1680, 0x180E, 0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0x0020 };
    for (int unit = 0x0009; unit <= 0x000D; ++unit)
        expected << unit;
    for (int unit = 0x2000; unit <= 0x200A; ++unit)
        expected << unit;
    // The loop below finds units in rising order and list comparison depends on order, so the
    // expected list must be sorted as well.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(expected.size(), 27);

    QList<int> trimmed;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        std::u16string out;
        WStrTrim(std::u16string(1, static_cast<char16_t>(unit)), kTrimBoth, out);
        if (out.empty())
            trimmed << unit;
    }
    QCOMPARE(trimmed, expected);
}

void tst_StringHelpers::narrowTrim_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("result");

    QTest::newRow("all six white-space bytes")
        << QByteArray("\t\n\v\f\r x \r\n\t") << int(kTrimBoth) << QByteArray("x") << int(kTrimBoth);
    // Only the right end is asked for, yet the whole text goes, since trimming from the right
    // meets no other byte. The result names the right end alone.
    QTest::newRow("only white space") << QByteArray(" \t ") << int(kTrimRight) << QByteArray() << int(kTrimRight);
    QTest::newRow("empty") << QByteArray() << int(kTrimBoth) << QByteArray() << 0;
    QTest::newRow("right only") << QByteArray(" x ") << int(kTrimRight) << QByteArray(" x") << int(kTrimRight);
    // A byte above 127 is part of an ANSI character, never white space.
    QTest::newRow("high bytes stay") << QByteArray("\xA0x\xA1") << int(kTrimBoth) << QByteArray("\xA0x\xA1") << 0;
}

// Same two checks as wideTrim(), on bytes. The sets differ: the unit U+00A0 is trimmed from wide
// text, while the byte A0 stays here because it can be half of a two-byte character.
void tst_StringHelpers::narrowTrim()
{
    QFETCH(QByteArray, text);
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    QFETCH(int, result);

    std::string out = "stale";
    QCOMPARE(StrTrim(s(text), flags, out), result);
    QCOMPARE(b(out), expected);

    std::string same = s(text);
    QCOMPARE(StrTrim(same, flags, same), result);
    QCOMPARE(b(same), expected);
}

void tst_StringHelpers::trimWrappers()
{
    std::string narrow = "  a b\t";
    // The in-place forms change their argument and also return the result, so both are compared.
    // The blank inside "a b" stays, as trimming works on the ends only.
    QCOMPARE(b(StrTrimInPlace(narrow)), QByteArray("a b"));
    QCOMPARE(b(narrow), QByteArray("a b"));
    QCOMPARE(b(StrTrimmed(" x\n")), QByteArray("x"));

    std::u16string wide = u"\u3000 a b \u3000";
    QCOMPARE(q(WStrTrimInPlace(wide)), QStringLiteral("a b"));
    QCOMPARE(q(wide), QStringLiteral("a b"));
    QCOMPARE(q(WStrTrimmed(u"\u2000x\u2000")), QStringLiteral("x"));

    std::u16string right = u"  x  ";
    // Cuts the right end only; the two leading blanks have to remain.
    WStrTrimRight(right);
    QCOMPARE(q(right), QStringLiteral("  x"));

    // A custom set.
    std::u16string out;
    // The given set takes the place of white space. Hyphens are removed from both ends, so both
    // flags come back.
    QCOMPARE(WStrTrimSet(u"--x-", u"-", kTrimBoth, out), int(kTrimBoth));
    QCOMPARE(q(out), QStringLiteral("x"));
    std::string narrowOut;
    // Both ends are asked for, but only dots on the left exist, so the result is kTrimLeft.
    QCOMPARE(StrTrimSet("..x", ".", kTrimBoth, narrowOut), int(kTrimLeft));
    QCOMPARE(b(narrowOut), QByteArray("x"));
}

// Width is counted by unit: 1 up to 0x7F, 2 above. "a" followed by a CJK character gives 1 + 2 =
// 3.
void tst_StringHelpers::showWidth()
{
    QCOMPARE(WStrShowWidth(w(QStringLiteral("a") + kWide)), 3);
    QCOMPARE(WStrShowWidth(u"a\u4E2D"), 3);
    // The cast selects the pointer overload. A null pointer counts as empty text.
    QCOMPARE(WStrShowWidth(static_cast<const char16_t *>(nullptr)), 0);
    QCOMPARE(WStrShowWidth(u""), 0);
    QCOMPARE(WStrShowWidth(u"\x7F"), 1);
    QCOMPARE(WStrShowWidth(u"\x80"), 2);
    QCOMPARE(WStrShowWidth(u"\u00E9"), 2); // every unit above 127 counts 2
    QCOMPARE(WStrShowWidth(w(kEmoji)), 4); // two units
}

void tst_StringHelpers::cutToWidth_data()
{
    QTest::addColumn<QString>("text");
    // Qt Test checks the type of each value in a row against its column, hence the u suffix on the
    // widths below.
    QTest::addColumn<uint>("maxWidth");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("width");

    const QString three = kWide + kWide + kWide;
    // Two wide characters take 4 and a third would make 6, over the limit of 5. The returned width
    // is that of the text kept, 4, not the limit.
    QTest::newRow("three wide to 5") << three << 5u << kWide + kWide << 4;
    QTest::newRow("three wide to 4") << three << 4u << kWide + kWide << 4;
    QTest::newRow("three wide fit exactly") << three << 6u << three << 6;
    QTest::newRow("room to spare") << three << 100u << three << 6;
    QTest::newRow("wide one left out whole")
        << QStringLiteral("a") + kWide + QStringLiteral("b") << 2u << QStringLiteral("a") << 1;
    QTest::newRow("width 0") << QStringLiteral("abc") << 0u << QString() << 0;
    QTest::newRow("empty") << QString() << 5u << QString() << 0;
    // The letter and the first half of the pair would fill the limit exactly, 1 + 2 = 3, but that
    // would leave half a character. Both halves are dropped and the width falls back to 1.
    QTest::newRow("surrogate pair never halved") << QStringLiteral("a") + kEmoji << 3u << QStringLiteral("a") << 1;
    QTest::newRow("surrogate pair fits") << QStringLiteral("a") + kEmoji << 5u << QStringLiteral("a") + kEmoji << 5;
}

// Called once with a separate, pre-filled output and once with the text as its own output, where
// the input must not be lost before it has been measured.
void tst_StringHelpers::cutToWidth()
{
    QFETCH(QString, text);
    QFETCH(uint, maxWidth);
    QFETCH(QString, expected);
    QFETCH(int, width);

    std::u16string out = u"stale";
    QCOMPARE(WStrCutToWidth(w(text), out, maxWidth), width);
    QCOMPARE(q(out), expected);

    std::u16string same = w(text);
    QCOMPARE(WStrCutToWidth(same, same, maxWidth), width);
    QCOMPARE(q(same), expected);
}

void tst_StringHelpers::replace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("expected");

    // Each of the three letters becomes two, giving six. Searching the inserted text again would
    // find a new match each time and never finish.
    QTest::newRow("inserted text not searched again") << QStringLiteral("aaa") << 0 << QStringLiteral("a")
                                                      << QStringLiteral("aa") << true << QStringLiteral("aaaaaa");
    QTest::newRow("first only") << QStringLiteral("aaa") << 0 << QStringLiteral("a") << QStringLiteral("aa") << false
                                << QStringLiteral("aaaa");
    // The search begins at index 1, so the a at index 0 stays and only the one at index 2 is
    // replaced.
    QTest::newRow("from a start position")
        << QStringLiteral("abab") << 1 << QStringLiteral("a") << QStringLiteral("x") << true << QStringLiteral("abxb");
    QTest::newRow("to empty removes") << QStringLiteral("a.b.c") << 0 << QStringLiteral(".") << QString() << true
                                      << QStringLiteral("abc");
    // A start beyond the text is allowed and changes nothing; it is not an error.
    QTest::newRow("start past the end") << QStringLiteral("abc") << 9 << QStringLiteral("a") << QStringLiteral("x")
                                        << true << QStringLiteral("abc");
    // An empty pattern would match at every position, so it is defined to change nothing.
    QTest::newRow("empty from") << QStringLiteral("abc") << 0 << QString() << QStringLiteral("x") << true
                                << QStringLiteral("abc");
    QTest::newRow("not found") << QStringLiteral("abc") << 0 << QStringLiteral("z") << QStringLiteral("x") << true
                               << QStringLiteral("abc");
    QTest::newRow("longer pattern") << QStringLiteral("<br><br>x") << 0 << QStringLiteral("<br>")
                                    << QStringLiteral("\n") << true << QStringLiteral("\n\nx");
}

void tst_StringHelpers::replace()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, all);
    QFETCH(QString, expected);

    std::u16string value = w(text);
    // The start column is an int and is converted to an unsigned size here, so a negative value in
    // a row would turn into a huge position.
    WStrReplaceFrom(value, static_cast<std::size_t>(start), w(from), w(to), all);
    QCOMPARE(q(value), expected);
}

void tst_StringHelpers::replaceAllForms()
{
    std::u16string text = u"aaa";
    WStrReplaceAll(text, u"a", u"aa");
    QCOMPARE(q(text), QStringLiteral("aaaaaa"));

    std::u16string wide = u"1.2.3";
    WStrReplaceAll(wide, std::u16string(u"."), std::u16string(u", "));
    QCOMPARE(q(wide), QStringLiteral("1, 2, 3"));

    std::u16string untouched = u"abc";
    // A null pattern acts like an empty one and leaves the text alone. The cast is needed to name
    // the pointer overload.
    WStrReplaceAll(untouched, static_cast<const char16_t *>(nullptr), u"x");
    QCOMPARE(q(untouched), QStringLiteral("abc"));

    // The pattern may be the text itself.
    std::u16string self = u"ab";
    // Pattern and text are one object here. A pattern still read through that object after the
    // text has begun to change would no longer be "ab".
    WStrReplaceAll(self, self, std::u16string(u"x"));
    QCOMPARE(q(self), QStringLiteral("x"));
}

// A text with n separators gives n + 1 pieces, empty ones included: "a,,b" has two commas and
// three pieces. Trimming shortens pieces but never drops one, so positions stay meaningful.
void tst_StringHelpers::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("trimmed") << QStringLiteral("a, b") << true << QStringList { "a", "b" };
    QTest::newRow("untrimmed") << QStringLiteral("a, b") << false << QStringList { "a", " b" };
    // One empty piece, not an empty list: the rule of n + 1 pieces holds for n = 0 as well.
    QTest::newRow("empty text gives one empty piece") << QString() << true << QStringList { "" };
    QTest::newRow("no separator") << QStringLiteral(" abc ") << true << QStringList { "abc" };
    QTest::newRow("two separators in a row") << QStringLiteral("a,,b") << true << QStringList { "a", "", "b" };
    QTest::newRow("separator at the end") << QStringLiteral("a,") << true << QStringList { "a", "" };
    QTest::newRow("separator at the start") << QStringLiteral(",a") << false << QStringList { "", "a" };
    QTest::newRow("separator alone") << QStringLiteral(",") << true << QStringList { "", "" };
    QTest::newRow("blank pieces trim to empty") << QStringLiteral(" , ") << true << QStringList { "", "" };
    QTest::newRow("blank pieces kept untrimmed") << QStringLiteral(" , ") << false << QStringList { " ", " " };
}

void tst_StringHelpers::split()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(QStringList, expected);

    std::vector<std::u16string> wide;
    WStrSplit(w(text), u',', trim, wide);
    QCOMPARE(list(wide), expected);

    std::vector<std::string> narrow;
    StrSplit(text.toStdString(), ',', trim, narrow);
    QCOMPARE(list(narrow), expected);

    // The forms that return a vector take no trim argument and always trim, so they can be
    // compared only on rows that expect trimming.
    if (trim) {
        QCOMPARE(list(WStrSplit(w(text), u',')), expected);
        QCOMPARE(list(StrSplit(text.toStdString(), ',')), expected);
    }
}

void tst_StringHelpers::splitAppendsToOut()
{
    std::vector<std::u16string> out = { u"x" };
    WStrSplit(u"a|b", u'|', true, out);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(list(out), (QStringList { "x", "a", "b" }));

    // The text may be one of the pieces already held.
    WStrSplit(out[1], u'|', true, out);
    // out[1] is "a", so one piece is added. Growing the vector can move its elements, and a text
    // still read from the old place after that would be invalid.
    QCOMPARE(list(out), (QStringList { "x", "a", "b", "a" }));

    // Wide white space trims wide pieces.
    QCOMPARE(list(WStrSplit(u"\u3000a\u3000;b", u';')), (QStringList { "a", "b" }));
}

// These rows have no trim column because WStrSplitBy trims every piece. A delimiter at the end
// gives a last empty piece, as with the single-character split.
void tst_StringHelpers::splitBy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("version") << QStringLiteral("10.0.19041") << QStringLiteral(".")
                             << QStringList { "10", "0", "19041" };
    QTest::newRow("pieces trimmed") << QStringLiteral(" 11 . 2 ") << QStringLiteral(".") << QStringList { "11", "2" };
    QTest::newRow("longer delimiter") << QStringLiteral("a::b::") << QStringLiteral("::")
                                      << QStringList { "a", "b", "" };
    QTest::newRow("no delimiter found") << QStringLiteral("abc") << QStringLiteral(".") << QStringList { "abc" };
    // With no delimiter to look for, the whole text comes back as the only piece.
    QTest::newRow("empty delimiter") << QStringLiteral("a.b") << QString() << QStringList { "a.b" };
    QTest::newRow("empty text") << QString() << QStringLiteral(".") << QStringList { "" };
}

void tst_StringHelpers::splitBy()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, expected);

    QCOMPARE(list(WStrSplitBy(w(text), w(delimiter))), expected);
}

// Form-style encoding: ASCII letters and digits stay, each white-space byte becomes "+", and other
// bytes become % with two upper-case hex digits, as "/" (0x2F) becomes %2F.
void tst_StringHelpers::urlEncode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("letters and digits stay") << QByteArray("AZaz09") << QByteArray("AZaz09");
    QTest::newRow("blank") << QByteArray("a b") << QByteArray("a+b");
    // Tab and line breaks turn into "+" like a blank, so after encoding they can no longer be told
    // apart.
    QTest::newRow("every white-space byte") << QByteArray("\t\n\v\f\r ") << QByteArray("++++++");
    QTest::newRow("slash") << QByteArray("/") << QByteArray("%2F");
    QTest::newRow("unreserved marks are encoded too") << QByteArray("-._~") << QByteArray("%2D%2E%5F%7E");
    QTest::newRow("reserved") << QByteArray("a=1&b=%") << QByteArray("a%3D1%26b%3D%25");
    QTest::newRow("high bytes in upper case") << QByteArray("\xE4\xB8\xAD\xFF") << QByteArray("%E4%B8%AD%FF");
    // The length 3 is needed because the constructor would otherwise stop at the NUL byte and the
    // row would hold only "a".
    QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << QByteArray("a%00b");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_StringHelpers::urlEncode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(b(UrlEncode(s(text))), expected);
}

// Wide text is turned into UTF-8 first and then encoded byte by byte: U+00E9 becomes C3 A9 and so
// %C3%A9. A surrogate pair gives one four-byte sequence, not two encoded halves.
void tst_StringHelpers::wideUrlEncodeUsesUtf8()
{
    QCOMPARE(q(WUrlEncode(u"\u4E2D a/b")), QStringLiteral("%E4%B8%AD+a%2Fb"));
    QCOMPARE(q(WUrlEncode(w(kEmoji))), QStringLiteral("%F0%9F%98%80"));
    QCOMPARE(q(WUrlEncode(u"\u00E9")), QStringLiteral("%C3%A9"));
    QVERIFY(WUrlEncode(u"").empty());
}

// The class is defined in this source file, so its meta-object code has to be included below it;
// without that include the slots could not be found or linked.
HALVI_TEST_MAIN(tst_StringHelpers)
#include "tst_StringHelpers.moc"
