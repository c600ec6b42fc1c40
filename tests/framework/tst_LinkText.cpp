/*
 * Checks the free functions that decide which characters count as spaces, where a link inside a
 * text ends, and whether a text contains a link. The space check is compared with a full list over
 * the whole 16-bit range, while the other two run mainly on rows of sample strings. The boundary
 * check has two forms, a string with an index and a bare character pointer, and both must give the
 * same answer.
 */
#include "framework/LinkText.h"

#include "support/TestMain.h"

class TestLinkText : public QObject
{
    Q_OBJECT

private slots:
    void isSpaceChar();
    void isLinkBoundary_data();
    void isLinkBoundary();
    void boundaryAtTheEnd();
    void isUrlText_data();
    void isUrlText();
};

void TestLinkText::isSpaceChar()
{
    const QList<ushort> spaces
        = { 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x180E, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
              0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 };
    QCOMPARE(spaces.size(), 27);
    int count = 0;
    // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint u = 0; u <= 0xFFFF; ++u) {
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        const bool space = ::isSpaceChar(static_cast<char16_t>(u));
        QCOMPARE(space, spaces.contains(static_cast<ushort>(u)));
        count += space ? 1 : 0;
    }
    // The loop has already matched each character against the list, so this count also proves that
    // the 27 entries contain no duplicate.
    QCOMPARE(count, 27);
}

void TestLinkText::isLinkBoundary_data()
{
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("boundary");
    QTest::newRow("end") << QString() << true;
    QTest::newRow("blank") << QStringLiteral(" x") << true;
    QTest::newRow("tab") << QStringLiteral("\tx") << true;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << true;
    QTest::newRow("non-ASCII") << QStringLiteral("房") << true;
    QTest::newRow("nbsp entity") << QStringLiteral("&nbsp;x") << true;
    QTest::newRow("nbsp entity any case") << QStringLiteral("&NbSp;") << true;
    // The entity counts only when its closing semicolon is there, though its letters may be in any
    // case.
    QTest::newRow("cut entity") << QStringLiteral("&nbsp") << false;
    QTest::newRow("other entity") << QStringLiteral("&amp;") << false;
    QTest::newRow("tag") << QStringLiteral("<br>") << true;
    QTest::newRow("letter") << QStringLiteral("abc") << false;
    QTest::newRow("slash") << QStringLiteral("/path") << false;
    QTest::newRow("greater") << QStringLiteral(">") << false;
}

void TestLinkText::isLinkBoundary()
{
    QFETCH(QString, rest);
    QFETCH(bool, boundary);
    const QString text = QStringLiteral("www.example.com") + rest;
    const int index = 15;
    QCOMPARE(::isLinkBoundary(text, index), boundary);
    QCOMPARE(::isLinkBoundary(reinterpret_cast<const char16_t *>(text.utf16()) + index), boundary);
}

void TestLinkText::boundaryAtTheEnd()
{
    QVERIFY(::isLinkBoundary(nullptr));
    QVERIFY(::isLinkBoundary(QStringLiteral("ab"), 2));
    QVERIFY(::isLinkBoundary(QStringLiteral("ab"), 99));
    // An index outside the string, on either side, counts as a boundary instead of being read.
    QVERIFY(::isLinkBoundary(QStringLiteral("ab"), -1));
    QVERIFY(!::isLinkBoundary(QStringLiteral("ab"), 1));
}

void TestLinkText::isUrlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("url");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("only blanks") << QStringLiteral("   \t ") << false;
    QTest::newRow("bare host with path") << QStringLiteral("www.example.com/a/b") << true;
    QTest::newRow("plain scheme") << QStringLiteral("http://example.com") << true;
    QTest::newRow("plain scheme capitals") << QStringLiteral("HTTP://EXAMPLE.COM") << true;
    QTest::newRow("secure with www") << QStringLiteral("https://www.example.com") << true;
    QTest::newRow("secure without www") << QStringLiteral("https://example.com/x") << true;
    QTest::newRow("inside other text") << QStringLiteral("look: http://example.com now") << true;
    QTest::newRow("surrounding blanks") << QStringLiteral("  www.a.b  ") << true;
    QTest::newRow("plain words") << QStringLiteral("hello there") << false;
    QTest::newRow("host without www") << QStringLiteral("example.com") << false;
    QTest::newRow("other scheme") << QStringLiteral("ftp://example.com") << false;
    QTest::newRow("scheme without slashes") << QStringLiteral("http:example.com") << false;
    // Case matters for the www prefix but not for the http scheme, which the capitals row above
    // accepts.
    QTest::newRow("WWW in capitals") << QStringLiteral("WWW.EXAMPLE.COM") << false;
}

void TestLinkText::isUrlText()
{
    QFETCH(QString, text);
    QFETCH(bool, url);
    QCOMPARE(::isUrlText(text), url);
}

HALVI_TEST_MAIN(TestLinkText)
#include "tst_LinkText.moc"
