/*
 * Checks a button widget and the element layout behind it with hand-built element records. The
 * helpers write each record field by field at fixed byte offsets; the first tests hand such
 * records to ElementPainter and compare rectangles and image numbers, the later ones insert them
 * into a UIButton as sub-items. The mouse tests ask elementRect() where an element stands and send
 * real events to that point, so they rely on the layout being right. The tests share no state:
 * each builds its own widget and connects its own slots.
 */
#include "zelui/ElementPainter.h"
#include "zelui/UIButton.h"
#include "zelui/ZelImageList.h"

#include "support/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Writes the integers as 32-bit values one after the other from byte 36, so the place in the list
// decides the field: the seventh lands at 60. After the first come width, height, left, top, right
// and shift, with -1000 for a field that is not set. Fields beyond the last integer given keep
// what a new edBase holds.
edBase element(const char *name, int type, std::initializer_list<int> ints)
{
    edBase e;
    e.setName(name);
    e.setType(static_cast<std::uint8_t>(type));
    int offset = 36;
    for (int v : ints) {
        e.setI32(offset, v);
        offset += 4;
    }
    return e;
}

// The sub-item of the main window's "back to the room" button.
edBaseVector returnRoomItem()
{
    // The item's own element comes first, which makes the button element 1 and the label element 2
    // wherever a test asks by index.
    edBase item = element("g100", edBase::TypeItem, {});
    edBase back = element("back.btn", edBase::TypeButton, { 34, 20, 21, 1, 0, -1000, -1000 });
    back.setU8(72, 1);
    for (int i = 0; i < 4; ++i) {
        // The 16-bit image numbers form two tables of four, at bytes 74 to 80 and 84 to 90, in the
        // order normal, hover, down, disabled. Both are filled with 1, 2, 3, 0 here.
        back.setU16(74 + 2 * i, static_cast<std::uint16_t>(i == 3 ? 0 : 1 + i));
        back.setU16(84 + 2 * i, static_cast<std::uint16_t>(i == 3 ? 0 : 1 + i));
    }
    edBase label = element("default.label", edBase::TypeStateText, { 4192, 200, 16, 21, 4, 4, -1000 });
    label.setU8(76, 1);
    // The names lie in slots of 32 bytes back to back, so the next ones start at 77 + 32 = 109,
    // then 141 and 173.
    label.setTextAt(77, 32, "back.normal");
    label.setTextAt(109, 32, "white");
    label.setTextAt(141, 32, "back.down");
    label.setTextAt(173, 32, "white");
    label.setWideText(u"10080");
    return { item, back, label };
}

// Holds the notified fields by value, because they are compared after the click, when the
// treeNotifyData given to the slot need not exist any more.
struct Notice
{
    int kind;
    std::string name;
    int mark;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of its
// _data twin. As the class with Q_OBJECT lives in a source file, the .moc include at the end is
// required.
class TestUIButton : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheElementValues();
    void rightAnchoredElementsSitAtTheRightEdge();
    void buttonElementPicksItsStateImage_data();
    void buttonElementPicksItsStateImage();
    void subItemsAreCopiesInsertedInOrder();
    void setSubItemUpdatesByName();
    void clickOnAnElementNotifiesPressThenClick();
    void releaseElsewhereGivesNoClickNotice();
    void drawsTheStateImageOfTheHoveredButton();
};

// Follows one row from left to right. Each element starts at the right edge of the one before plus
// its own left value, so a wrong width early in the row shifts the rest.
void TestUIButton::layoutFollowsTheElementValues()
{
    const edBaseVector row = {
        element("item", edBase::TypeItem, { 0 }),
        element("mic", edBase::TypeImage, { 34, 16, 16, 8, 5, -1000, -1000 }),
        element("band", edBase::TypeImage, { 2, 20, 20, 25, 3, -1000, -1000 }),
        element("pic", edBase::TypeImage, { 0, 10, -1000, 2, -1000, -1000, -1000 }),
        element("shifted", edBase::TypeImage, { 0, 8, 9, 0, -1000, -1000, -3 }),
        element("next", edBase::TypeImage, { 0, 8, 9, 0, -1000, -1000, 0 }),
    };
    const QVector<QRect> rects = ElementPainter::layout(row, QRect(0, 0, 300, 26));
    QCOMPARE(rects.size(), 6);
    // An element of the item type takes no room, and the mic after it still counts from 0.
    QVERIFY(rects[0].isNull());
    QCOMPARE(rects[1], QRect(8, 5, 16, 16));
    QCOMPARE(rects[2], QRect(24 + 25, 3, 20, 20));
    // Height not set: the row's height; top not set: centred.
    QCOMPARE(rects[3], QRect(69 + 2, 0, 10, 26));
    // The shift moves the element but not the flow of the next one.
    QCOMPARE(rects[4], QRect(81 - 3, 8, 8, 9));
    // The flow went on from 81, not from the shifted 78, so this one starts at 81 + 8 = 89. Its
    // top is not set either: (26 - 9) / 2 gives 8 in whole pixels.
    QCOMPARE(rects[5], QRect(89, 8, 8, 9));
}

