/*
 * Qt Test cases pin down a fixed-size element record: where fields sit in its bytes, how texts are
 * cut to fit, and which parts an update copies. The two wide texts are kept outside those bytes,
 * so raw writes and byte sharing do not affect them. Copies use one record until one of them
 * changes it, and a pool extends this to elements built separately with equal bytes. Sharing is
 * proved by comparing the addresses from bytes(), which must be called through a const reference,
 * because the non-const call gives the element a record of its own.
 */
#include "zelui/edBase.h"
#include "zelui/edBasePool.h"

#include "support/TestMain.h"

#include <cstring>

class TestEdBase : public QObject
{
    Q_OBJECT

private slots:
    void startsZeroed();
    void fieldsSitAtTheirOffsets();
    void nameIsCutAt32BytesAndUnterminated();
    void nameIs_data();
    void nameIs();
    void textIsAlwaysTerminated();
    void textsAreCopiesOwnedByTheElement();
    void byteWritesNeverTouchTheTexts();
    void accessOutsideTheRecordIsIgnored();
    void updateCopiesWhatTheMaskChooses_data();
    void updateCopiesWhatTheMaskChooses();
    void valueUpdateKeepsTheStyleWhenNoneIsGiven();
    void copiesShareBytesUntilOneWrites();
    void poolSharesEqualBytesOfElementsMadeApart();
    void poolTakesCopiesOfASharedTemplateByItsAddress();
};

void TestEdBase::startsZeroed()
{
    edBase e;
    // The bytes are compared as int so that a failure prints numbers instead of characters.
    for (int i = 0; i < edBase::kSize; ++i)
        QCOMPARE(int(e.bytes()[i]), 0);
    QVERIFY(e.wideText() == nullptr);
    QVERIFY(e.altText() == nullptr);
}

void TestEdBase::fieldsSitAtTheirOffsets()
{
    edBase e;
    e.setType(edBase::TypeImage);
    e.setMark(1);
    e.setI32(edBase::AtLayout, 96);
    e.setI32(edBase::AtWidth, 52);
    e.setI32(edBase::AtRight, -1000);
    // Four different bytes make the order visible: the lowest, 0xD4, must land at 64 and the
    // highest, 0xA1, at 67.
    e.setFlags(0xA1B2C3D4u);
    e.setValue(36);
    e.setText("usr.group");

    const std::uint8_t *b = e.bytes();
    // The type follows directly after the 32 name bytes, and an image is stored as 2.
    QCOMPARE(int(b[32]), 2);
    QCOMPARE(int(b[33]), 1);
    QCOMPARE(int(b[36]), 96);
    QCOMPARE(int(b[40]), 52);
    // -1000 little-endian: 0x18 0xFC 0xFF 0xFF
    QCOMPARE(int(b[56]), 0x18);
    QCOMPARE(int(b[57]), 0xFC);
    QCOMPARE(int(b[58]), 0xFF);
    QCOMPARE(int(b[59]), 0xFF);
    QCOMPARE(int(b[64]), 0xD4);
    QCOMPARE(int(b[67]), 0xA1);
    QCOMPARE(int(b[72]), 36);
    // This QByteArray constructor reads up to the first zero byte, so the comparison also proves
    // that the text is terminated.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(b + 76)), QByteArray("usr.group"));

    // Reading back what was written into the raw bytes.
    std::uint8_t *w = e.bytes();
    // The low byte comes first: 91 and 0 read as 91, and 0x34 followed by 0x12 reads as 0x1234.
    w[74] = 91;
    w[75] = 0;
    w[84] = 0x34;
    w[85] = 0x12;
    QCOMPARE(int(e.u16(74)), 91);
    QCOMPARE(int(e.u16(84)), 0x1234);
    QCOMPARE(e.i32(edBase::AtRight), -1000);
}

void TestEdBase::nameIsCutAt32BytesAndUnterminated()
{
    edBase e;
    const std::string longName(40, 'x');
    e.setName(longName);
    // A full name leaves no room for a terminator, so name() has to stop after 32 bytes by itself.
    QCOMPARE(e.name(), std::string(32, 'x'));
    QCOMPARE(int(e.bytes()[31]), int('x'));
    QCOMPARE(int(e.bytes()[32]), 0); // the type byte is left alone

    e.setName("ab");
    QCOMPARE(e.name(), std::string("ab"));
    // A shorter name must clear the rest of the field. Old bytes left behind would also make two
    // elements with the same name differ byte for byte, and the pool could not merge them.
    for (int i = 2; i < 32; ++i)
        QCOMPARE(int(e.bytes()[i]), 0);
}

