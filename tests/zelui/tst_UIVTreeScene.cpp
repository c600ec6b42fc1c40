// The tree scene the room's lists are drawn with: its operations against a fixture tree (links, keys, levels and
// row counts checked after every step), element updates, the update batch and what painting costs, row
// rectangles and scrolling, and the notifications clicks and drags send.
#include "zelui/ElementPainter.h"
#include "zelui/UIVTreeScene.h"

#include "support/TestMain.h"
#include "support/TreeElements.h"

#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Makes the pointer type known to QVariant and the meta-type system, which initTestCase()
// completes by registering it once before the first test.
Q_DECLARE_METATYPE(treeNotifyData *)

namespace {

// Serves both as a whole item, where the first element's name is the item's key, and as one
// element among several.
edBase named(const char *name, int type = edBase::TypeItem)
{
    return halvi::test::treeElement(name, type);
}

// Inserts an item made of a single element and returns null if the scene refuses it. The element
// is a local variable, so the scene has to keep its own copy.
_ZELTREEITEM *add(UIVTreeScene &scene, _ZELTREEITEM *parent, _ZELTREEITEM *after, const QString &key)
{
    const edBase element = named(key.toLatin1().constData());
    return scene.insertItem(parent, after, &element, 1);
}

QString keyOf(UIVTreeScene &scene, const _ZELTREEITEM *item)
{
    return QString::fromStdString(scene.getItemName(item));
}

// The shown rows, each key preceded by one dot per level.
QString shown(UIVTreeScene &scene)
{
    // The untouched fixture gives "g1 .u1 .u2 .g11 ..u3 g2 .u4"; what lies under a closed item is
    // not in the list.
    QStringList rows;
    for (const _ZELTREEITEM *item : scene.visibleItems())
        rows.append(QString(scene.getLevel(item), QLatin1Char('.')) + keyOf(scene, item));
    return rows.join(QLatin1Char(' '));
}

// Walks the tree through its public operations and checks that links, counts, levels, keys and rows agree.
void checkConsistent(UIVTreeScene &scene)
{
    int items = 0;
    QStringList rowKeys;
    // rows: what the parent's children take while it is open.
    std::function<void(_ZELTREEITEM *, int, bool, int &)> walk
        = [&](_ZELTREEITEM *parent, int level, bool visible, int &rows) {
              rows = 0;
              int children = 0;
              _ZELTREEITEM *previous = nullptr;
              for (_ZELTREEITEM *child = scene.getChild(parent); child; child = scene.getNextSibling(child)) {
                  ++items;
                  ++children;
                  // A failed QCOMPARE leaves only this level of the walk; the levels above go on,
                  // so callers have to ask Qt Test whether something failed.
                  QCOMPARE(scene.getPrevSibling(child), previous);
                  // The top is not an item, so a top-level item reports a null parent although the
                  // walk reached it through TVI_ROOT.
                  QCOMPARE(scene.getParent(child), parent == TVI_ROOT ? nullptr : parent);
                  QCOMPARE(scene.getLevel(child), level);
                  const std::string key = scene.getItemName(child);
                  QVERIFY(scene.findItem(key.c_str()));
                  // Names are compared, not pointers: two items may have the same key, and
                  // findItem() then gives the first of them.
                  QCOMPARE(scene.getItemName(scene.findItem(key.c_str())), key);
                  if (visible)
                      rowKeys.append(QString::fromStdString(key));
                  int below = 0;
                  // Children of a closed item are walked as well, so their links and counts are
                  // checked too; only their keys stay out of the list of rows.
                  walk(child, level + 1, visible && scene.isExpanded(child), below);
                  // The count stays valid while the item is closed: it tells how many rows opening
                  // it would add. For g1 in the fixture that is 4 (u1, u2, g11, u3), and 3 once
                  // g11 is closed.
                  QCOMPARE(child->rowsBelow, below);
                  rows += 1 + (scene.isExpanded(child) ? below : 0);
                  previous = child;
              }
              // After the loop this is the last child seen, or null for a parent without children.
              QCOMPARE(scene.getLastChild(parent), previous);
              QCOMPARE(scene.getChildCount(parent), children);
          };
    int rows = 0;
    walk(TVI_ROOT, 0, true, rows);
    QCOMPARE(scene.itemCount(), items);
    QCOMPARE(scene.rowCount(), rows);
    QStringList laidOut;
    for (_ZELTREEITEM *item : scene.visibleItems()) {
        laidOut.append(keyOf(scene, item));
        // The item has just been added to the list, hence the minus one: the first row has its top
        // at 0.
        QCOMPARE(scene.rowTop(item), (laidOut.size() - 1) * scene.itemHeight());
    }
    QCOMPARE(laidOut, rowKeys);
}

// The fixture:  g1 (u1, u2, g11 (u3)),  g2 (u4)
QHash<QString, _ZELTREEITEM *> buildFixture(UIVTreeScene &scene)
{
    // The map keeps plain pointers and is not told of deletions. Several tests use it on purpose
    // to pass a pointer whose item is gone.
    QHash<QString, _ZELTREEITEM *> made;
    made["g1"] = add(scene, TVI_ROOT, TVI_LAST, "g1");
    made["u1"] = add(scene, made["g1"], TVI_LAST, "u1");
    made["u2"] = add(scene, made["g1"], TVI_LAST, "u2");
    made["g11"] = add(scene, made["g1"], TVI_LAST, "g11");
    made["u3"] = add(scene, made["g11"], TVI_LAST, "u3");
    // A null parent means the top, just as TVI_ROOT does for g1.
    made["g2"] = add(scene, nullptr, TVI_LAST, "g2");
    made["u4"] = add(scene, made["g2"], TVI_LAST, "u4");
    return made;
}

// Builds a mouse event by hand, so that clicks and drags need no real pointer. The last argument
// is where the left button went down, which a drag is measured from. send() frees the event.
QGraphicsSceneMouseEvent *mouse(
    QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPointF at, QPointF down = QPointF())
{
    auto *event = new QGraphicsSceneMouseEvent(type);
    event->setButton(button);
    event->setButtons(buttons);
    event->setScenePos(at);
    event->setButtonDownScenePos(Qt::LeftButton, down);
    return event;
}

// Delivers the event at once and then deletes it, so an event made by mouse() can be sent only one
// time.
void send(UIVTreeScene &scene, QGraphicsSceneMouseEvent *event)
{
    QCoreApplication::sendEvent(&scene, event);
    delete event;
}

// A view ten rows of 26 high, scrolling when needed, shown.
void showTenRows(UIVTreeScene &scene, QGraphicsView &view)
{
    view.resize(240, 26 * 10);
    scene.SetView(&view);
    scene.SetScrollPlicy(1);
    scene.setItemHeight(26);
    view.show();
}

// The centre of the item's row.
QPointF centreOf(UIVTreeScene &scene, _ZELTREEITEM *item)
{
    // Converted to QRectF first, because the centre of a QRect is rounded to whole pixels.
    return QRectF(scene.GetItemRect(item)).center();
}

} // namespace

