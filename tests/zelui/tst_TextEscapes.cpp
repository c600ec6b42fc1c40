/*
 * Checks jsString, htmlEscape and escapeAngleBrackets, which make text fit to stand in a
 * JavaScript string literal or in HTML. The JavaScript side is tested twice: fixed pairs pin the
 * exact spelling of the escapes, and round trips send the escaped text through a small literal
 * reader and expect the input back. That reader is written here, apart from the escaper, so a
 * wrong escape shows up as a null or different string. The HTML functions are compared with fixed
 * results only. No state passes from one test to another.
 */
#include "zelui/TextEscapes.h"

#include "support/TestMain.h"

namespace {

// Reads the body of a JavaScript string literal as the language does; an invalid escape or a character
// a literal cannot hold makes the result null.
QString decodeJsLiteralBody(const QString &body, QChar quote)
{
    // Starts out empty but not null, so that an empty body differs from the null that marks a
    // failure.
    QString out(QLatin1String(""));
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        const ushort u = c.unicode();
        // A bare quote of the enclosing kind would end the literal early, so the body must not
        // hold one; the other kind passes as plain text.
        if (u == '\n' || u == '\r' || c == quote)
            return QString();
        if (u != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a body ending in a lone backslash has none
        // and fails.
        if (++i >= body.size())
            return QString();
        const QChar e = body.at(i);
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'v':
            out += QLatin1Char('\v');
            break;
        case 'u': {
            if (i + 4 >= body.size())
                return QString();
            bool ok = false;
            const ushort v = body.mid(i + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return QString();
            out += QChar(v);
            // Leaves i on the last digit; the loop's own step then moves past it.
            i += 4;
            break;
        }
        case '0':
            // "\0" followed by a digit would be an octal escape, which strict code rejects.
            if (i + 1 < body.size() && body.at(i + 1).isDigit())
                return QString();
            out += QChar(0);
            break;
        // The digits 1 to 9 are refused as octal-like escapes. Quotes and the backslash land here
        // too and stand for themselves.
        default:
            if (e.isDigit())
                return QString();
            out += e;
        }
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of the slot named the same plus "_data", so the names of
// such a pair must stay in step, as must the column names and those in QFETCH.
class TestTextEscapes : public QObject
{
    Q_OBJECT

private slots:
    void jsStringExact_data();
    void jsStringExact();
    void jsStringRoundTrips_data();
    void jsStringRoundTrips();
    void jsStringSurvivesArgChains();
    void htmlEscape_data();
    void htmlEscape();
    void escapeAngleBrackets_data();
    void escapeAngleBrackets();
};

void TestTextEscapes::jsStringExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << QStringLiteral("hello 123") << QStringLiteral("hello 123");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << QStringLiteral("say \\\"hi\\\"");
    QTest::newRow("apostrophe") << QStringLiteral("it's") << QStringLiteral("it\\'s");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
    // Two characters become four. Escaping the quote first and the backslashes after it would
    // double the quote's own backslash and leave the quote bare.
    QTest::newRow("backslash before quote") << QStringLiteral("\\\"") << QStringLiteral("\\\\\\\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
    QTest::newRow("carriage return") << QStringLiteral("a\r\nb") << QStringLiteral("a\\r\\nb");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
    QTest::newRow("line separator") << QString(QChar(0x2028)) << QStringLiteral("\\u2028");
    QTest::newRow("paragraph separator") << QString(QChar(0x2029)) << QStringLiteral("\\u2029");
    // The four-digit form keeps the following 1 apart, where \0 before a digit would read as
    // octal.
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("1") << QStringLiteral("\\u00001");
    QTest::newRow("control") << QString(QChar(0x1B)) << QStringLiteral("\\u001B");
    QTest::newRow("delete") << QString(QChar(0x7F)) << QStringLiteral("\\u007F");
    // An HTML parser ends a script element at its closing tag even inside a string literal, so the
    // angle brackets must not appear as themselves.
    QTest::newRow("end of script") << QStringLiteral("</script><script>alert(1)</script>")
                                   << QStringLiteral("\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)"
                                                     "\\u003C/script\\u003E");
    QTest::newRow("html comment") << QStringLiteral("<!--") << QStringLiteral("\\u003C!--");
    QTest::newRow("ampersand") << QStringLiteral("a&b") << QStringLiteral("a\\u0026b");
    QTest::newRow("percent") << QStringLiteral("%1 %2") << QStringLiteral("\\u00251 \\u00252");
    QTest::newRow("wide characters stay") << QStringLiteral("房间\u3000x") << QStringLiteral("房间\u3000x");
    QTest::newRow("next line stays") << QString(QChar(0x85)) << QString(QChar(0x85));
}

void TestTextEscapes::jsStringExact()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(jsString(text), escaped);
}

void TestTextEscapes::jsStringRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QString everyLow;
    // Runs from 0 to 0x7F, so it takes in the control characters, both quotes, the backslash and
    // the markup signs.
    for (ushort u = 0; u < 0x80; ++u)
        everyLow += QChar(u);
    QTest::newRow("every ASCII unit") << everyLow;
    QTest::newRow("script breakout") << QStringLiteral("\");alert('x');//</script>");
    QTest::newRow("mixed breaks") << QStringLiteral("1\r2\n3") + QChar(0x2028) + QStringLiteral("4") + QChar(0x2029);
    QTest::newRow("NUL then digits") << QString(QChar(0)) + QStringLiteral("12");
    // One character beyond 16 bits, held as two QChar units that must both come back in order.
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600");
    // Left as it is, this backslash would escape the literal's closing quote.
    QTest::newRow("trailing backslash") << QStringLiteral("end\\");
}

void TestTextEscapes::jsStringRoundTrips()
{
    QFETCH(QString, text);
    const QString escaped = jsString(text);
    for (const QChar c : escaped) {
        const ushort u = c.unicode();
        QVERIFY2(u >= 0x20 && u != 0x7F && u != 0x2028 && u != 0x2029, "a raw control or line break is left");
        QVERIFY2(u != '<' && u != '>' && u != '&' && u != '%', "markup or a placeholder sign is left");
    }
    // The same value inside either kind of quote.
    QCOMPARE(decodeJsLiteralBody(escaped, QLatin1Char('"')), text.isNull() ? QLatin1String("") : text);
    QCOMPARE(decodeJsLiteralBody(escaped, QLatin1Char('\'')), text.isNull() ? QLatin1String("") : text);
}

void TestTextEscapes::jsStringSurvivesArgChains()
{
    // A value holding a placeholder must not be filled by a later argument.
    const QString script
        = QStringLiteral("f(\"%1\", \"%2\")").arg(jsString(QStringLiteral("%2"))).arg(QStringLiteral("b"));
    // With a raw %2 put in first, the second arg call would fill both places and give f("b", "b").
    QCOMPARE(script, QStringLiteral("f(\"\\u00252\", \"b\")"));
}

void TestTextEscapes::htmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("quote apostrophe blank")
        << QStringLiteral("a \"b\" 'c'") << QStringLiteral("a&nbsp;&quot;b&quot;&nbsp;&#39;c&#39;");
    // Text that already looks like an entity is escaped again, so a page shows it as typed.
    QTest::newRow("ampersand first") << QStringLiteral("&lt;") << QStringLiteral("&amp;lt;");
    // Replacing the ampersand after the brackets would turn &lt; into &amp;lt;.
    QTest::newRow("no double escape") << QStringLiteral("<&>") << QStringLiteral("&lt;&amp;&gt;");
    QTest::newRow("tag") << QStringLiteral("<img src=x onerror=alert(1)>")
                         << QStringLiteral("&lt;img&nbsp;src=x&nbsp;onerror=alert(1)&gt;");
    // HTML folds a run of ordinary blanks into one; non-breaking ones keep their number.
    QTest::newRow("only blanks") << QStringLiteral("  ") << QStringLiteral("&nbsp;&nbsp;");
    QTest::newRow("wide text stays") << QStringLiteral("房间\u3000") << QStringLiteral("房间\u3000");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextEscapes::htmlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The :: is needed because inside the class the plain name finds this slot, which takes no
    // arguments.
    QCOMPARE(::htmlEscape(text), escaped);
}

void TestTextEscapes::escapeAngleBrackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("tag") << QStringLiteral("<b>x</b>") << QStringLiteral("&lt;b&gt;x&lt;/b&gt;");
    // Unlike with htmlEscape, ampersands, quotes and blanks pass through unchanged.
    QTest::newRow("others stay") << QStringLiteral("a & \"b\"") << QStringLiteral("a & \"b\"");
}

void TestTextEscapes::escapeAngleBrackets()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(::escapeAngleBrackets(text), escaped);
}

// The .moc include after this is needed because a class with Q_OBJECT is defined in a source file,
// not in a header.
HALVI_TEST_MAIN(TestTextEscapes)
#include "tst_TextEscapes.moc"
