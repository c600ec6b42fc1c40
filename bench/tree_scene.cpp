// The tree scene alone, with user items of the room's shape: a tree of users filled in one batch and painted,
// then single changes (a user entering after a known sibling, a user leaving, a mic picture changing), each in
// its own batch and followed by a paint, as the room makes them. Prints times, layouts and rows painted.
//
// Usage: tree_scene [users] [changes]   (defaults 10000 and 1000)

#include "BenchSupport.h"
#include "tests/support/TreeElements.h"
#include "zelui/UIVTreeScene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using halvi::test::treeElement;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

edBaseVector userItem(int id)
{
    edBaseVector list { treeElement(("u" + std::to_string(id)).c_str(), edBase::TypeItem),
        treeElement("mic", edBase::TypeImage, 0, { 34, 16, 16, 8, 5, -1000, -1000 }),
        treeElement("band", edBase::TypeImage, 0, { 2, 20, 20, 25, 3, -1000, -1000 }),
        treeElement("default.label", edBase::TypeText, 1, { 4096, 43, 16, 50, 7, -1000, 4 }),
        treeElement("lev.bk", edBase::TypeImage, 1, { 96, 52, 15, 3, -1000, -1000, -1 }),
        treeElement("num.100", edBase::TypeImage, 1, { 96, 8, 9, -41, -1000, -1000, -3 }),
        treeElement("num.10", edBase::TypeImage, 1, { 96, 8, 9, 0, -1000, -1000, 0 }),
        treeElement("num.1", edBase::TypeImage, 1, { 96, 8, 9, 0, -1000, -1000, 0 }) };
    const std::string number = std::to_string(id);
    list[3].setWideText(u"user " + std::u16string(number.begin(), number.end()));
    return list;
}

edBaseVector groupItem(int id)
{
    edBaseVector list { treeElement(("g" + std::to_string(id)).c_str(), edBase::TypeItem),
        treeElement("default.label", edBase::TypeText, 0, { 96, 200, 16, 30, 7, 25, -1000 }) };
    list[1].setWideText(u"group");
    return list;
}

_ZELTREEITEM *insert(UIVTreeScene &scene, _ZELTREEITEM *parent, _ZELTREEITEM *after, const edBaseVector &e)
{
    return scene.insertItem(parent, after, e.data(), int(e.size()));
}

// Paints what the view shows, as a repaint of the window would.
void paint(QGraphicsView &view)
{
    QPixmap target(view.viewport()->size());
    view.viewport()->render(&target);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int users = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    const int changes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;

    QGraphicsView view;
    view.resize(240, 600);
    UIVTreeScene scene(&view);
    scene.SetView(&view);
    scene.SetScrollPlicy(1);
    scene.setItemHeight(26);
    view.show();
    // The first text drawn loads the fonts; that is the program's start, not the tree's.
    {
        edBase label = treeElement("default.label", edBase::TypeText, 0, { 96, 200, 16, 30, 7, 25, -1000 });
        label.setWideText(u"warm");
        scene.beginUpdate();
        _ZELTREEITEM *warm = scene.insertItem(TVI_ROOT, TVI_LAST, &label, 1);
        scene.endUpdate();
        paint(view);
        scene.deleteItem(warm);
    }

    // Fill: ten groups, the users spread over them, in one batch, then laid out and painted. Twice: the first
    // fill also pays for the fresh memory its element records take (page faults); the second, after the tree was
    // emptied, reuses it and shows the scene's own cost.
    double fill[2] = {};
    bench::MemoryCost fillCost[2];
    double inserts[2] = {};
    double layout[2] = {};
    int fillLayouts = 0;
    for (int round = 0; round < 2; ++round) {
        scene.deleteAllItems();
        const int layoutsAtStart = scene.layoutCount();
        fillCost[round].start();
        const Clock::time_point fillStart = Clock::now();
        scene.beginUpdate();
        std::vector<_ZELTREEITEM *> groups;
        for (int g = 0; g < 10; ++g)
            groups.push_back(insert(scene, TVI_ROOT, TVI_LAST, groupItem(g)));
        for (int u = 0; u < users; ++u)
            insert(scene, groups[std::size_t(u % 10)], TVI_LAST, userItem(u));
        const Clock::time_point batchEnd = Clock::now();
        scene.endUpdate();
        scene.relayout();
        const Clock::time_point laidOut = Clock::now();
        paint(view);
        fill[round] = milliseconds(Clock::now() - fillStart);
        fillCost[round].stop();
        inserts[round] = milliseconds(batchEnd - fillStart);
        layout[round] = milliseconds(laidOut - batchEnd);
        fillLayouts = scene.layoutCount() - layoutsAtStart;
    }

    // Changes: a user enters after a known sibling, a user leaves, a mic picture changes; one batch each.
    const int layoutsBefore = scene.layoutCount();
    const std::int64_t paintedBefore = scene.paintedRows();
    double worst = 0;
    int next = users;
    bench::MemoryCost changeCost;
    const Clock::time_point changeStart = Clock::now();
    for (int i = 0; i < changes; ++i) {
        const Clock::time_point one = Clock::now();
        scene.beginUpdate();
        const std::string key = "u" + std::to_string((i * 7919) % users);
        _ZELTREEITEM *known = scene.findItem(key.c_str());
        switch (i % 3) {
        case 0:
            if (known)
                insert(scene, scene.getParent(known), known, userItem(next++));
            break;
        case 1:
            scene.deleteItem(known);
            break;
        default: {
            edBase mic = treeElement("mic", edBase::TypeImage);
            mic.setValue(34);
            scene.updateElement(scene.findItem(("u" + std::to_string(next - 1)).c_str()), &mic, 0xA0);
            break;
        }
        }
        scene.endUpdate();
        scene.relayout();
        paint(view);
        worst = std::max(worst, milliseconds(Clock::now() - one));
    }
    const double changeTotal = milliseconds(Clock::now() - changeStart);
    changeCost.stop();

    std::printf("tree_scene: %d users in 10 groups, %d items\n", users, scene.itemCount());
    for (int round = 0; round < 2; ++round) {
        std::printf("  %s fill in one batch, laid out and painted: %.1f ms (inserts %.1f, layout %.1f; %d layout)\n",
            round == 0 ? "first" : "second", fill[round], inserts[round], layout[round], fillLayouts);
        fillCost[round].print(round == 0 ? "first fill" : "second fill");
    }
    std::printf("  %d single changes, each with its layout and paint: %.1f ms, %.3f ms each, longest %.2f ms\n",
        changes, changeTotal, changeTotal / changes, worst);
    std::printf("  layouts during the changes: %d; rows painted per paint: %.1f\n", scene.layoutCount() - layoutsBefore,
        double(scene.paintedRows() - paintedBefore) / changes);
    changeCost.print("the changes");
    return 0;
}
