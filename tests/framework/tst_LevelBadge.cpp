/*
 * Checks which pictures and widths a level number gives the four badge elements: a background and
 * three digits. One group of tests builds the elements from nothing with LevelBadge::elements, and
 * the other lets setLevel change elements already held in an edBaseList. Both routes are expected
 * to give the same numbers for the same level, so a change to the picture rule has to be made in
 * both tables. The last two tests leave one badge element out of the list and check which updates
 * still happen.
 */
#include "framework/LevelBadge.h"
#include "framework/edBaseList.h"

#include "support/TestMain.h"

namespace {

edBase badgeTemplate(const char *name, int width, int image)
{
    edBase e;
    e.setName(name);
    e.setType(edBase::TypeImage);
    e.setMark(1);
    e.setI32(edBase::AtWidth, width);
    e.setValue(image);
    return e;
}

// The user item template: the badge elements hold their fixed widths and starting pictures.
edBaseList userItem()
{
    edBaseList list;
    // An item element comes first, so the badge elements sit one place later than in the array
    // from elements() and the tests look them up by name.
    edBase item;
    item.setName("item");
    item.setType(edBase::TypeItem);
    list.append(item);
    list.append(badgeTemplate("lev.bk", 52, 36));
    list.append(badgeTemplate("num.100", 8, 42));
    list.append(badgeTemplate("num.10", 8, 43));
    list.append(badgeTemplate("num.1", 8, 44));
    return list;
}

} // namespace

class TestLevelBadge : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void elementsHoldTheFixedValues();
    void setLevelOnATemplate_data();
    void setLevelOnATemplate();
    void setLevelWithoutEveryDigitKeepsTheDigits();
    void setLevelWithoutBackgroundKeepsTheWidths();
};

void TestLevelBadge::pictures_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("hundreds");
    QTest::addColumn<int>("hundredsWidth");
    QTest::addColumn<int>("tens");
    QTest::addColumn<int>("ones");

    // A digit's picture is its value plus a base that moves up by ten whenever the background
    // moves up by one: 41 with background 36, 51 with 37, and so on to 81 with 40. Level 67 has
    // background 39 and base 71, which gives 71 + 6 = 77 and 71 + 7 = 78.
    QTest::newRow("0") << 0u << 36 << 52 << 33 << 10 << 41 << 33;
    QTest::newRow("5") << 5u << 36 << 52 << 33 << 10 << 46 << 33;
    QTest::newRow("9") << 9u << 36 << 52 << 33 << 10 << 50 << 33;
    // Two digits fill from the left: 10 puts its 1 in num.100 and its 0 in num.10, and num.1 gets
    // 33. A single digit goes in num.10 instead, with 33 on both sides and num.100 widened from 8
    // to 10. The background width follows the digit count: 52, 60 or 68.
    QTest::newRow("10") << 10u << 36 << 60 << 42 << 8 << 41 << 33;
    QTest::newRow("15") << 15u << 36 << 60 << 42 << 8 << 46 << 33;
    QTest::newRow("20") << 20u << 37 << 60 << 53 << 8 << 51 << 33;
    QTest::newRow("39") << 39u << 37 << 60 << 54 << 8 << 60 << 33;
    QTest::newRow("40") << 40u << 38 << 60 << 65 << 8 << 61 << 33;
    QTest::newRow("67") << 67u << 39 << 60 << 77 << 8 << 78 << 33;
    QTest::newRow("80") << 80u << 40 << 60 << 89 << 8 << 81 << 33;
    QTest::newRow("99") << 99u << 40 << 60 << 90 << 8 << 90 << 33;
    QTest::newRow("100") << 100u << 40 << 68 << 82 << 8 << 81 << 81;
    QTest::newRow("305") << 305u << 40 << 68 << 84 << 8 << 81 << 86;
    QTest::newRow("999") << 999u << 40 << 68 << 90 << 8 << 90 << 90;
    // Beyond the pictures there are: drawn as the highest level, never a picture of another set.
    QTest::newRow("1000") << 1000u << 40 << 68 << 90 << 8 << 90 << 90;
    // The largest 32-bit level. Read as a signed int it would be -1 and slip under an upper limit.
    QTest::newRow("4294967295") << 4294967295u << 40 << 68 << 90 << 8 << 90 << 90;
}

void TestLevelBadge::pictures()
{
    QFETCH(uint, level);
    QFETCH(int, background);
    QFETCH(int, width);
    QFETCH(int, hundreds);
    QFETCH(int, hundredsWidth);
    QFETCH(int, tens);
    QFETCH(int, ones);

    const std::array<edBase, 4> badge = LevelBadge::elements(level);
    QCOMPARE(badge[0].name(), std::string("lev.bk"));
    QCOMPARE(badge[1].name(), std::string("num.100"));
    QCOMPARE(badge[2].name(), std::string("num.10"));
    QCOMPARE(badge[3].name(), std::string("num.1"));
    QCOMPARE(badge[0].value(), background);
    QCOMPARE(badge[0].i32(40), width);
    QCOMPARE(badge[1].value(), hundreds);
    QCOMPARE(badge[1].i32(40), hundredsWidth);
    QCOMPARE(badge[2].value(), tens);
    QCOMPARE(badge[3].value(), ones);
}

