#pragma once

#include <QString>

#include <cstdint>

class edBase;

// A tree item. The tree scene that draws the room's trees defines it; buttons and notifications only
// carry pointers to it.
struct _ZELTREEITEM;

// The notification a tree or a button sends to its owner's slot. The record lives for the duration of
// the call; a slot answers a query by setting result.
struct treeNotifyData
{
    // Kinds of notification.
    enum Kind : std::uint8_t {
        KindMouseCommand = 6, // name tells which: "rclick", "click"
        KindDoubleClick = 7, // name "dblclick"
        KindElementClick = 13, // a button sub-item's element was pressed (mark 0) or clicked (mark 1)
        KindDragQuery = 14, // name tells which: "dragable", "acceptable", "candrop"
    };

    QString name;
    std::uint8_t kind = 0;
    _ZELTREEITEM *item = nullptr;
    // For "candrop": the dragged item, while item is the drop target.
    _ZELTREEITEM *item2 = nullptr;
    // The element concerned, for element notifications.
    edBase *element = nullptr;
    std::uint16_t result = 0;
};
