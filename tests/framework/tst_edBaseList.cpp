/*
 * Checks an element list and its helper functions through Qt Test: lookup by name, setters that
 * act only on certain element types, ownership of wide texts, and four-value writes into an
 * element's raw bytes. The list cases start from a fresh sample(), call a setter by name or index,
 * then read the element back through find() or at(). Nothing is shared between cases, so they can
 * run in any order. Table-driven cases take their input from rows filled by the matching _data
 * slot.
 */
#include "framework/ElementHelpers.h"
#include "framework/edBaseList.h"

#include "support/TestMain.h"

#include <cstring>

namespace {

// The type comes in as an int and is narrowed to one byte, so only values from 0 to 255 survive
// unchanged.
edBase make(const char *name, int type)
{
    edBase e;
    e.setName(name);
    e.setType(static_cast<std::uint8_t>(type));
    return e;
}

// The order is part of the expectations: findIgnoresCase_data() expects "default.label" at index 2
// and "num.1" at index 4, and setNameByIndex() expects "mic" at index 1. Append new elements at
// the end, or adjust those numbers.
edBaseList sample()
{
    edBaseList list;
    list.append(make("item", edBase::TypeItem));
    list.append(make("mic", edBase::TypeImage));
    list.append(make("default.label", edBase::TypeText));
    list.append(make("back.label", edBase::TypeStateText));
    list.append(make("num.1", edBase::TypeImage));
    list.append(make("back.btn", edBase::TypeButton));
    return list;
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data runs first and fills a table,
// then the slot without that ending runs once per row; a slot with no table runs once.
class TestEdBaseList : public QObject
{
    Q_OBJECT

private slots:
    void findIgnoresCase_data();
    void findIgnoresCase();
    void setValueOnlyForImages_data();
    void setValueOnlyForImages();
    void setNameByIndex_data();
    void setNameByIndex();
    void setFlagsAndText();
    void wideTextOnlyForTextElements_data();
    void wideTextOnlyForTextElements();
    void wideTextIsACopy();
    void altTextForEveryTypeButText_data();
    void altTextForEveryTypeButText();
    void setterOnAMissingNameChangesNothing();
    void clearDropsElementsAndTexts();
    void fillShort4WritesFourLittleEndianValues();
    void fillShort4AtAnOffsetStaysInsideTheElement_data();
    void fillShort4AtAnOffsetStaysInsideTheElement();
    void dupWideTextCopies();
};

void TestEdBaseList::findIgnoresCase_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<int>("index");
    QTest::newRow("as stored") << QByteArray("num.1") << 4;
    QTest::newRow("capitals") << QByteArray("NUM.1") << 4;
    QTest::newRow("mixed") << QByteArray("Default.Label") << 2;
    // Lookup needs the whole name: neither a shorter nor a longer string may match "num.1".
    QTest::newRow("a prefix") << QByteArray("num.") << -1;
    QTest::newRow("longer") << QByteArray("num.10") << -1;
    QTest::newRow("unknown") << QByteArray("band") << -1;
}

void TestEdBaseList::findIgnoresCase()
{
    QFETCH(QByteArray, asked);
    QFETCH(int, index);
    edBaseList list = sample();
    edBase *found = list.find(asked.constData());
    // Compares addresses, so find() must return the stored element itself and not an equal copy.
    // The conditional keeps at() from being called with -1.
    QCOMPARE(found, index < 0 ? nullptr : &list.at(index));
    // The const reference selects the const overload of find(), which must agree with the other
    // one.
    const edBaseList &constList = list;
    QCOMPARE(constList.find(asked.constData()), index < 0 ? nullptr : &constList.at(index));
    QVERIFY(list.find(nullptr) == nullptr);
}

void TestEdBaseList::setValueOnlyForImages_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("image") << QByteArray("MIC") << 34;
    // 0 is the value of a fresh element, so it shows here that the setter left the element alone.
    QTest::newRow("text") << QByteArray("default.label") << 0;
    QTest::newRow("button") << QByteArray("back.btn") << 0;
    QTest::newRow("item") << QByteArray("item") << 0;
}

void TestEdBaseList::setValueOnlyForImages()
{
    QFETCH(QByteArray, name);
    QFETCH(int, expected);
    edBaseList list = sample();
    list.setValue(name.constData(), 34);
    // The result of find() is used without a null check, so a row may only name elements that
    // sample() contains.
    QCOMPARE(list.find(name.constData())->value(), expected);
}

void TestEdBaseList::setNameByIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("group") << QStringLiteral("g100") << QByteArray("g100");
    // A name may fill all 32 bytes, so reading it back cannot depend on a terminator within them.
    QTest::newRow("32 bytes") << QString(32, QLatin1Char('u')) << QByteArray(32, 'u');
    QTest::newRow("cut at 32") << QString(40, QLatin1Char('u')) << QByteArray(32, 'u');
    // 31 ASCII bytes and a two-byte character: the character does not fit and is left out whole.
    QTest::newRow("no split character") << QString(31, QLatin1Char('a')) + QChar(0x00E9) << QByteArray(31, 'a');
    // The limit counts UTF-8 bytes, not characters: this two-character name takes three bytes.
    QTest::newRow("utf-8") << QStringLiteral("g\u00e9") << QByteArray("g\xc3\xa9");
}