void TestEdBase::nameIs_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("same");

    QTest::newRow("exact") << QByteArray("num.1") << QByteArray("num.1") << true;
    QTest::newRow("capitals") << QByteArray("num.1") << QByteArray("NUM.1") << true;
    QTest::newRow("mixed") << QByteArray("Lev.Bk") << QByteArray("lEV.bK") << true;
    // This row and the next try a prefix in both directions, so a comparison that stops at the end
    // of the shorter name fails one of them.
    QTest::newRow("prefix is not the name") << QByteArray("num.1") << QByteArray("num.10") << false;
    QTest::newRow("longer stored") << QByteArray("num.10") << QByteArray("num.1") << false;
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << true;
    // The stored name has no terminator here, so the comparison must end at the field's edge and
    // not run on into the type byte.
    QTest::newRow("32 bytes") << QByteArray(32, 'a') << QByteArray(32, 'A') << true;
    // The first 32 bytes agree, yet the asked name is longer than the field can hold, so it must
    // not match.
    QTest::newRow("33 asked, 32 stored") << QByteArray(32, 'a') << QByteArray(33, 'a') << false;
}

void TestEdBase::nameIs()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, asked);
    QFETCH(bool, same);
    edBase e;
    e.setName(stored.toStdString());
    QCOMPARE(e.nameIs(asked.constData()), same);
    // Null matches no name, not even the empty one stored by the "empty" row.
    QVERIFY(!e.nameIs(nullptr));
}

void TestEdBase::textIsAlwaysTerminated()
{
    edBase e;
    e.setText(std::string(200, 'y'));
    // The text runs from offset 76 to the last byte, 207. That is 132 bytes: 131 characters and
    // the terminator.
    QCOMPARE(e.text(), std::string(131, 'y'));
    QCOMPARE(int(e.bytes()[207]), 0);

    // The pressed-style element's fixed 32-byte texts.
    e.setTextAt(77, 32, "back.normal");
    e.setTextAt(109, 32, "white");
    QCOMPARE(e.textAt(77, 32), std::string("back.normal"));
    QCOMPARE(e.textAt(109, 32), std::string("white"));
    e.setTextAt(141, 32, std::string(40, 'z'));
    // Unlike the name, these fields give up their last byte for a terminator: 31 characters fit,
    // and byte 172 stays zero.
    QCOMPARE(e.textAt(141, 32), std::string(31, 'z'));
    QCOMPARE(int(e.bytes()[172]), 0);
}

void TestEdBase::textsAreCopiesOwnedByTheElement()
{
    char16_t buffer[] = u"10080";
    edBase e;
    e.setWideText(buffer);
    e.setAltText(u"hint");
    // Changing the caller's buffer after the call shows whether the element kept the pointer or
    // its own copy.
    buffer[0] = u'9';
    QCOMPARE(std::u16string(e.wideText()), std::u16string(u"10080"));

    edBase copy = e;
    e.setWideText(u"changed");
    QCOMPARE(std::u16string(copy.wideText()), std::u16string(u"10080"));
    QCOMPARE(std::u16string(copy.altText()), std::u16string(u"hint"));

    // A null pointer removes the text, while an empty string leaves a text that is present but
    // empty. Callers can tell the two apart through wideText().
    e.setWideText(static_cast<const char16_t *>(nullptr));
    QVERIFY(e.wideText() == nullptr);
    e.setWideText(std::u16string());
    QVERIFY(e.wideText() != nullptr);
    QCOMPARE(std::u16string(e.wideText()), std::u16string());
}

void TestEdBase::byteWritesNeverTouchTheTexts()
{
    edBase e;
    e.setType(edBase::TypeText);
    e.setWideText(u"name");
    e.setAltText(u"tip");
    // Overwriting the whole record would wreck any pointer stored in it, so reading both texts
    // afterwards shows that they are held elsewhere.
    std::memset(e.bytes(), 0xFF, edBase::kSize);
    QCOMPARE(std::u16string(e.wideText()), std::u16string(u"name"));
    QCOMPARE(std::u16string(e.altText()), std::u16string(u"tip"));
}