void TestLevelBadge::elementsHoldTheFixedValues()
{
    const std::array<edBase, 4> badge = LevelBadge::elements(0);
    // Values at 36, 44, 48, 52, 56, 60 (the width at 40 depends on the level).
    const int fixed[4][6] = {
        { 96, 15, 3, -1000, -1000, -1 },
        { 96, 9, -41, -1000, -1000, -3 },
        { 96, 9, 0, -1000, -1000, 0 },
        { 96, 9, 0, -1000, -1000, 0 },
    };
    // These byte offsets pair with the columns of the table above, so the two must change
    // together. Offset 40 is left to pictures(), which checks the width per level.
    const int offsets[6] = { 36, 44, 48, 52, 56, 60 };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(int(badge[i].type()), 2);
        QCOMPARE(int(badge[i].mark()), 1);
        for (int j = 0; j < 6; ++j)
            QCOMPARE(badge[i].i32(offsets[j]), fixed[i][j]);
        // Every other byte is 0.
        for (int b = 34; b < 36; ++b)
            QCOMPARE(int(badge[i].bytes()[b]), 0);
        for (int b = 64; b < 72; ++b)
            QCOMPARE(int(badge[i].bytes()[b]), 0);
        for (int b = 76; b < edBase::kSize; ++b)
            QCOMPARE(int(badge[i].bytes()[b]), 0);
        QVERIFY(badge[i].wideText() == nullptr);
    }
}

void TestLevelBadge::setLevelOnATemplate_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("hundreds");
    QTest::addColumn<int>("hundredsWidth");
    QTest::addColumn<int>("tens");
    QTest::addColumn<int>("ones");

    // Below 20 the background keeps the template's picture.
    QTest::newRow("5") << 5u << 36 << 52 << 33 << 10 << 46 << 33;
    // The template's num.100 already holds 42, so for this row the proof that setLevel ran is
    // num.10 going from 43 to 46 and the background width from 52 to 60.
    QTest::newRow("15") << 15u << 36 << 60 << 42 << 8 << 46 << 33;
    QTest::newRow("20") << 20u << 37 << 60 << 53 << 8 << 51 << 33;
    QTest::newRow("100") << 100u << 40 << 68 << 82 << 8 << 81 << 81;
    QTest::newRow("999") << 999u << 40 << 68 << 90 << 8 << 90 << 90;
}

void TestLevelBadge::setLevelOnATemplate()
{
    QFETCH(uint, level);
    QFETCH(int, background);
    QFETCH(int, width);
    QFETCH(int, hundreds);
    QFETCH(int, hundredsWidth);
    QFETCH(int, tens);
    QFETCH(int, ones);

    edBaseList list = userItem();
    list.setLevel(level);
    QCOMPARE(list.find("lev.bk")->value(), background);
    QCOMPARE(list.find("lev.bk")->i32(40), width);
    QCOMPARE(list.find("num.100")->value(), hundreds);
    QCOMPARE(list.find("num.100")->i32(40), hundredsWidth);
    QCOMPARE(list.find("num.10")->value(), tens);
    QCOMPARE(list.find("num.1")->value(), ones);
}

void TestLevelBadge::setLevelWithoutEveryDigitKeepsTheDigits()
{
    edBaseList list;
    list.append(badgeTemplate("lev.bk", 52, 36));
    list.append(badgeTemplate("num.100", 8, 42));
    list.append(badgeTemplate("num.10", 8, 43));
    // With num.1 absent neither remaining digit may change, although 150 would normally give them
    // 82 and 86. The background does not depend on the digits and still gets picture 40 and the
    // three-digit width 68.
    list.setLevel(150);
    QCOMPARE(list.find("num.100")->value(), 42);
    QCOMPARE(list.find("num.10")->value(), 43);
    QCOMPARE(list.find("lev.bk")->value(), 40);
    QCOMPARE(list.find("lev.bk")->i32(40), 68);
}

void TestLevelBadge::setLevelWithoutBackgroundKeepsTheWidths()
{
    edBaseList list;
    list.append(badgeTemplate("num.100", 8, 42));
    list.append(badgeTemplate("num.10", 8, 43));
    list.append(badgeTemplate("num.1", 8, 44));
    // All three digits are present, so their pictures change as for any one-digit level: 33, then
    // 41 + 3 = 44, then 33. The width of num.100 stays 8 rather than becoming 10, because widths
    // change only when lev.bk is in the list.
    list.setLevel(3);
    QCOMPARE(list.find("num.100")->i32(40), 8);
    QCOMPARE(list.find("num.100")->value(), 33);
    QCOMPARE(list.find("num.10")->value(), 44);
    QCOMPARE(list.find("num.1")->value(), 33);
}

HALVI_TEST_MAIN(TestLevelBadge)
#include "tst_LevelBadge.moc"