// Every test builds its own scene and, where painting or scrolling matters, its own view. The long
// tables come from _data slots, and the tests that change the tree mostly end with
// checkConsistent().
class tst_UIVTreeScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<treeNotifyData *>(); }

    // Each row runs a few operations on the fixture (keys name items; "top" is the tree's top; an "after" that
    // names a deleted item passes its stale pointer) and gives the rows shown afterwards.
    void operations_data()
    {
        // Steps are separated by semicolons and their words by spaces. The second column has the
        // form shown() gives, and the third lists keys that findItem() must no longer find.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("gone");

        const QString fixture = "g1 .u1 .u2 .g11 ..u3 g2 .u4";
        QTest::newRow("fixture") << "" << fixture << QStringList();
        QTest::newRow("insert first") << "add u0 g1 first"
                                      << "g1 .u0 .u1 .u2 .g11 ..u3 g2 .u4" << QStringList();
        QTest::newRow("insert after a sibling") << "add u5 g1 u1"
                                                << "g1 .u1 .u5 .u2 .g11 ..u3 g2 .u4" << QStringList();
        QTest::newRow("insert after the last child") << "add u5 g1 g11"
                                                     << "g1 .u1 .u2 .g11 ..u3 .u5 g2 .u4" << QStringList();
        // u4 is a child of g2, so it marks no place within g1, and the new item falls back to the
        // end.
        QTest::newRow("after another parent's child goes last") << "add u5 g1 u4"
                                                                << "g1 .u1 .u2 .g11 ..u3 .u5 g2 .u4" << QStringList();
        // item() no longer finds u2 and passes the old pointer. The scene has to notice that it is
        // not one of its items and treat it like no position at all.
        QTest::newRow("after a deleted item goes last") << "del u2; add u5 g1 u2"
                                                        << "g1 .u1 .g11 ..u3 .u5 g2 .u4" << QStringList { "u2" };
        QTest::newRow("top-level first") << "add g3 top first"
                                         << "g3 " + fixture << QStringList();
        // The insert is refused because its parent is gone. That is why u9 stands among the
        // missing keys although it was never in the tree.
        QTest::newRow("under a deleted parent nothing") << "del g2; add u9 g2 last"
                                                        << "g1 .u1 .u2 .g11 ..u3" << QStringList { "g2", "u4", "u9" };
        QTest::newRow("delete takes the subtree") << "del g11"
                                                  << "g1 .u1 .u2 g2 .u4" << QStringList { "g11", "u3" };
        QTest::newRow("delete first and last children") << "del u1; del u4"
                                                        << "g1 .u2 .g11 ..u3 g2" << QStringList { "u1", "u4" };
        QTest::newRow("delete twice") << "del u1; del u1"
                                      << "g1 .u2 .g11 ..u3 g2 .u4" << QStringList { "u1" };
        QTest::newRow("collapse") << "fold g1"
                                  << "g1 g2 .u4" << QStringList();
        // The check runs while g1 is closed: three rows are shown (g1, g2, u4), but g1 must
        // already count five below it, u9 included.
        QTest::newRow("insert under a closed group shows when opened")
            << "fold g1; add u9 g11 last; check; open g1"
            << "g1 .u1 .u2 .g11 ..u3 ..u9 g2 .u4" << QStringList();
        QTest::newRow("delete under a closed group") << "fold g1; del u3; open g1"
                                                     << "g1 .u1 .u2 .g11 g2 .u4" << QStringList { "u3" };
        // Each item keeps its own open state, so opening g1 does not open g11 inside it.
        QTest::newRow("inner group stays closed") << "fold g11; fold g1; open g1"
                                                  << "g1 .u1 .u2 .g11 g2 .u4" << QStringList();
        QTest::newRow("toggle twice") << "toggle g1; check; toggle g1" << fixture << QStringList();
        QTest::newRow("collapse all") << "foldall"
                                      << "g1 g2" << QStringList();
        QTest::newRow("expand all") << "fold g11; fold g2; openall" << fixture << QStringList();
        QTest::newRow("move a user") << "move u1 g2 last"
                                     << "g1 .u2 .g11 ..u3 g2 .u4 .u1" << QStringList();
        // The subtree moves along and its levels are worked out anew: u3 goes from level 2 to
        // level 1.
        QTest::newRow("move a group up a level") << "move g11 top first"
                                                 << "g11 .u3 g1 .u1 .u2 g2 .u4" << QStringList();
        QTest::newRow("move into a closed group") << "fold g2; move u1 g2 first; open g2"
                                                  << "g1 .u2 .g11 ..u3 g2 .u1 .u4" << QStringList();
        // g11 lies below g1, so this move would tie the branch into a loop and cut it off from the
        // top. It is refused and nothing changes.
        QTest::newRow("no move into its own subtree") << "move g1 g11 last" << fixture << QStringList();
        QTest::newRow("rename") << "rename u1 U7"
                                << "g1 .U7 .u2 .g11 ..u3 g2 .u4" << QStringList { "u1" };
        // The comparison calls u1 and u2 equal, so they must stay in the order they had.
        QTest::newRow("sort keeps equal ones in order") << "groupsfirst g1"
                                                        << "g1 .g11 ..u3 .u1 .u2 g2 .u4" << QStringList();
        QTest::newRow("sort the top") << "descending top"
                                      << "g2 .u4 g1 .u1 .u2 .g11 ..u3" << QStringList();
        QTest::newRow("clear and build again") << "clear; add g5 top last; add u1 g5 last"
                                               << "g5 .u1" << QStringList { "g1", "u2", "g11", "u3" };
        // Two items are called u1 for a while. The delete hits the one under g1, and the one under
        // g2 must then be found by the same key, so nothing is listed as gone.
        QTest::newRow("equal keys: the first is found") << "add u1 g2 last; del u1"
                                                        << "g1 .u2 .g11 ..u3 g2 .u4 .u1" << QStringList();
        // Among equal keys an arrival goes last: u5 lands behind u2, while g12, a group, lands
        // between g11 and u1.
        QTest::newRow("kept order: sorted first, then arrivals take their place")
            << "keep g1 groupsfirst; sorted u5 g1; sorted g12 g1"
            << "g1 .g11 ..u3 .g12 .u1 .u2 .u5 g2 .u4" << QStringList();
        // An explicit position is obeyed even if it breaks the kept order, so g13 stands last at
        // the check. The arrival of u6 sorts the group again, and g13 moves up behind g11.
        QTest::newRow("kept order: an insert out of order waits for the next sorted one")
            << "keep g1 groupsfirst; sorted u5 g1; add g13 g1 last; check; sorted u6 g1"
            << "g1 .g11 ..u3 .g13 .u1 .u2 .u5 .u6 g2 .u4" << QStringList();
        QTest::newRow("kept order at the top") << "keep top descending; sorted g3 top; sorted g0 top"
                                               << "g3 g2 .u4 g1 .u1 .u2 .g11 ..u3 g0" << QStringList();
        // Descending order gives u2, u1, u0, g11. After the delete, u4 is moved in at the end, out
        // of order; the arrival of u9 then puts both in place at the front.
        QTest::newRow("kept order: deletes and a move in")
            << "keep g1 descending; sorted u0 g1; del u2; move u4 g1 last; sorted u9 g1"
            << "g1 .u9 .u4 .u1 .u0 .g11 ..u3 g2" << QStringList { "u2" };
        // The new name changes the item's key, but it keeps its place behind u2 until
        // orderChildren() is called.
        QTest::newRow("kept order: a rename out of order, then ordered")
            << "keep g1 descending; sorted u0 g1; rename u1 u8; order g1"
            << "g1 .u8 .u2 .u0 .g11 ..u3 g2 .u4" << QStringList { "u1" };
        // The order belongs to the parent, here the top, and not to the children, so clearing the
        // tree leaves it set: arrivals g1, g3, g2 come out as g3, g2, g1.
        QTest::newRow("kept order outlives a clear at the top") << "keep top descending; clear; sorted g1 top; "
                                                                   "sorted g3 top; sorted g2 top"
                                                                << "g3 g2 g1" << QStringList { "u1" };
    }

    // A small interpreter for the scripts above. Every step is followed by the full consistency
    // check, so a broken link shows at the step that broke it and not just in the final rows.
    void operations()
    {
        QFETCH(QString, script);
        QFETCH(QString, rows);
        QFETCH(QStringList, gone);

        UIVTreeScene scene;
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        checkConsistent(scene);
        // Turns a script word into an item pointer. The words top, first and last are taken by the
        // special positions, so no item in a script may have one of them as its key.
        auto item = [&](const QString &key) -> _ZELTREEITEM * {
            if (key == "top")
                return TVI_ROOT;
            if (key == "first")
                return TVI_FIRST;
            if (key == "last")
                return TVI_LAST;
            // A key no longer in the tree gives the pointer it had.
            _ZELTREEITEM *found = scene.findItem(key.toLatin1().constData());
            return found ? found : made.value(key);
        };
        auto byKey = [&](bool descending) {
            return [&scene, descending](const _ZELTREEITEM *a, const _ZELTREEITEM *b) {
                return descending ? scene.getItemName(a) > scene.getItemName(b)
                                  : scene.getItemName(a) < scene.getItemName(b);
            };
        };
        // True only for a group before a non-group. Two of the same sort compare as equal both
        // ways, which a sort needs for a valid ordering.
        const UITreeView::ItemLess groupsFirst = [&scene](const _ZELTREEITEM *a, const _ZELTREEITEM *b) {
            return scene.getItemName(a)[0] == 'g' && scene.getItemName(b)[0] != 'g';
        };
        // Kept orders: groups first; keys descending (their first eight letters, which is all they have here).
        const UITreeView::ItemKey groupKeysFirst
            = [&scene](const _ZELTREEITEM *item) { return scene.getItemName(item)[0] == 'g' ? 0u : 1u; };
        // Packs the name into one number with the first letter in the highest byte and zeros
        // behind a short name, so numbers compare as the names do. The complement reverses that:
        // "u1" begins with 0x75 and "g1" with 0x67, so after the complement u1 is the smaller one
        // and comes first.
        const UITreeView::ItemKey keysDescending = [&scene](const _ZELTREEITEM *item) {
            const std::string name = scene.getItemName(item);
            std::uint64_t key = 0;
            for (std::size_t i = 0; i < 8; ++i)
                key = (key << 8) | (i < name.size() ? std::uint8_t(name[i]) : 0);
            return ~key;
        };
        for (const QString &command : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList w = command.split(' ', Qt::SkipEmptyParts);
            const QString op = w.value(0);
            if (op == "add") {
                // A refused insert returns null and leaves the map alone; otherwise the new
                // pointer replaces an older one of the same key.
                if (_ZELTREEITEM *added = add(scene, item(w[2]), item(w[3]), w[1]))
                    made[w[1]] = added;
            } else if (op == "del") {
                scene.deleteItem(item(w[1]));
            } else if (op == "fold" || op == "open" || op == "toggle") {
                const int code = op == "fold" ? UITreeView::TVE_COLLAPSE
                    : op == "open"            ? UITreeView::TVE_EXPAND
                                              : UITreeView::TVE_TOGGLE;
                QVERIFY(scene.expand(item(w[1]), code));
            } else if (op == "foldall") {
                scene.CollapseAll();
            } else if (op == "openall") {
                scene.ExpandAll();
            } else if (op == "move") {
                scene.moveItem(item(w[1]), item(w[2]), item(w[3]));
            } else if (op == "rename") {
                const edBase renamed = named(w[2].toLatin1().constData());
                // The element is looked up by its old name, while the record passed in carries the
                // new one for the UpdateName mask to copy.
                QVERIFY(scene.updateElement(item(w[1]), w[1].toLatin1().constData(), &renamed, UITreeView::UpdateName));
            } else if (op == "groupsfirst") {
                scene.sortChildren(item(w[1]), groupsFirst);
            } else if (op == "keep") {
                scene.setChildOrder(item(w[1]), w[2] == "groupsfirst" ? groupKeysFirst : keysDescending);
            } else if (op == "sorted") {
                // TVI_SORT in the place of a sibling asks the scene to find the position from the
                // parent's kept order.
                if (_ZELTREEITEM *added = add(scene, item(w[2]), TVI_SORT, w[1]))
                    made[w[1]] = added;
            } else if (op == "order") {
                scene.orderChildren(item(w[1]));
            } else if (op == "descending") {
                scene.sortChildren(item(w[1]), byKey(true));
            } else if (op == "clear") {
                scene.deleteAllItems();
            } else if (op == "check") {
                // Only the consistency check below.
            } else {
                QFAIL(qPrintable("unknown step " + op));
            }
            checkConsistent(scene);
            // A failure inside checkConsistent() does not leave this function by itself. Stopping
            // here keeps the later steps off a broken tree and names the command that did it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("after " + command));
        }
        QCOMPARE(shown(scene), rows);
        for (const QString &key : gone)
            QVERIFY2(!scene.findItem(key.toLatin1().constData()), qPrintable(key));
    }

    // Pointers that are not (or no longer) items of this tree are refused by every operation.
    void staleAndForeignItemsAreRefused()
    {
        UIVTreeScene scene;
        UIVTreeScene other;
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        // The foreign item has a key that exists in this tree too, so a test by name instead of by
        // identity would wrongly accept it.
        _ZELTREEITEM *foreign = add(other, nullptr, TVI_LAST, "g1");
        // u3 is not deleted directly but goes with its group g11, so the scene has to forget the
        // whole subtree and not just the item named.
        _ZELTREEITEM *stale = made["u3"];
        scene.deleteItem(made["g11"]);
        const edBase element = named("u3");
        for (_ZELTREEITEM *bad : { stale, foreign }) {
            QCOMPARE(scene.getChildCount(bad), 0);
            QCOMPARE(scene.getLevel(bad), -1);
            QVERIFY(!scene.getParent(bad));
            QVERIFY(!scene.getNextSibling(bad));
            QVERIFY(!scene.getElementAt(bad, 0));
            QVERIFY(!scene.updateElement(bad, &element, edBase::UpdateValue));
            QVERIFY(!scene.expand(bad, UITreeView::TVE_COLLAPSE));
            QVERIFY(!scene.moveItem(bad, made["g2"], TVI_LAST));
            QVERIFY(!scene.moveItem(made["u1"], bad, TVI_LAST));
            QVERIFY(!scene.insertItem(bad, TVI_LAST, &element, 1));
            QVERIFY(scene.GetItemRect(bad).isEmpty());
            // These two calls return nothing. That the delete did no harm shows below, where the
            // other tree must still have its one item and this one its five rows.
            scene.deleteItem(bad);
            scene.Select(bad);
            QVERIFY(!scene.selectedItem());
        }
        QCOMPARE(other.itemCount(), 1);
        // A code other than collapse, expand and toggle is refused even for a valid item.
        QVERIFY(!scene.expand(made["g1"], 0));
        QVERIFY(!scene.expand(made["g1"], 4));
        // The top is no item: it cannot be removed, moved or opened.
        scene.deleteItem(scene.rootItem());
        QVERIFY(!scene.moveItem(TVI_ROOT, made["g2"], TVI_LAST));
        QCOMPARE(shown(scene), QStringLiteral("g1 .u1 .u2 g2 .u4"));
        checkConsistent(scene);
    }

    // What each update mask copies from the given element into the item's element of that name.
    void updateElement_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("left");
        QTest::addColumn<uint>("flags");

        // Before: value 33, hint "old", text "name", left 8, flags 0. Given: 34, "new", "other", 28, 7. The value
        // of a text element is its text, so a value update carries the text when one is given.
        QTest::newRow("value and hint (0xA0)") << 0xA0u << 34 << "new"
                                               << "other" << 8 << 0u;
        // Compared with the row above, only the hint differs, so the bit 0x20 carries the hint,
        // and 0x80 carries the value together with the text.
        QTest::newRow("value only (0x80)") << 0x80u << 34 << "old"
                                           << "other" << 8 << 0u;
        QTest::newRow("text only (0x200)") << 0x200u << 33 << "old"
                                           << "other" << 8 << 0u;
        // 130 is 128 + 2, the value bit and the geometry bit, so the left value changes from 8 to
        // 28 and the hint stays.
        QTest::newRow("geometry and value (130)") << 130u << 34 << "old"
                                                  << "other" << 28 << 0u;
        QTest::newRow("flags (0x40)") << 0x40u << 33 << "old"
                                      << "name" << 8 << 7u;
        QTest::newRow("nothing") << 0u << 33 << "old"
                                 << "name" << 8 << 0u;
    }

    void updateElement()
    {
        QFETCH(uint, mask);
        UIVTreeScene scene;
        edBaseVector elements { named("u1"), named("mic", edBase::TypeImage) };
        elements[1].setValue(33);
        elements[1].setI32(edBase::AtLeft, 8);
        elements[1].setAltText(u"old");
        elements[1].setWideText(u"name");
        _ZELTREEITEM *item = scene.insertItem(nullptr, TVI_LAST, elements.data(), int(elements.size()));

        // The name is in capitals to show that the lookup ignores case, while the stored element
        // must still be called mic at the end.
        edBase given = named("MIC", edBase::TypeImage);
        given.setValue(34);
        given.setI32(edBase::AtLeft, 28);
        given.setAltText(u"new");
        given.setWideText(u"other");
        given.setFlags(7);
        QVERIFY(scene.updateElement(item, &given, mask));

        const edBase *mic = scene.getElement(item, "Mic");
        QVERIFY(mic);
        // The lookup by name and the one by index have to lead to the same stored element.
        QCOMPARE(mic, scene.getElementAt(item, 1));
        QFETCH(int, value);
        QFETCH(QString, hint);
        QFETCH(QString, label);
        QFETCH(int, left);
        QFETCH(uint, flags);
        QCOMPARE(mic->value(), value);
        QCOMPARE(QString::fromUtf16(mic->altText()), hint);
        QCOMPARE(QString::fromUtf16(mic->wideText()), label);
        QCOMPARE(mic->i32(edBase::AtLeft), left);
        QCOMPARE(mic->flags(), flags);
        // The element keeps its name unless the name is asked for.
        QCOMPARE(mic->name(), std::string("mic"));
    }

    // An update that finds nothing to change returns false and never adds an element: the item
    // still has two after the attempts with band.
    void updateElementMisses()
    {
        UIVTreeScene scene;
        edBaseVector elements { named("u1"), named("mic", edBase::TypeImage) };
        _ZELTREEITEM *item = scene.insertItem(nullptr, TVI_LAST, elements.data(), 2);
        const edBase band = named("band", edBase::TypeImage);
        QVERIFY(!scene.updateElement(item, &band, edBase::UpdateValue));
        QVERIFY(!scene.updateElement(item, nullptr, edBase::UpdateValue));
        QVERIFY(!scene.updateElement(item, nullptr, &band, edBase::UpdateValue));
        QVERIFY(!scene.getElement(item, "band"));
        // The valid indexes are 0 and 1, so 2 is the first one past the end.
        QVERIFY(!scene.getElementAt(item, 2));
        QVERIFY(!scene.getElementAt(item, -1));
        QCOMPARE(scene.getElementCount(item), 2);
        // Renaming an element other than the first leaves the item's key alone.
        QVERIFY(scene.updateElement(item, "mic", &band, UITreeView::UpdateName));
        QVERIFY(scene.getElement(item, "band"));
        QCOMPARE(scene.findItem("u1"), item);
        QVERIFY(!scene.findItem("band"));
    }

    // A batch of changes is laid out once, after it ends; painting draws only the rows the view shows.
    void batchLaysOutOnceAndPaintsOnlyRowsInView()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        showTenRows(scene, view);

        scene.beginUpdate();
        // Taken inside the batch, before any change, so that everything up to endUpdate() can be
        // compared with it.
        const int layoutsBefore = scene.layoutCount();
        const QRectF rectBefore = scene.sceneRect();
        _ZELTREEITEM *groups[3];
        for (int g = 0; g < 3; ++g) {
            groups[g] = add(scene, nullptr, TVI_LAST, QString("g%1").arg(g));
            // Each user goes in at the front, so the rows run backwards: u999 stands right below
            // g0, and u0 is that group's last.
            for (int u = 0; u < 1000; ++u)
                add(scene, groups[g], TVI_FIRST, QString("u%1").arg(g * 1000 + u));
        }
        scene.deleteItem(scene.findItem("u1500"));
        const edBase mic = named("u2500");
        scene.updateElement(scene.findItem("u2500"), &mic, edBase::UpdateValue);
        scene.expand(groups[1], UITreeView::TVE_COLLAPSE);
        // The comparison calls all items equal, so a sort that keeps equal ones in place must
        // change nothing; the next check still expects u999 in row 1.
        scene.sortChildren(groups[0], [](const _ZELTREEITEM *, const _ZELTREEITEM *) { return false; });
        // Row questions inside the batch are answered without a layout.
        QCOMPARE(scene.GetItemRect(scene.findItem("u999")).top(), 26);
        // g0 and its 1000 users take rows 0 to 1000 and the closed g1 takes row 1001, which leaves
        // row 1002 for g2.
        QCOMPARE(scene.GetItemRect(groups[2]).top(), 26 * 1002);
        // u1000 is in the closed g1 and has no row, which an empty rectangle reports.
        QVERIFY(scene.GetItemRect(scene.findItem("u1000")).isEmpty());
        const std::vector<_ZELTREEITEM *> rows = scene.visibleItems();
        // The terms are g0, its users, g1, g2 and its users. The deleted u1500 belonged to the
        // closed g1 and changes nothing here.
        QCOMPARE(int(rows.size()), 1 + 1000 + 1 + 1 + 1000);
        QCOMPARE(rows[1002], groups[2]);
        // Inside a batch the scroll can only be noted; it is carried out once the rows are final.
        scene.EnsureVisible(scene.findItem("u2000"));
        // grab() forces a paint in the middle of the batch. It must succeed, but without a layout,
        // a new scene rectangle or a single painted row.
        QVERIFY(!view.grab().isNull());
        QCOMPARE(scene.layoutCount(), layoutsBefore);
        QCOMPARE(scene.sceneRect(), rectBefore);
        QCOMPARE(scene.paintedRows(), std::int64_t(0));

        scene.endUpdate();
        // Whichever of the two calls does the work, together they may add only one layout.
        scene.relayout();
        QCOMPARE(scene.layoutCount(), layoutsBefore + 1);
        QCOMPARE(scene.rowCount(), 1 + 1000 + 1 + 1 + 1000);
        QCOMPARE(scene.sceneRect().height(), 26.0 * scene.rowCount());
        // The row asked for inside the batch was brought into view when it ended.
        const QRect wanted = scene.GetItemRect(scene.findItem("u2000"));
        // u2000 was the first one added to g2 and the later ones went in front of it, so it is the
        // very last row, 2002, far below the ten the view shows.
        const QRectF seen = view.mapToScene(view.viewport()->rect()).boundingRect();
        QVERIFY(seen.contains(QRectF(wanted).center()));

        const std::int64_t paintedBefore = scene.paintedRows();
        QVERIFY(!view.grab().isNull());
        const std::int64_t painted = scene.paintedRows() - paintedBefore;
        // Ten rows fill the view; the eleventh allows for a scroll position that cuts a row at the
        // top and another at the bottom.
        QVERIFY2(painted > 0 && painted <= 11, qPrintable(QString::number(painted)));
        QCOMPARE(scene.layoutCount(), layoutsBefore + 1);
        checkConsistent(scene);
    }

    // Single changes outside a batch do not lay the rows out; the next paint does, once for all of them. A change
    // of one element repaints without any layout.
    void singleChangesAreLaidOutByTheNextPaint()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        view.resize(240, 200);
        scene.SetView(&view);
        view.show();
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        // The first grab gets the initial layout out of the way, so the number read next is a
        // steady base.
        QVERIFY(!view.grab().isNull());
        const int layouts = scene.layoutCount();
        for (int i = 0; i < 500; ++i)
            add(scene, group, TVI_LAST, QString("u%1").arg(i));
        scene.deleteItem(scene.findItem("u7"));
        QCOMPARE(scene.layoutCount(), layouts);
        // One group and 500 users less the deleted one make 500 rows. The scene rectangle is
        // already right although no layout has run since.
        QCOMPARE(scene.sceneRect().height(), 500.0 * scene.itemHeight());
        QVERIFY(!view.grab().isNull());
        QCOMPARE(scene.layoutCount(), layouts + 1);

        edBase value = named("u300");
        value.setValue(9);
        QVERIFY(scene.updateElement(scene.findItem("u300"), &value, edBase::UpdateValue));
        // Neither a value, nor the selection, nor a mark on an item without children alters the
        // number or the places of the rows, so the grab below finds the layout still valid.
        scene.Select(scene.findItem("u300"));
        scene.setItemState(scene.findItem("u301"), UITreeView::StateMarked);
        QVERIFY(!view.grab().isNull());
        QCOMPARE(scene.layoutCount(), layouts + 1);
    }

    // Arrivals into a group kept in order take their place by a search, not a walk: a thousand of them into a
    // group of 10,000, in random order and with some leaving, give the children a single stable sort of all of
    // them in arrival order gives, in each of the room's orders.
    void keptOrderMatchesOneSort_data()
    {
        QTest::addColumn<int>("order");
        // The number is read by the key function in the test: 0 uses role and experience, 1 the
        // role alone, and 2 the badge value as it is.
        QTest::newRow("role, then experience") << 0;
        QTest::newRow("role only") << 1;
        QTest::newRow("role and gender") << 2;
    }

    // Keeps its own list of arrivals next to the scene's group and works out the expected order
    // from it with std::stable_sort. It also counts the calls of the key function, which shows how
    // much work the scene does for each change.
    void keptOrderMatchesOneSort()
    {
        QFETCH(int, order);
        UIVTreeScene scene;
        // Items: the key, the role badge at 1 (a gender pair is two neighbouring indexes) and the experience
        // in the flags of the element at 2; groups ("g...") have no badge and come first.
        int keys = 0;
        // Gives one number per item, the smaller one coming first. The counter is bumped on every
        // call, whoever makes it, so it has to be set back to 0 before each measurement.
        const UITreeView::ItemKey key = [&keys, order](const _ZELTREEITEM *item) -> std::uint64_t {
            ++keys;
            // The groups have a single element. Their key 0 lies below that of any user, whose
            // upper half is at least 1.
            if (item->elements.size() < 3)
                return 0;
            // An even value is raised to the odd one after it, so 4 and 5 both count as role 5.
            // Order 2 uses the value before this step and so keeps the two apart.
            const int band = item->elements[1].value();
            const int role = band % 2 == 0 ? band + 1 : band;
            if (order == 2)
                return std::uint64_t(band + 1) << 32;
            if (order == 1)
                return std::uint64_t(role + 1) << 32;
            // The role fills the upper 32 bits. The experience is subtracted so that more of it
            // comes first within a role: badge 4 with experience 10 gives 6 in the upper half and
            // 0xFFFFFFF5 in the lower.
            return (std::uint64_t(role + 1) << 32) | (0xFFFFFFFFu - item->elements[2].flags());
        };
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        scene.setChildOrder(group, key);
        // The fixed seed gives the same numbers on every run, so a failure can be repeated.
        QRandomGenerator random(33);
        QStringList arrivals;
        // Adds one user with random badge and experience. The list of names grows in the same
        // order as the insertions, and that order decides between equal keys later on.
        auto arrive = [&](int id) {
            const QString name = QStringLiteral("u%1").arg(id);
            edBase elements[3] = { named(name.toLatin1().constData()), named("band", edBase::TypeImage),
                named("lev.bk", edBase::TypeImage) };
            elements[1].setValue(int(random.bounded(14)));
            elements[2].setFlags(random.bounded(50u));
            QVERIFY(scene.insertItem(group, TVI_SORT, elements, 3));
            arrivals << name;
        };
        for (int g = 0; g < 3; ++g)
            add(scene, group, TVI_SORT, QStringLiteral("g1%1").arg(g));
        QStringList ids;
        for (int i = 0; i < 11000; ++i)
            ids << QString::number(i);
        std::shuffle(ids.begin(), ids.end(), random);
        for (int i = 0; i < 10000; ++i)
            arrive(ids[i].toInt());
        // A hundred random users leave both the list and the scene, so the keys kept for the group
        // have to follow deletions as well.
        for (int i = 0; i < 100; ++i) {
            const QString name = arrivals.takeAt(int(random.bounded(arrivals.size())));
            scene.deleteItem(scene.findItem(name.toLatin1().constData()));
        }
        // Each arrival's key is taken once; its place is found among the kept keys.
        keys = 0;
        for (int i = 10000; i < 11000; ++i)
            arrive(ids[i].toInt());
        // Exactly one key per arrival: the children already there must not be asked for theirs
        // again.
        QCOMPARE(keys, 1000);

        std::vector<_ZELTREEITEM *> sorted;
        for (const QString &name : arrivals)
            sorted.push_back(scene.findItem(name.toLatin1().constData()));
        // Starts from arrival order, so equal keys stay in the order they came, which is what the
        // scene has to match.
        std::stable_sort(sorted.begin(), sorted.end(),
            [&key](const _ZELTREEITEM *a, const _ZELTREEITEM *b) { return key(a) < key(b); });
        // The three groups share key 0, so they lead the list in the order they were inserted.
        QStringList expected { "g10", "g11", "g12" };
        for (const _ZELTREEITEM *item : sorted)
            expected << keyOf(scene, item);
        QStringList children;
        for (_ZELTREEITEM *child = scene.getChild(group); child; child = scene.getNextSibling(child))
            children << keyOf(scene, child);
        QCOMPARE(children, expected);

        // Known to be in order, the group is not looked at again; a change that keeps an item's key costs nothing.
        keys = 0;
        // The sort above called the same key function many times, so the count starts anew here;
        // ordering a group that is already in order must not call it at all.
        scene.orderChildren(group);
        QCOMPARE(keys, 0);
        edBase band = named("band", edBase::TypeImage);
        band.setValue(scene.getElement(sorted[500], "band")->value());
        QVERIFY(scene.updateElement(sorted[500], &band, edBase::UpdateValue));
        // The changed item's key is taken once and found to be the same, so none of its neighbours
        // is looked at.
        QCOMPARE(keys, 1);
        // A change that breaks the order is mended by the next ordering, as a sort of all would.
        band.setValue(0);
        // The value 0 belongs to the first role, so in each of the three orders the item from the
        // middle now belongs near the front.
        QVERIFY(scene.updateElement(sorted[5000], &band, edBase::UpdateValue));
        scene.orderChildren(group);
        // The list is sorted again from its present order. The changed item thus ends behind those
        // with the same new key that were already ahead of it, and the scene has to choose the
        // same place.
        std::stable_sort(sorted.begin(), sorted.end(),
            [&key](const _ZELTREEITEM *a, const _ZELTREEITEM *b) { return key(a) < key(b); });
        expected = QStringList { "g10", "g11", "g12" };
        for (const _ZELTREEITEM *item : sorted)
            expected << keyOf(scene, item);
        children.clear();
        for (_ZELTREEITEM *child = scene.getChild(group); child; child = scene.getNextSibling(child))
            children << keyOf(scene, child);
        QCOMPARE(children, expected);
    }

    // Items of one kind hold the bytes their elements have in common once; an update gives the changed element
    // its own value without touching the others'.
    void itemsOfOneKindShareTheirElements()
    {
        UIVTreeScene scene;
        std::vector<_ZELTREEITEM *> items;
        for (int i = 0; i < 100; ++i) {
            // The first element carries the item's own name and differs each time, so only mic and
            // band can be common to several items.
            edBase elements[3] = { named(qPrintable(QStringLiteral("u%1").arg(i))), named("mic", edBase::TypeImage),
                named("band", edBase::TypeImage) };
            elements[1].setValue(33);
            // Even items get 0 and odd ones 1, so there are two kinds of band: items 0 and 98
            // agree, items 0 and 1 do not.
            elements[2].setValue(i % 2);
            items.push_back(scene.insertItem(nullptr, TVI_LAST, elements, 3));
        }
        auto bytesOf
            = [&](int item, const char *name) { return scene.getElement(items[std::size_t(item)], name)->bytes(); };
        QCOMPARE(bytesOf(0, "mic"), bytesOf(99, "mic"));
        QCOMPARE(bytesOf(0, "band"), bytesOf(98, "band"));
        QVERIFY(bytesOf(0, "band") != bytesOf(1, "band"));

        edBase on = named("mic", edBase::TypeImage);
        on.setValue(34);
        QVERIFY(scene.updateElement(items[5], &on, edBase::UpdateValue));
        QCOMPARE(scene.getElement(items[5], "mic")->value(), 34);
        QCOMPARE(scene.getElement(items[6], "mic")->value(), 33);
        // Item 5 has left the common bytes, while its neighbours still share theirs.
        QCOMPARE(bytesOf(6, "mic"), bytesOf(7, "mic"));
    }

    // Changes gathered from many batches in one turn are painted once, and the paint lays out and draws only the
    // rows the view shows.
    void paintAfterBatchesDrawsOnlyRowsInView()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        showTenRows(scene, view);
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        scene.beginUpdate();
        for (int i = 0; i < 10000; ++i)
            add(scene, group, TVI_LAST, QStringLiteral("u%1").arg(i));
        scene.endUpdate();
        // Waits for the window, its first paint and a little longer, so that late paints from
        // showing it are not counted below.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(scene.paintCount() > 0);
        QTest::qWait(50);

        const int paints = scene.paintCount();
        const std::int64_t painted = scene.paintedRows();
        const std::int64_t laidOut = scene.laidOutRows();
        // The twenty batches run without a return to the event loop, so their repaint requests can
        // come together into a single paint.
        for (int batch = 0; batch < 20; ++batch) {
            scene.beginUpdate();
            for (int i = 0; i < 10; ++i)
                add(scene, group, TVI_FIRST, QStringLiteral("n%1").arg(batch * 10 + i));
            // Removes u0, u100 and so on up to u1900, twenty users that all stand above u5000.
            scene.deleteItem(scene.findItem(qPrintable(QStringLiteral("u%1").arg(batch * 100))));
            scene.endUpdate();
        }
        QTRY_VERIFY(scene.paintCount() > paints);
        QTest::qWait(50);
        QCOMPARE(scene.paintCount(), paints + 1);
        // Ten whole rows fit the view, and one more may be cut by its edge.
        const std::int64_t rowsInView = 10 + 1;
        QVERIFY2(
            scene.paintedRows() - painted <= rowsInView, qPrintable(QString::number(scene.paintedRows() - painted)));
        QVERIFY2(
            scene.laidOutRows() - laidOut <= rowsInView, qPrintable(QString::number(scene.laidOutRows() - laidOut)));
        // The point lies five pixels into row 1. Row 0 is the group, and n199 was the last one put
        // in front of the others.
        QCOMPARE(scene.itemAt(QPointF(5, 26 + 5)), scene.findItem("n199"));
        // A row far below the view is still found and placed, without laying out the rows above it.
        QCOMPARE(scene.rowTop(scene.findItem("u5000")), 26 * (1 + 200 + 5000 - 20));
        // Above u5000 are the group, the 200 new users and 5000 old ones less the 20 deleted, so
        // it stands in row 5181; the point is three pixels into it.
        QCOMPARE(scene.itemAt(QPointF(5, 26 * (1 + 200 + 5000 - 20) + 3)), scene.findItem("u5000"));
        QVERIFY(scene.laidOutRows() - laidOut <= rowsInView);
    }

    // Nested batches end with the outermost; an end without a begin does nothing.
    void batchesNest()
    {
        UIVTreeScene scene;
        scene.setItemHeight(26);
        scene.beginUpdate();
        scene.beginUpdate();
        for (int i = 0; i < 3; ++i)
            add(scene, nullptr, TVI_LAST, QString("u%1").arg(i));
        scene.endUpdate();
        QVERIFY(scene.inUpdate());
        // Only the inner batch has ended, so the scene rectangle still has the height of 1 it had
        // without rows, and relayout() does nothing either.
        QCOMPARE(scene.sceneRect().height(), 1.0);
        scene.relayout();
        QCOMPARE(scene.layoutCount(), 0);
        scene.endUpdate();
        QCOMPARE(scene.sceneRect().height(), 78.0);
        // One end too many must not push the nesting below zero, or later batches would no longer
        // be counted correctly. The next insert must show at once: 4 rows of 26 make 104.
        scene.endUpdate();
        QVERIFY(!scene.inUpdate());
        add(scene, nullptr, TVI_LAST, "u3");
        QCOMPARE(scene.sceneRect().height(), 104.0);
    }

    // Covers a row that cannot be scrolled to at first, because its group is closed. The group has
    // to be opened before the row has a rectangle to bring into view.
    void ensureVisibleOpensAndScrolls()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        view.resize(200, 100);
        scene.SetView(&view);
        scene.SetScrollPlicy(1);
        view.show();
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        for (int i = 0; i < 50; ++i)
            add(scene, group, TVI_LAST, QString("u%1").arg(i));
        _ZELTREEITEM *last = scene.findItem("u49");
        scene.expand(group, UITreeView::TVE_COLLAPSE);
        QVERIFY(scene.GetItemRect(last).isEmpty());
        // A null item is ignored and, in particular, opens nothing.
        scene.EnsureVisible(nullptr);
        QVERIFY(!scene.isExpanded(group));
        scene.EnsureVisible(last);
        QVERIFY(scene.isExpanded(group));
        // The group is row 0 and u0 is row 1, so u49 is row 50. A row is as wide as the view's
        // viewport, whatever its elements need.
        QCOMPARE(
            scene.GetItemRect(last), QRect(0, 50 * scene.itemHeight(), view.viewport()->width(), scene.itemHeight()));
        QVERIFY(view.verticalScrollBar()->value() > 0);
        const QRectF seen = view.mapToScene(view.viewport()->rect()).boundingRect();
        QVERIFY(seen.contains(QRectF(scene.GetItemRect(last)).center()));
    }

    // The selection, hover and drag marks never outlive their items.
    void marksGoWithTheirItems()
    {
        UIVTreeScene scene;
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        scene.Select(made["u3"]);
        QCOMPARE(scene.selectedItem(), made["u3"]);
        scene.deleteItem(made["u2"]);
        QCOMPARE(scene.selectedItem(), made["u3"]);
        // u3 is two levels below g1 and is never named here, so the selection has to be dropped
        // for the whole deleted subtree.
        scene.deleteItem(made["g1"]);
        QVERIFY(!scene.selectedItem());
        scene.Select(made["u4"]);
        scene.deleteAllItems();
        QVERIFY(!scene.selectedItem());
    }

    // The own mark opens the item and is kept in its state word.
    void itemState()
    {
        UIVTreeScene scene;
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        // Closed first, so that the mark has something to open.
        scene.expand(made["g1"], UITreeView::TVE_COLLAPSE);
        scene.setItemState(made["g1"], UITreeView::StateMarked);
        QCOMPARE(scene.getItemState(made["g1"]), UITreeView::StateMarked);
        QVERIFY(scene.isExpanded(made["g1"]));
        // Taking the mark away clears the state word but does not close the item again.
        scene.setItemState(made["g1"], 0);
        QCOMPARE(scene.getItemState(made["g1"]), 0u);
        QVERIFY(scene.isExpanded(made["g1"]));
        checkConsistent(scene);
    }

    // In a tree row the elements stand where their left values put them from the row's left edge, so a sub-item
    // template moved right by 20 moves by 20; the level badge follows the name, whatever its width.
    void rowElementsPlacement_data()
    {
        QTest::addColumn<int>("indent");
        QTest::newRow("top-level user") << 0;
        QTest::newRow("user in a sub-group") << 20;
    }

    void rowElementsPlacement()
    {
        QFETCH(int, indent);
        using halvi::test::treeElement;
        // The values after the type and the next argument follow the order used for the button:
        // the first one, then width, height, left, top, right and shift. Only the first three
        // visible elements carry the indent; the badge and its digit are placed from the label.
        edBaseVector user {
            named("u1"),
            treeElement("mic", edBase::TypeImage, 0, { 34, 16, 16, 8 + indent, 5, -1000, -1000 }),
            treeElement("band", edBase::TypeImage, 0, { 2, 20, 20, 25 + indent, 3, -1000, -1000 }),
            treeElement("default.label", edBase::TypeText, 1, { 4096, 43, 16, 50 + indent, 7, -1000, 4 }),
            treeElement("lev.bk", edBase::TypeImage, 1, { 96, 52, 15, 3, -1000, -1000, -1 }),
            treeElement("num.100", edBase::TypeImage, 1, { 96, 8, 9, -41, -1000, -1000, -3 }),
        };
        user[3].setWideText(u"A nickname");
        // The row starts at y 52, and top values count from there: the mic's 5 gives 57 and the
        // band's 3 gives 55.
        const QRect row(0, 52, 240, 26);
        const QVector<QRect> rects = ElementPainter::layout(user, row, ElementPainter::TreeRow);
        QVERIFY(rects[0].isEmpty());
        QCOMPARE(rects[1], QRect(8 + indent, 57, 16, 16));
        // The 25 counts from the row's left edge and not from the mic's right edge at 24, so the
        // elements here do not push each other along.
        QCOMPARE(rects[2], QRect(25 + indent, 55, 20, 20));
        QCOMPARE(rects[3].left(), 50 + indent + 4);
        QCOMPARE(rects[3].top(), 59);
        QVERIFY(rects[3].width() > 0);
        // The badge starts 3 after the label as it is drawn, then moves 1 left.
        QCOMPARE(rects[4].left(), 50 + indent + 4 + rects[3].width() + 3 - 1);
        // The badge's shift of -1 is taken back first, because a shift does not move what follows.
        // Then come its width of 52, the digit's left value of -41 and its shift of -3, which puts
        // the digit 9 pixels into the badge.
        QCOMPARE(rects[5].left(), rects[4].left() + 1 + 52 - 41 - 3);
        // A right-aligned count sits at the row's right edge.
        edBaseVector group { named("g1"),
            treeElement("usr.count", edBase::TypeText, 0, { 96, 30, 16, -1000, 7, 2, -1000 }) };
        // 240 - 2 - 30 = 208 is the left edge; the left value of -1000 plays no part.
        QCOMPARE(ElementPainter::layout(group, row, ElementPainter::TreeRow)[1], QRect(240 - 2 - 30, 59, 30, 16));
    }

    void clicksNotify()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        scene.SetView(&view);
        // Rows of 20 put g1 at 0, u1 at 20 and u2 at 40, so the heights 5, 25 and 45 used below
        // hit these three.
        scene.setItemHeight(20);
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        QVector<QPair<int, QString>> seen;
        QVector<_ZELTREEITEM *> items;
        // Copies kind, name and item out of the notification while the slot runs, so the checks
        // after the last event do not touch it.
        connect(&scene, &UIVTreeScene::TreeNotify, this, [&](treeNotifyData *data) {
            seen.append({ data->kind, data->name });
            items.append(data->item);
        });

        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::RightButton, Qt::RightButton, QPointF(5, 25)));
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, QPointF(5, 45)));
        send(scene, mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::NoButton, QPointF(5, 45)));
        send(scene, mouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::LeftButton, Qt::LeftButton, QPointF(5, 5)));
        // Below the last row nothing is hit.
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::RightButton, Qt::RightButton, QPointF(5, 500)));

        // Five events give three notifications: the left press and its release count as one click,
        // and the press below the rows is not reported.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(0), qMakePair(int(treeNotifyData::KindMouseCommand), QStringLiteral("rclick")));
        QCOMPARE(items.at(0), made["u1"]);
        QCOMPARE(seen.at(1), qMakePair(int(treeNotifyData::KindMouseCommand), QStringLiteral("click")));
        QCOMPARE(items.at(1), made["u2"]);
        QCOMPARE(seen.at(2).first, int(treeNotifyData::KindDoubleClick));
        QCOMPARE(items.at(2), made["g1"]);
        QCOMPARE(scene.selectedItem(), made["g1"]);
        // The owner decides what a double click does; the scene only reports it.
        QVERIFY(scene.isExpanded(made["g1"]));
    }

    // A click on a group's button opens or closes it; a click elsewhere on the row does not.
    void buttonToggles()
    {
        UIVTreeScene scene;
        scene.setItemHeight(26);
        edBaseVector group { named("g1"), named("default.button", edBase::TypeButton) };
        // The button covers x from 8 to 24 and y from 5 to 21, so the point 12, 13 is on it and
        // 100, 13 is beside it in the same row.
        group[1].setI32(edBase::AtWidth, 16);
        group[1].setI32(edBase::AtHeight, 16);
        group[1].setI32(edBase::AtLeft, 8);
        group[1].setI32(edBase::AtTop, 5);
        // Right and shift are marked as not set so that the left value alone places the button.
        group[1].setI32(edBase::AtRight, edBase::kNotSet);
        group[1].setI32(edBase::AtShift, edBase::kNotSet);
        _ZELTREEITEM *item = scene.insertItem(nullptr, TVI_LAST, group.data(), 2);
        add(scene, item, TVI_LAST, "u1");
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, QPointF(100, 13)));
        QVERIFY(scene.isExpanded(item));
        // No release is sent in this test: the press by itself already closes or opens the group.
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, QPointF(12, 13)));
        QVERIFY(!scene.isExpanded(item));
        QCOMPARE(scene.rowCount(), 1);
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, QPointF(12, 13)));
        QCOMPARE(scene.rowCount(), 2);
    }

    // Resting the mouse on an element shows its hint text (the mic's state, for example); elsewhere nothing.
    void hintOfTheElementUnderTheMouse()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        view.resize(240, 100);
        scene.SetView(&view);
        scene.setItemHeight(26);
        view.show();
        edBaseVector user { named("u1"),
            halvi::test::treeElement("mic", edBase::TypeImage, 0, { 34, 16, 16, 8, 5, -1000, -1000 }) };
        user[1].setAltText(u"Speaking");
        scene.insertItem(nullptr, TVI_LAST, user.data(), 2);
        // Sends the event a view makes when the mouse rests. The scene point finds the element,
        // while the screen point and the viewport tell where the tip is to appear.
        auto ask = [&](QPointF at) {
            QGraphicsSceneHelpEvent help(QEvent::GraphicsSceneHelp);
            help.setScenePos(at);
            help.setScreenPos(view.mapToGlobal(view.mapFromScene(at)));
            help.setWidget(view.viewport());
            QCoreApplication::sendEvent(&scene, &help);
        };
        // The mic covers x from 8 to 24 and y from 5 to 21, so this point is on it.
        ask(QPointF(12, 13));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Speaking"));
        // Beside the element the hint goes away (after the tip's own short delay).
        ask(QPointF(100, 13));
        QTRY_VERIFY(!QToolTip::isVisible());
        // The single row ends at y 26, so here there is not even an item under the mouse.
        ask(QPointF(12, 60));
        QVERIFY(!QToolTip::isVisible());
    }

    // Dragging an item onto another: the owner is asked whether the item may be dragged ("dragable"), whether a
    // target takes it ("acceptable") and told of the drop ("candrop": item the target, item2 the dragged one).
    void dragAndDrop_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("dragable");
        QTest::addColumn<int>("acceptable");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("rows");

        const QString fixture = "g1 .u1 .u2 .g11 ..u3 g2 .u4";
        // The owner is asked about the item first and the target second, and is told of the drop
        // last. The dropped item becomes the target's last child.
        QTest::newRow("dropped on a group") << true << 1 << 1 << "u1"
                                            << "g2"
                                            << "dragable u1, acceptable g2, candrop g2 u1"
                                            << "g1 .u2 .g11 ..u3 g2 .u4 .u1";
        QTest::newRow("dropped on a sub-group") << true << 1 << 1 << "u4"
                                                << "g11"
                                                << "dragable u4, acceptable g11, candrop g11 u4"
                                                << "g1 .u1 .u2 .g11 ..u3 ..u4 g2";
        QTest::newRow("not dragable") << true << 0 << 1 << "u1"
                                      << "g2"
                                      << "dragable u1" << fixture;
        QTest::newRow("not accepted") << true << 1 << 0 << "u1"
                                      << "u4"
                                      << "dragable u1, acceptable u4" << fixture;
        // The owner still hears of the drop, but u1 is already a child of g1 and must keep its
        // place instead of going to the end.
        QTest::newRow("dropped where it is") << true << 1 << 1 << "u1"
                                             << "g1"
                                             << "dragable u1, acceptable g1, candrop g1 u1" << fixture;
        // u2 lies below g1 and can never take it in, so the owner is not even asked.
        QTest::newRow("a group onto its own child") << true << 1 << 1 << "g1"
                                                    << "u2"
                                                    << "dragable g1" << fixture;
        QTest::newRow("dragging off") << false << 1 << 1 << "u1"
                                      << "g2"
                                      << "" << fixture;
    }

    // Plays one drag from press to release and records each question as a line of text, so a
    // single comparison checks their number, their order and the items named.
    void dragAndDrop()
    {
        QFETCH(bool, enabled);
        QFETCH(int, dragable);
        QFETCH(int, acceptable);
        QFETCH(QString, from);
        QFETCH(QString, onto);
        UIVTreeScene scene;
        scene.setDragEnabled(enabled);
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        QStringList queries;
        connect(&scene, &UIVTreeScene::TreeNotify, this, [&](treeNotifyData *data) {
            // The mouse events can cause other notifications too, such as clicks, which are not
            // part of the questions compared here.
            if (data->kind != treeNotifyData::KindDragQuery)
                return;
            QString line = data->name + ' ' + keyOf(scene, data->item);
            if (data->item2)
                line += ' ' + keyOf(scene, data->item2);
            queries.append(line);
            // The owner answers by writing into the notification, so the scene has to read the
            // result after the signal returns.
            data->result = std::uint16_t(data->name == "dragable" ? dragable : acceptable);
        });
        const QPointF start = centreOf(scene, made[from]);
        const QPointF end = centreOf(scene, made[onto]);
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, start, start));
        // A move shorter than the drag distance starts nothing.
        send(scene, mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::LeftButton, start + QPointF(1, 0), start));
        QVERIFY(queries.isEmpty());
        // A single jump onto the target passes the drag distance, so both "dragable" and
        // "acceptable" are asked during this one move.
        send(scene, mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::LeftButton, end, start));
        // Moving within the same target asks once.
        send(scene, mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::LeftButton, end + QPointF(3, 0), start));
        send(scene, mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::NoButton, end, start));
        QFETCH(QString, asked);
        QCOMPARE(queries.join(", "), asked);
        QFETCH(QString, rows);
        // The slot only answers and never touches the tree, so a changed order of rows is the
        // scene's own doing.
        QCOMPARE(shown(scene), rows);
        checkConsistent(scene);
    }

    // The owner may change the tree while it answers a query; the drag then ends without harm.
    void ownerClearsTheTreeDuringADrag()
    {
        UIVTreeScene scene;
        scene.setDragEnabled(1);
        QHash<QString, _ZELTREEITEM *> made = buildFixture(scene);
        int drops = 0;
        connect(&scene, &UIVTreeScene::TreeNotify, this, [&](treeNotifyData *data) {
            // Deletes the dragged item and the target while the scene is still waiting for the
            // answer, and then says yes. After the signal the scene must check that both still
            // exist before it uses them.
            if (data->name == "acceptable") {
                scene.deleteAllItems();
                data->result = 1;
            } else if (data->name == "candrop") {
                ++drops;
            } else {
                data->result = 1;
            }
        });
        // Both points are worked out in advance, because after the clear the items have no rows to
        // ask for.
        const QPointF start = centreOf(scene, made["u1"]);
        const QPointF end = centreOf(scene, made["g2"]);
        send(scene, mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, start, start));
        send(scene, mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::LeftButton, end, start));
        send(scene, mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::NoButton, end, start));
        // The target was accepted, yet no drop may be reported, since neither of the two items is
        // left.
        QCOMPARE(drops, 0);
        QCOMPARE(scene.itemCount(), 0);
        checkConsistent(scene);
    }
};

HALVI_TEST_MAIN(tst_UIVTreeScene)
#include "tst_UIVTreeScene.moc"