void TestEdBase::accessOutsideTheRecordIsIgnored()
{
    edBase e;
    // Four bytes from 205 would reach 208, one past the end. Such a write is dropped whole, and
    // the loop below checks that not even bytes 205 to 207 were changed.
    e.setI32(205, 0x11223344);
    e.setU16(207, 0xFFFF);
    e.setU8(208, 1);
    e.setU8(-1, 1);
    for (int i = 0; i < edBase::kSize; ++i)
        QCOMPARE(int(e.bytes()[i]), 0);
    QCOMPARE(e.i32(205), 0);
    QCOMPARE(int(e.u16(207)), 0);
    QCOMPARE(int(e.u8(208)), 0);
    QCOMPARE(e.textAt(200, 16), std::string());
    // Offset 204 is the last one where four bytes fit, 204 to 207, so this write must succeed.
    e.setI32(204, -1);
    QCOMPARE(e.i32(204), -1);
}

void TestEdBase::updateCopiesWhatTheMaskChooses_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<bool>("geometry");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("flags");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("wide");

    // The rows together give the meaning of each bit: 2 copies type and geometry, 32 the
    // alternative text, 0x40 the flags, 128 the value and the wide text, and 0x200 the wide text
    // alone. So 130 is 128 + 2, 640 is 512 + 128, and 0xA0 is 128 + 32.
    QTest::newRow("badge 130") << 130u << true << true << false << false << true;
    QTest::newRow("images 128") << 128u << false << true << false << false << true;
    QTest::newRow("label 640") << 640u << false << true << false << false << true;
    QTest::newRow("mic 0xA0") << 0xA0u << false << true << false << true << true;
    QTest::newRow("text only 0x200") << 0x200u << false << false << false << false << true;
    QTest::newRow("flags 0x40") << 0x40u << false << false << true << false << false;
    QTest::newRow("nothing") << 0u << false << false << false << false << false;
}

void TestEdBase::updateCopiesWhatTheMaskChooses()
{
    QFETCH(uint, mask);
    QFETCH(bool, geometry);
    QFETCH(bool, value);
    QFETCH(bool, flags);
    QFETCH(bool, alt);
    QFETCH(bool, wide);

    // The two elements differ in each field that is checked, so the result shows which side it
    // came from.
    edBase target;
    target.setName("lev.bk");
    target.setType(edBase::TypeText);
    target.setI32(edBase::AtWidth, 52);
    target.setValue(36);
    target.setFlags(7);
    target.setWideText(u"old");
    target.setAltText(u"old tip");

    edBase from;
    from.setName("other");
    from.setType(edBase::TypeImage);
    from.setI32(edBase::AtWidth, 60);
    from.setValue(37);
    from.setFlags(9);
    from.setWideText(u"new");
    from.setAltText(u"new tip");

    target.update(from, mask);
    // The name stays the target's own under each of these masks.
    QCOMPARE(target.name(), std::string("lev.bk"));
    QCOMPARE(target.i32(edBase::AtWidth), geometry ? 60 : 52);
    // The type moves with the geometry bit: 2 is the image type of the source, 3 the text type of
    // the target.
    QCOMPARE(int(target.type()), geometry ? 2 : 3);
    QCOMPARE(target.value(), value ? 37 : 36);
    QCOMPARE(target.flags(), flags ? 9u : 7u);
    QCOMPARE(std::u16string(target.altText()), std::u16string(alt ? u"new tip" : u"old tip"));
    QCOMPARE(std::u16string(target.wideText()), std::u16string(wide ? u"new" : u"old"));
}

void TestEdBase::valueUpdateKeepsTheStyleWhenNoneIsGiven()
{
    edBase label;
    label.setName("default.label");
    label.setType(edBase::TypeText);
    label.setText("usr.group");
    label.setWideText(u"Lobby");

    edBase renamed;
    renamed.setName("default.label");
    renamed.setType(edBase::TypeText);
    renamed.setWideText(u"Hall");
    // The source has no style text, so "usr.group" survives even though the value bit is set,
    // while the wide text is replaced.
    label.update(renamed, 640);
    QCOMPARE(label.text(), std::string("usr.group"));
    QCOMPARE(std::u16string(label.wideText()), std::u16string(u"Hall"));

    edBase restyled;
    restyled.setText("red.group");
    // Here it is the other way round: the style is given and replaces the old one, but the
    // source's wide text is null, so "Hall" stays.
    label.update(restyled, 128);
    QCOMPARE(label.text(), std::string("red.group"));
    QCOMPARE(std::u16string(label.wideText()), std::u16string(u"Hall"));
}

