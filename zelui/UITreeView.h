#pragma once

#include "zelui/edBase.h"

#include <QColor>

#include <vector>

class ZelImageList;

// One item of a tree: its elements (the first one's name is the item's key, such as "root", "g701" or
// "u20001"), its children in order and whether they are shown. Plain data; the scene owns every item.
struct _ZELTREEITEM
{
    std::vector<edBase> elements;
    _ZELTREEITEM *parent = nullptr;
    std::vector<_ZELTREEITEM *> children;
    bool expanded = true;
};

// Where insertItem puts a new item among its parent's children.
_ZELTREEITEM *const TVI_FIRST = reinterpret_cast<_ZELTREEITEM *>(-1);
_ZELTREEITEM *const TVI_LAST = reinterpret_cast<_ZELTREEITEM *>(-2);

// The operations a tree offers its owner: its settings, the items and the update batch.
class UITreeView
{
public:
    // The pictures image elements name by index; not owned.
    virtual void setImageList(ZelImageList *list) = 0;
    virtual void setItemHeight(int height) = 0;
    // Colour 1 fills the row under the mouse, colour 2 the selected row.
    virtual void setColor(int index, const QColor &colour) = 0;
    virtual void setDragEnabled(int enabled) = 0;

    // Changes between these two are laid out and painted once, at the end of the outermost batch.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;

    // The invisible root of the tree; its children are the top-level items.
    virtual _ZELTREEITEM *rootItem() = 0;
    // A new item under parent (the root when null) after the given sibling, TVI_FIRST or TVI_LAST.
    virtual _ZELTREEITEM *insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count) = 0;
    // Removes the item and everything below it; the pointer is dead afterwards.
    virtual void deleteItem(_ZELTREEITEM *item) = 0;
    // Removes every item below the root.
    virtual void deleteAllItems() = 0;

protected:
    ~UITreeView() = default;
};