void TestEdBaseList::setNameByIndex()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    edBaseList list = sample();
    list.setName(0, name);
    QCOMPARE(QByteArray::fromStdString(list.at(0).name()), stored);
    // Outside the list nothing happens.
    list.setName(-1, QStringLiteral("x"));
    // size() is the first index past the end, so together with -1 both edges of the valid range
    // are covered.
    list.setName(list.size(), QStringLiteral("x"));
    QCOMPARE(list.at(1).name(), std::string("mic"));
}

void TestEdBaseList::setFlagsAndText()
{
    edBaseList list = sample();
    list.setFlags("LEV.BK", 5); // missing: nothing
    // The value needs more than 16 bits, so a narrower flags field would lose the leading 1.
    list.setFlags("num.1", 0x12345);
    QCOMPARE(list.find("num.1")->flags(), 0x12345u);
    // -1 converts to an unsigned value with all 32 bits set.
    list.setFlags("num.1", -1);
    QCOMPARE(list.find("num.1")->flags(), 0xFFFFFFFFu);

    list.setText("default.label", "red.group");
    QCOMPARE(list.find("default.label")->text(), std::string("red.group"));
    list.setText("default.label", nullptr);
    QCOMPARE(list.find("default.label")->text(), std::string("red.group"));
    // 300 characters are cut to 131, and the last byte of the element, 207, stays zero. The
    // temporary string lives until the call returns, so its c_str() is valid throughout.
    list.setText("default.label", std::string(300, 's').c_str());
    QCOMPARE(list.find("default.label")->text(), std::string(131, 's'));
    QCOMPARE(int(list.find("default.label")->bytes()[207]), 0);
}

void TestEdBaseList::wideTextOnlyForTextElements_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("type 3") << QByteArray("default.label") << true;
    QTest::newRow("type 5") << QByteArray("Back.Label") << true;
    QTest::newRow("type 2") << QByteArray("mic") << false;
    QTest::newRow("type 4") << QByteArray("back.btn") << false;
    QTest::newRow("type 1") << QByteArray("item") << false;
}

void TestEdBaseList::wideTextOnlyForTextElements()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, taken);
    edBaseList list = sample();
    list.setWideText(name.constData(), u"Lobby");
    const char16_t *text = list.find(name.constData())->wideText();
    QCOMPARE(text != nullptr, taken);
    if (taken)
        QCOMPARE(std::u16string(text), std::u16string(u"Lobby"));

    list.setWideText(name.constData(), QStringLiteral("Hall"));
    // Fetched again because the second setter replaces the text, so the earlier pointer may no
    // longer be current.
    text = list.find(name.constData())->wideText();
    QCOMPARE(text != nullptr, taken);
    if (taken)
        QCOMPARE(QString::fromUtf16(text), QStringLiteral("Hall"));
    // Null texts change nothing.
    list.setWideText(name.constData(), static_cast<const char16_t *>(nullptr));
    // A default-constructed QString is null, which the setter treats like a null pointer: "Hall"
    // stays.
    list.setWideText(name.constData(), QString());
    if (taken)
        QCOMPARE(QString::fromUtf16(list.find(name.constData())->wideText()), QStringLiteral("Hall"));
}

void TestEdBaseList::wideTextIsACopy()
{
    edBaseList list = sample();
    {
        QString temporary = QStringLiteral("Nick");
        list.setWideText("default.label", temporary);
        // The source is changed and then destroyed at the end of this block, before the stored
        // text is read.
        temporary[0] = QLatin1Char('X');
    }
    char16_t buffer[] = u"Room";
    list.setWideText("back.label", buffer);
    std::memset(buffer, 0, sizeof(buffer));
    QCOMPARE(QString::fromUtf16(list.find("default.label")->wideText()), QStringLiteral("Nick"));
    QCOMPARE(QString::fromUtf16(list.find("back.label")->wideText()), QStringLiteral("Room"));

    // A copy of the list keeps its texts when the original is cleared.
    edBaseList copy = list;
    list.clear();
    QCOMPARE(QString::fromUtf16(copy.find("default.label")->wideText()), QStringLiteral("Nick"));
}

void TestEdBaseList::altTextForEveryTypeButText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("type 2") << QByteArray("mic") << true;
    QTest::newRow("type 4") << QByteArray("back.btn") << true;
    // Type 5 accepts an alternative text as well as a wide text, unlike type 3, which takes only
    // the wide one.
    QTest::newRow("type 5") << QByteArray("back.label") << true;
    QTest::newRow("type 3") << QByteArray("default.label") << false;
}

