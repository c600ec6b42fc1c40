/*
 * Checks the lines LogFormatter builds from printf-like formats with Windows meanings, on both of
 * its roads. The helper c goes through a va_list, where the format alone tells how each argument
 * is read; the helper t goes through the template, where the argument's own type is known too.
 * Each data row holds a closure that makes the call, so calls with quite different arguments fit
 * in one column and run inside the test proper. One table covers the specifiers, the other the cut
 * at 2047 UTF-16 units.
 */
#include "support/TestMain.h"

#include "app/LogFormatter.h"

#include <QString>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using Produce = std::function<QString()>;

// The C-varargs road, as the engine's log callbacks reach it.
QString c(const char16_t *format, ...)
{
    // The caller has to pass what the format names, as nothing checks the types. The result is
    // kept in a variable so that va_end runs before the return.
    va_list args;
    va_start(args, format);
    const std::u16string line = LogFormatter::formatV(format, args);
    va_end(args);
    return QString::fromStdU16String(line);
}

// The type-safe road.
template <typename... Args> QString t(const char16_t *format, const Args &...args)
{
    // The arguments go on by reference with their types intact; a literal or an array arrives with
    // its length and not as a bare pointer.
    return QString::fromStdU16String(LogFormatter::format(format, args...));
}

} // namespace

// Needed to keep the closures in a QTest data column.
Q_DECLARE_METATYPE(Produce)