void TestUIButton::rightAnchoredElementsSitAtTheRightEdge()
{
    const edBaseVector row = {
        element("default.label", edBase::TypeText, { 96, 200, 16, 30, 7, 25, -1000 }),
        element("usr.count", edBase::TypeText, { 96, 30, 16, -1000, 7, 2, -1000 }),
    };
    const QVector<QRect> rects = ElementPainter::layout(row, QRect(0, 0, 180, 26));
    // Both left and right set: the label ends 25 pixels before the edge at the latest.
    QCOMPARE(rects[0], QRect(30, 7, 180 - 25 - 30, 16));
    // With left not set, the right value counts from the row's edge and the flow is ignored: the
    // count starts at 148 although the label before it ends at 155.
    QCOMPARE(rects[1], QRect(180 - 2 - 30, 7, 30, 16));
}

// The eight numbers in the two tables all differ, so reading the wrong table or the wrong slot
// cannot give the expected image by chance.
void TestUIButton::buttonElementPicksItsStateImage_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<int>("image");
    QTest::newRow("normal") << int(ElementPainter::Normal) << false << 91;
    QTest::newRow("hover") << int(ElementPainter::Hover) << false << 92;
    QTest::newRow("down") << int(ElementPainter::Down) << false << 93;
    QTest::newRow("disabled") << int(ElementPainter::Disabled) << false << 94;
    QTest::newRow("alternate normal") << int(ElementPainter::Normal) << true << 15;
    QTest::newRow("alternate down") << int(ElementPainter::Down) << true << 17;
}

void TestUIButton::buttonElementPicksItsStateImage()
{
    QFETCH(int, state);
    QFETCH(bool, alternate);
    QFETCH(int, image);
    edBase back = element("back.btn", edBase::TypeButton, {});
    const std::uint16_t first[4] = { 91, 92, 93, 94 };
    const std::uint16_t second[4] = { 15, 16, 17, 18 };
    for (int i = 0; i < 4; ++i) {
        back.setU16(74 + 2 * i, first[i]);
        back.setU16(84 + 2 * i, second[i]);
    }
    QCOMPARE(ElementPainter::buttonImage(back, ElementPainter::State(state), alternate), image);
}

void TestUIButton::subItemsAreCopiesInsertedInOrder()
{
    UIButton button;
    edBaseVector first = { element("g1", 1, {}) };
    edBaseVector second = { element("g2", 1, {}) };
    edBaseVector third = { element("g3", 1, {}) };
    // The result is the index the item got. Both -1 and an index past the end append, so 99 with
    // one item present gives 1; inserting at 1 afterwards pushes g3 on to 2.
    QCOMPARE(button.SubItem_InsertItem(-1, first.data(), 1), 0);
    QCOMPARE(button.SubItem_InsertItem(99, third.data(), 1), 1);
    QCOMPARE(button.SubItem_InsertItem(1, second.data(), 1), 1);
    // Null data or a count of zero is refused with -1, and the count of 3 below confirms that
    // nothing was added.
    QCOMPARE(button.SubItem_InsertItem(0, nullptr, 1), -1);
    QCOMPARE(button.SubItem_InsertItem(0, first.data(), 0), -1);
    QCOMPARE(button.SubItem_Count(), 3);
    QCOMPARE(button.SubItem_Elements(0)->front().name(), std::string("g1"));
    QCOMPARE(button.SubItem_Elements(1)->front().name(), std::string("g2"));
    QCOMPARE(button.SubItem_Elements(2)->front().name(), std::string("g3"));
    QVERIFY(button.SubItem_Elements(3) == nullptr);

    first.front().setName("changed");
    QCOMPARE(button.SubItem_Elements(0)->front().name(), std::string("g1"));
}

void TestUIButton::setSubItemUpdatesByName()
{
    UIButton button;
    const edBaseVector item = returnRoomItem();
    button.SubItem_InsertItem(-1, item.data(), static_cast<int>(item.size()));

    // Neither the element's name nor the item's has to match in case: DEFAULT.LABEL and G100 find
    // default.label and g100.
    edBase text = element("DEFAULT.LABEL", edBase::TypeStateText, {});
    text.setWideText(u"20001");
    QVERIFY(button.SubItem_SetSubItem("G100", &text, edBase::UpdateWideText));
    QCOMPARE(std::u16string(button.SubItem_Elements(0)->at(2).wideText()), std::u16string(u"20001"));
    // Only the text was asked for: the styles stay.
    QCOMPARE(button.SubItem_Elements(0)->at(2).textAt(77, 32), std::string("back.normal"));

    // Each of these calls has one thing wrong: an element the item lacks, an unknown item, no item
    // name, no element.
    edBase missing = element("nothing", edBase::TypeText, {});
    QVERIFY(!button.SubItem_SetSubItem("g100", &missing, edBase::UpdateValue));
    QVERIFY(!button.SubItem_SetSubItem("g200", &text, edBase::UpdateValue));
    QVERIFY(!button.SubItem_SetSubItem(nullptr, &text, edBase::UpdateValue));
    QVERIFY(!button.SubItem_SetSubItem("g100", nullptr, edBase::UpdateValue));
}