// Copies hold one record until one of them writes; writing what is there already keeps it shared, and the
// texts of one copy never show in another.
void TestEdBase::copiesShareBytesUntilOneWrites()
{
    edBase e;
    e.setName("band");
    e.setValue(9);
    e.setWideText(u"shown");
    const edBase copy = e;
    // The cast picks the const bytes(). Calling the other one on e would split the record and make
    // this comparison fail.
    QCOMPARE(copy.bytes(), static_cast<const edBase &>(e).bytes());
    e.setValue(9);
    e.setName("band");
    QCOMPARE(copy.bytes(), static_cast<const edBase &>(e).bytes());

    // The new value is what separates the records; the wide text is not part of the bytes being
    // compared.
    e.setValue(10);
    e.setWideText(u"changed");
    QVERIFY(copy.bytes() != static_cast<const edBase &>(e).bytes());
    QCOMPARE(copy.value(), 9);
    QCOMPARE(e.value(), 10);
    QCOMPARE(QString::fromStdU16String(copy.wideText()), QStringLiteral("shown"));

    edBase other = copy;
    // The element cannot see what is written later through this pointer, so the split from copy
    // has to happen in the call itself.
    std::uint8_t *raw = other.bytes();
    raw[edBase::kValueOffset] = 11;
    QCOMPARE(other.value(), 11);
    QCOMPARE(copy.value(), 9);
}

void TestEdBase::poolSharesEqualBytesOfElementsMadeApart()
{
    edBasePool pool;
    edBase a;
    a.setValue(33);
    a.setAltText(u"a");
    edBase b;
    b.setValue(33);
    b.setAltText(u"b");
    edBase c;
    c.setValue(34);
    pool.share(a);
    pool.share(b);
    pool.share(c);
    // The alternative texts differ but lie outside the record, so a and b still share their bytes.
    QCOMPARE(static_cast<const edBase &>(a).bytes(), static_cast<const edBase &>(b).bytes());
    QVERIFY(static_cast<const edBase &>(a).bytes() != static_cast<const edBase &>(c).bytes());
    // The size counts distinct records, not elements: three were shared, with the values 33, 33
    // and 34.
    QCOMPARE(pool.size(), std::size_t(2));
    QCOMPARE(QString::fromStdU16String(b.altText()), QStringLiteral("b"));
    // A shared record is copied before a write, so the other element keeps its value.
    b.setValue(35);
    QCOMPARE(a.value(), 33);
}

void TestEdBase::poolTakesCopiesOfASharedTemplateByItsAddress()
{
    edBasePool pool;
    edBase held;
    held.setValue(33);
    pool.share(held);
    edBase layout;
    layout.setValue(33);
    // These bytes equal those already pooled from held, so layout is switched over to that record.
    pool.share(layout);
    const std::uint8_t *pooled = static_cast<const edBase &>(held).bytes();
    QCOMPARE(static_cast<const edBase &>(layout).bytes(), pooled);
    // Copies of the template come in many times; one written after its copy was taken keeps its own value.
    for (int i = 0; i < 3; ++i) {
        // The copy already points at the pooled record, and sharing it again must leave that
        // address as it is.
        edBase copy = layout;
        pool.share(copy);
        QCOMPARE(static_cast<const edBase &>(copy).bytes(), pooled);
    }
    edBase changed = layout;
    // The write gives this element a record of its own first, so the address known to the pool no
    // longer applies and its bytes have to be looked up afresh.
    changed.setValue(34);
    pool.share(changed);
    QCOMPARE(changed.value(), 34);
    QCOMPARE(layout.value(), 33);
    QCOMPARE(held.value(), 33);
    QVERIFY(static_cast<const edBase &>(changed).bytes() != pooled);
    // New bytes written later into a copy are pooled as their own.
    edBase again = layout;
    // This makes a second separate record with the value 34. Sharing it must find the one pooled
    // from changed, so the size stays at 2.
    again.setValue(34);
    pool.share(again);
    QCOMPARE(static_cast<const edBase &>(again).bytes(), static_cast<const edBase &>(changed).bytes());
    QCOMPARE(pool.size(), std::size_t(2));
}

HALVI_TEST_MAIN(TestEdBase)
#include "tst_edBase.moc"