class TestLogFormatter : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<Produce>("produce");
        QTest::addColumn<QString>("expected");

        // Integers: Windows sizes, flags, width and precision.
        QTest::newRow("d negative") << Produce([] { return c(u"%d", -5); }) << "-5";
        QTest::newRow("i") << Produce([] { return c(u"[%i]", 42); }) << "[42]";
        // Read as 32 bits without a sign, -1 is 2^32 - 1.
        QTest::newRow("u of -1") << Produce([] { return c(u"%u", -1); }) << "4294967295";
        QTest::newRow("x X") << Produce([] { return c(u"%x %X", 255, 255); }) << "ff FF";
        // The prefix is left out for zero: the last value gives 0 and not 0x0.
        QTest::newRow("alternate x o") << Produce([] { return c(u"%#x %#X %#o %#x", 255, 255, 8, 0); })
                                       << "0xff 0XFF 010 0";
        QTest::newRow("width") << Produce([] { return c(u"%5d|%-5d|", 42, 42); }) << "   42|42   |";
        QTest::newRow("zero pad keeps sign first") << Produce([] { return c(u"%05d", -42); }) << "-0042";
        QTest::newRow("plus space") << Produce([] { return c(u"%+d % d %+d", 5, 5, -5); }) << "+5  5 -5";
        // A precision of 0 prints nothing for the value 0. In the third part the precision
        // switches off the zero flag: 007 is filled with five blanks to a width of 8.
        QTest::newRow("precision") << Produce([] { return c(u"%.3d|%.0d|%08.3d", 7, 0, 7); }) << "007||     007";
        // A negative star width means left-aligned: -4 gives the 1 followed by three blanks.
        QTest::newRow("star width") << Produce([] { return c(u"%*d|%*d|", 5, 42, -4, 1); }) << "   42|1   |";
        QTest::newRow("star precision") << Produce([] { return c(u"%.*s|%.*d", 3, u"abcdef", 4, 9); }) << "abc|0009";
        // The size cuts the value: 70000 - 65536 = 4464, -1 in 16 bits is 65535, and 255 as a
        // signed 8-bit number is -1.
        QTest::newRow("h hh") << Produce([] { return c(u"%hd %hu %hhd", 70000, -1, 255); }) << "4464 65535 -1";
        // As on Windows, l stays at 32 bits even where the platform's own long has 64, so plain
        // int arguments are right here.
        QTest::newRow("l is 32 bits") << Produce([] { return c(u"%ld %lu", INT_MIN, 4294967295u); })
                                      << "-2147483648 4294967295";
        // The 7 after it shows that the 64-bit value, 2^40, was taken whole and the next argument
        // is read from the right place.
        QTest::newRow("I64u then d") << Produce([] { return c(u"%I64u %d", quint64(1) << 40, 7); })
                                     << "1099511627776 7";
        QTest::newRow("I64d ll llx") << Produce([] {
            return c(
                u"%I64d %lld %llx", -(qint64(1) << 40), std::numeric_limits<qint64>::min(), quint64(0xABCDEF012345ull));
        }) << "-1099511627776 -9223372036854775808 abcdef012345";
        QTest::newRow("I32 and I") << Produce([] { return c(u"%I32d %Iu", -3, std::size_t(1) << 33); })
                                   << "-3 8589934592";

        // Texts: lower-case s is wide, upper-case S and h are 8-bit UTF-8.
        QTest::newRow("s ls") << Produce([] { return c(u"%s-%ls", u"wide", u"also"); }) << "wide-also";
        QTest::newRow("S hs utf8") << Produce([] { return c(u"%S-%hs", "gr\xc3\xbc\xc3\x9f", "x"); })
                                   << QString::fromUtf8("gr\xc3\xbc\xc3\x9f-x");
        // The casts matter: variable arguments carry no type, so each null has to be passed as the
        // pointer the specifier reads.
        QTest::newRow("null texts") << Produce([] {
            return c(u"%s %S", static_cast<const char16_t *>(nullptr), static_cast<const char *>(nullptr));
        }) << "(null) (null)";
        QTest::newRow("text width") << Produce([] { return c(u"%6s|%-6s|", u"ab", u"ab"); }) << "    ab|ab    |";
        QTest::newRow("zero pads text") << Produce([] { return c(u"%05s", u"ab"); }) << "000ab";
        QTest::newRow("precision cuts") << Produce([] { return c(u"%.2s|%.1000s", u"abc", u"short"); }) << "ab|short";
        // The precision of 8-bit text counts bytes. The text has three, one for the a and two for
        // the umlaut; a limit of 2 would split the umlaut, so it is dropped whole.
        QTest::newRow("utf8 precision keeps whole characters")
            << Produce([] { return c(u"%.2S|%.3S", "a\xc3\xa4", "a\xc3\xa4"); }) << QString::fromUtf8("a|a\xc3\xa4");
        QTest::newRow("chars") << Produce([] { return c(u"%c%C%lc%hc", u'w', 'n', u'\x00e9', 'h'); })
                               << QString::fromUtf8("wn\xc3\xa9h");

        // Floating point, pointers, percent.
        QTest::newRow("f") << Produce([] { return c(u"%f %.2f", 1.5, 3.14159); }) << "1.500000 3.14";
        QTest::newRow("g e E") << Produce([] { return c(u"%g %e %E", 0.0001, 12345.678, 0.5); })
                               << "0.0001 1.234568e+04 5.000000E-01";
        QTest::newRow("float zero pad") << Produce([] { return c(u"%08.2f|%+.1f|%-7.1f|", -3.5, 2.0, 1.0); })
                                        << "-0003.50|+2.0|1.0    |";
        // A long double has its own size and place among variable arguments; the 3 behind it comes
        // out right only if L is respected.
        QTest::newRow("long double") << Produce([] { return c(u"%.2Lf|%d", static_cast<long double>(2.25), 3); })
                                     << "2.25|3";
        // Always 16 upper-case hex digits, filled with zeros and without a 0x.
        QTest::newRow("p") << Produce([] { return c(u"%p", reinterpret_cast<void *>(std::uintptr_t(0x12ab))); })
                           << "00000000000012AB";
        QTest::newRow("percent") << Produce([] { return c(u"100%% sure, 50%"); }) << "100% sure, 50%";
        // The size of an unknown specifier's argument is not known, so nothing after it can be
        // read. The rest of the format is copied as it stands and the 2 stays unused.
        QTest::newRow("unknown stops reading") << Produce([] { return c(u"a=%d %n %d", 1, 2); }) << "a=1 %n %d";

        // The typed road: same specifiers, values of any supported type, never past the last argument.
        QTest::newRow("typed missing args") << Produce([] { return t(u"a=%d b=%s c=%f.", 5); }) << "a=5 b= c=.";
        QTest::newRow("typed no args") << Produce([] { return t(u"%d|%*d|%s"); }) << "||";
        // The only argument is used up as the width. With no value left the field prints nothing,
        // not even its five blanks.
        QTest::newRow("typed star without value") << Produce([] { return t(u"[%*d]", 5); }) << "[]";
        QTest::newRow("typed extra args") << Produce([] { return t(u"%d %d", 1, 2, 3); }) << "1 2";
        // Here the type decides and not the letter: the last argument is 8-bit text under a
        // lower-case s and is still read as UTF-8.
        QTest::newRow("typed texts") << Produce([] {
            return t(u"%s|%s|%S|%s|%s", QStringLiteral("q"), std::u16string(u"u16"), "utf8",
                QString::fromUtf8("\xc3\xa4").toStdU16String(), "n\xc3\xa4");
        }) << QString::fromUtf8("q|u16|utf8|\xc3\xa4|n\xc3\xa4");
        QTest::newRow("typed text precision") << Produce([] { return t(u"%.3s", QStringLiteral("abcdef")); }) << "abc";
        QTest::newRow("typed null texts") << Produce([] {
            return t(u"%s %s %S", static_cast<const char16_t *>(nullptr), nullptr, static_cast<const char *>(nullptr));
        }) << "(null) (null) (null)";
        // Without a size in the format a typed value keeps its own width, so 5000000000 is not cut
        // to 32 bits under a plain d.
        QTest::newRow("typed 64-bit under d")
            << Produce([] { return t(u"%d %I64u", qint64(5000000000), quint64(1) << 63); })
            << "5000000000 9223372036854775808";
        // The value's type sets the width: an int gives 32 bits and a qint64 gives 64. The short
        // is widened to 32 bits first, hence ffffffff and not ffff.
        QTest::newRow("typed unsigned of negative") << Produce([] { return t(u"%u %u %x", -1, qint64(-1), short(-1)); })
                                                    << "4294967295 18446744073709551615 ffffffff";
        QTest::newRow("typed unsigned under d")
            << Produce([] { return t(u"%d", std::numeric_limits<quint64>::max()); }) << "18446744073709551615";
        // An explicit h still cuts the value to 16 bits, unlike a plain d.
        QTest::newRow("typed h cuts") << Produce([] { return t(u"%hd", 70000); }) << "4464";
        // A number is converted to the kind the specifier asks for: 2.9 loses its fraction, and
        // true becomes 1.
        QTest::newRow("typed numbers converted")
            << Produce([] { return t(u"%d %f %.1f", 2.9, 3, true); }) << "2 3.000000 1.0";
        QTest::newRow("typed numbers under s")
            << Produce([] { return t(u"%s %s %s %s", 42, -7LL, 1.5, true); }) << "42 -7 1.5 true";
        // Text under a number specifier is printed as text, and the width of 5 still applies.
        QTest::newRow("typed text under d") << Produce([] { return t(u"[%5d]", QStringLiteral("abc")); }) << "[  abc]";
        QTest::newRow("typed char and pointer")
            << Produce([] { return t(u"%c %p", u'x', reinterpret_cast<const int *>(std::uintptr_t(0xff))); })
            << "x 00000000000000FF";
        // The array has no closing zero, so reading has to stop at its length of four; looking for
        // a terminator would run past its end.
        QTest::newRow("typed unterminated array") << Produce([] {
            const char16_t units[4] = { u'a', u'b', u'c', u'd' };
            return t(u"%s|", units);
        }) << "abcd|";
    }

    void formats()
    {
        QFETCH(Produce, produce);
        QFETCH(QString, expected);
        QCOMPARE(produce(), expected);
    }

    void cutsLongLines_data()
    {
        QTest::addColumn<Produce>("produce");
        QTest::addColumn<QString>("expected");
        const std::u16string longText(3000, u'a');
        // longText is captured by value because the closure is called after this function has
        // returned.
        QTest::newRow("wide text") << Produce([longText] { return c(u"%s", longText.c_str()); })
                                   << QString(2047, QLatin1Char('a'));
        QTest::newRow("typed text") << Produce([longText] { return t(u"x%s", longText); })
                                    << QLatin1Char('x') + QString(2046, QLatin1Char('a'));
        // The digit would come after 4999 blanks and falls behind the cut, so only blanks remain.
        QTest::newRow("huge width") << Produce([] { return c(u"%5000d", 7); }) << QString(2047, QLatin1Char(' '));
        QTest::newRow("huge left width") << Produce([] { return c(u"%-5000d", 7); })
                                         << QLatin1Char('7') + QString(2046, QLatin1Char(' '));
        // INT_MIN has no positive counterpart in an int, so turning this width into a left-aligned
        // one must not simply negate it.
        QTest::newRow("huge star width") << Produce([] { return c(u"%*d", INT_MIN, 7); })
                                         << QLatin1Char('7') + QString(2046, QLatin1Char(' '));
        // A cut inside a surrogate pair drops the half that is left.
        const std::u16string pair = std::u16string(2046, u'b') + u"\xd83d\xde00";
        // After 2046 letters there is room for one more unit, which would be the first half of the
        // pair. It is dropped, so this line ends at 2046 units and not at 2047.
        QTest::newRow("surrogate pair") << Produce([pair] { return c(u"%s", pair.c_str()); })
                                        << QString(2046, QLatin1Char('b'));
        // The two characters of "1." and 2045 zeros make up the 2047 units.
        QTest::newRow("huge float precision")
            << Produce([] { return c(u"%.100000f", 1.0); }) << QStringLiteral("1.") + QString(2045, QLatin1Char('0'));
    }

    void cutsLongLines()
    {
        QFETCH(Produce, produce);
        QFETCH(QString, expected);
        const QString line = produce();
        // The lengths are compared first because a wrong one is easier to read in a failure than
        // two long lines.
        QCOMPARE(line.size(), expected.size());
        QCOMPARE(line, expected);
    }

    // A null format gives an empty line, even with an argument supplied.
    void nullFormatGivesNothing() { QCOMPARE(t(nullptr, 1), QString()); }
};

HALVI_TEST_MAIN(TestLogFormatter)
#include "tst_LogFormatter.moc"