// One click gives two notifications of the same kind for the same element; only the mark tells
// them apart, 0 for the press and 1 for the completed click.
void TestUIButton::clickOnAnElementNotifiesPressThenClick()
{
    UIButton button;
    button.setGeometry(15, 15, 120, 20);
    const edBaseVector item = returnRoomItem();
    button.SubItem_InsertItem(-1, item.data(), static_cast<int>(item.size()));
    button.Layout();

    QList<Notice> notices;
    // QVERIFY leaves only the lambda, so a notification without an element is not appended and the
    // size check below fails too.
    connect(&button, &UIButton::triggerNotify, this, [&notices](treeNotifyData *n) {
        QVERIFY(n->element);
        notices.append({ n->kind, n->element->name(), n->element->mark() });
    });
    QSignalSpy clicked(&button, &UIButton::clicked);

    const QRect backRect = button.elementRect(0, 1);
    QVERIFY(!backRect.isEmpty());
    // The point is in the widget's own coordinates, so the rectangle must not include the widget's
    // position of 15, 15.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, backRect.center());

    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices[0].kind, 13);
    QCOMPARE(notices[0].name, std::string("back.btn"));
    QCOMPARE(notices[0].mark, 0);
    QCOMPARE(notices[1].kind, 13);
    QCOMPARE(notices[1].name, std::string("back.btn"));
    QCOMPARE(notices[1].mark, 1);
    QCOMPARE(clicked.count(), 1);
    // The stored element keeps its own byte 33.
    QCOMPARE(int(button.SubItem_Elements(0)->at(1).mark()), 0);
}

// The press alone is reported, with mark 0; letting go over the label must add nothing to the
// list.
void TestUIButton::releaseElsewhereGivesNoClickNotice()
{
    UIButton button;
    button.resize(120, 20);
    const edBaseVector item = returnRoomItem();
    button.SubItem_InsertItem(-1, item.data(), static_cast<int>(item.size()));

    QList<int> marks;
    connect(&button, &UIButton::triggerNotify, this, [&marks](treeNotifyData *n) { marks.append(n->element->mark()); });
    const QRect backRect = button.elementRect(0, 1);
    const QRect labelRect = button.elementRect(0, 2);
    QVERIFY(!labelRect.isEmpty());
    // Guards the premise: if the label also covered the press point, the two points would not lie
    // on different elements.
    QVERIFY(!labelRect.contains(backRect.center()));
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, backRect.center());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, labelRect.center());
    QCOMPARE(marks, QList<int>({ 0 }));
}

void TestUIButton::drawsTheStateImageOfTheHoveredButton()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ZelImageList images;
    const QColor colours[3] = { Qt::red, Qt::green, Qt::blue };
    for (int i = 0; i < 3; ++i) {
        QImage picture(21, 20, QImage::Format_ARGB32);
        picture.fill(colours[i]);
        const QString path = dir.filePath(QStringLiteral("state%1.png").arg(i));
        QVERIFY(picture.save(path));
        // Pictures are numbered in the order they are added, from 0, and the element's table
        // refers to them by that number.
        images.AddImage(path, QStringLiteral("back.%1").arg(i), QRect(), QRect(), 1);
    }

    UIButton button;
    button.resize(120, 20);
    button.SetImageList(&images);
    edBaseVector item = returnRoomItem();
    // Replaces the table 1, 2, 3, 0 by 0, 1, 2, 0 to fit the list above: red is normal, green
    // hover and blue down.
    for (int i = 0; i < 4; ++i)
        item[1].setU16(74 + 2 * i, static_cast<std::uint16_t>(i == 3 ? 0 : i));
    button.SubItem_InsertItem(-1, item.data(), static_cast<int>(item.size()));
    const QPoint centre = button.elementRect(0, 1).center();

    QImage normal = button.grab().toImage();
    QCOMPARE(QColor(normal.pixel(centre)), QColor(Qt::red));
    // sendEvent() delivers before it returns, so the grab that follows already shows the hover
    // image.
    QMouseEvent move(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
    QCOMPARE(QColor(button.grab().toImage().pixel(centre)), QColor(Qt::green));
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(QColor(button.grab().toImage().pixel(centre)), QColor(Qt::blue));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, centre);
}

HALVI_TEST_MAIN(TestUIButton)
#include "tst_UIButton.moc"