void TestEdBaseList::altTextForEveryTypeButText()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, taken);
    edBaseList list = sample();
    list.setAltText(name.constData(), u"on the mic");
    const char16_t *text = list.find(name.constData())->altText();
    QCOMPARE(text != nullptr, taken);
    if (taken)
        QCOMPARE(std::u16string(text), std::u16string(u"on the mic"));
    list.setAltText(name.constData(), nullptr);
    // Null does not erase: an element that took the text still has it, and one that refused it
    // still has none.
    QCOMPARE(list.find(name.constData())->altText() != nullptr, taken);
}

void TestEdBaseList::setterOnAMissingNameChangesNothing()
{
    edBaseList list = sample();
    const edBaseList before = list;
    list.setValue("none", 3);
    list.setFlags("none", 3);
    list.setText("none", "x");
    list.setWideText("none", u"x");
    list.setAltText("none", u"x");
    QCOMPARE(list.size(), before.size());
    for (int i = 0; i < list.size(); ++i) {
        // The raw bytes do not cover wide and alternative texts, so those are checked separately
        // below.
        QCOMPARE(std::memcmp(list.at(i).bytes(), before.at(i).bytes(), edBase::kSize), 0);
        QVERIFY(list.at(i).wideText() == nullptr);
        QVERIFY(list.at(i).altText() == nullptr);
    }
}

void TestEdBaseList::clearDropsElementsAndTexts()
{
    edBaseList list = sample();
    list.setWideText("default.label", u"text");
    list.clear();
    QVERIFY(list.isEmpty());
    QVERIFY(list.find("default.label") == nullptr);
    // Clearing an already empty list must be harmless.
    list.clear();
    QCOMPARE(list.size(), 0);
}

void TestEdBaseList::fillShort4WritesFourLittleEndianValues()
{
    edBase back;
    back.setType(edBase::TypeButton);
    back.setU8(72, 1);
    // Four 16-bit values take 8 bytes, here 74 to 81; the next call fills 84 to 91. Bytes 72 and
    // 82 lie just outside and are checked below for stray writes.
    fillShort4(back.bytes() + 74, 91, 92, 93, 91);
    fillShort4(back.bytes() + 84, 91, 92, 93, 0xABCD);
    const std::uint8_t expected[] = { 91, 0, 92, 0, 93, 0, 91, 0 };
    QCOMPARE(std::memcmp(back.bytes() + 74, expected, 8), 0);
    // The fourth value starts 6 bytes into its group, 84 + 6 = 90, with the low byte 0xCD first.
    QCOMPARE(int(back.u16(90)), 0xABCD);
    QCOMPARE(int(back.bytes()[90]), 0xCD);
    QCOMPARE(int(back.bytes()[91]), 0xAB);
    QCOMPARE(int(back.u8(72)), 1);
    QCOMPARE(int(back.u8(82)), 0);
    fillShort4(nullptr, 1, 2, 3, 4);
}

void TestEdBaseList::fillShort4AtAnOffsetStaysInsideTheElement_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("written");
    QTest::newRow("value at 72") << 72 << true;
    QTest::newRow("second group at 84") << 84 << true;
    // The element is 208 bytes long, so 200 + 8 just fits, while an offset of 201 would need a
    // 209th byte.
    QTest::newRow("last 8 bytes") << 200 << true;
    QTest::newRow("past the end") << 201 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestEdBaseList::fillShort4AtAnOffsetStaysInsideTheElement()
{
    QFETCH(int, offset);
    QFETCH(bool, written);
    edBase e;
    e.setType(edBase::TypeText);
    e.setWideText(u"kept");
    QCOMPARE(fillShort4(e, offset, 1, 2, 3, 4), written);
    if (written) {
        QCOMPARE(int(e.u16(offset)), 1);
        QCOMPARE(int(e.u16(offset + 6)), 4);
    } else {
        // A refused write must not be partial: only byte 32, the type, is set, and TypeText is 3.
        // The wide text set above leaves no trace in these bytes.
        for (int i = 0; i < edBase::kSize; ++i)
            QCOMPARE(int(e.bytes()[i]), i == 32 ? 3 : 0);
    }
    // Values written over the text slot of a text element leave its text alone.
    QCOMPARE(std::u16string(e.wideText()), std::u16string(u"kept"));
}

void TestEdBaseList::dupWideTextCopies()
{
    QVERIFY(dupWideText(nullptr) == nullptr);
    char16_t source[] = u"10080";
    // The caller owns the returned array, and the unique_ptr frees it.
    std::unique_ptr<char16_t[]> copy = dupWideText(source);
    source[0] = u'x';
    QCOMPARE(std::u16string(copy.get()), std::u16string(u"10080"));
    // An empty text must still give an allocated, terminated array, unlike null, because
    // std::u16string cannot be built from a null pointer.
    QCOMPARE(std::u16string(dupWideText(u"").get()), std::u16string());
}

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// the class definition.
HALVI_TEST_MAIN(TestEdBaseList)
#include "tst_edBaseList.moc"
