#pragma once

#include "zelui/edBase.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZelImageList;

// One item of a tree: its elements (the first one's name is the item's key, such as "root", "g701" or
// "u20001") and its place among its siblings. Plain data owned by the scene: the owner reads it and changes
// it only through the tree's operations, which keep the links, the key index and the row counts in step.
struct _ZELTREEITEM
{
    edBaseVector elements;

    _ZELTREEITEM *parent = nullptr;
    _ZELTREEITEM *firstChild = nullptr;
    _ZELTREEITEM *lastChild = nullptr;
    _ZELTREEITEM *prevSibling = nullptr;
    _ZELTREEITEM *nextSibling = nullptr;
    int childCount = 0;
    // 0 for an item at the top, one more for each step down.
    int level = 0;
    bool expanded = true;
    // The owner's state word (setItemState).
    std::uint32_t state = 0;
    // The item's key in its parent's kept order (setChildOrder), and the number that tells equal keys apart:
    // the later one has the higher number.
    std::uint64_t orderKey = 0;
    std::uint32_t orderSeq = 0;

    // Rows the children take while this item is open (each child's own row plus its open descendants').
    int rowsBelow = 0;
    // The item's row in the last layout; meaningful only while the scene's layout is current.
    int row = -1;

    // A big tree has one per user: they come from the pool's pages, not one heap block each.
    static void *operator new(std::size_t bytes) { return PagePool::allocate(bytes); }
    static void operator delete(void *item, std::size_t bytes) noexcept { PagePool::deallocate(item, bytes); }
};

// Position markers an operation takes in place of an item: the tree's invisible top (whose children are the
// top-level items), and the first or last place among a parent's children.
_ZELTREEITEM *const TVI_ROOT = reinterpret_cast<_ZELTREEITEM *>(std::intptr_t(-0x10000));
_ZELTREEITEM *const TVI_FIRST = reinterpret_cast<_ZELTREEITEM *>(std::intptr_t(-0x0FFFF));
_ZELTREEITEM *const TVI_LAST = reinterpret_cast<_ZELTREEITEM *>(std::intptr_t(-0x0FFFE));
// The item's place in its parent's kept order (setChildOrder), after the children equal to it.
_ZELTREEITEM *const TVI_SORT = reinterpret_cast<_ZELTREEITEM *>(std::intptr_t(-0x0FFFD));

// The operations a tree offers its owner: its settings, its items, their elements and the update batch.
// Every operation that takes an item accepts null and TVI_ROOT as the invisible top where that makes sense,
// and ignores an item that is not (or no longer) in this tree.
class UITreeView
{
public:
    // Codes of expand().
    enum ExpandCode : int {
        TVE_COLLAPSE = 1,
        TVE_EXPAND = 2,
        TVE_TOGGLE = 3,
    };
    // Besides the element's own update masks (edBase::UpdateMask): the element takes the other one's name.
    static constexpr std::uint32_t UpdateName = 0x01;
    // Bit of setItemState: the item is opened and its row's texts are drawn bold (the owner's own entry).
    static constexpr std::uint32_t StateMarked = 0x01;

    // "a comes before b"; a strict weak order, as std::stable_sort takes it.
    using ItemLess = std::function<bool(const _ZELTREEITEM *a, const _ZELTREEITEM *b)>;
    // An item's place in an order of the owner's: the lower key first.
    using ItemKey = std::function<std::uint64_t(const _ZELTREEITEM *item)>;

    // The pictures image elements name by index; not owned.
    virtual void setImageList(ZelImageList *list) = 0;
    virtual void setItemHeight(int height) = 0;
    // Colour 1 fills the row under the mouse, colour 2 the selected row.
    virtual void setColor(int index, const QColor &colour) = 0;
    virtual void setDragEnabled(int enabled) = 0;

    // Changes between these two are laid out and painted once, after the outermost batch ends; nothing is
    // laid out inside a batch. Batches nest.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // Lays the rows out now (outside a batch) and repaints; inside a batch it waits for the batch's end.
    virtual void relayout() = 0;

    // The invisible top of the tree (what TVI_ROOT stands for).
    virtual _ZELTREEITEM *rootItem() = 0;
    // A new item under parent (the top when null or TVI_ROOT) after the given child of that parent, or at
    // TVI_FIRST / TVI_LAST, or at TVI_SORT; an "after" that is not a child of the parent puts the item last.
    // The elements are copied. Null when the parent is not in the tree.
    virtual _ZELTREEITEM *insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count) = 0;
    // Removes the item and everything below it; the pointers are dead afterwards.
    virtual void deleteItem(_ZELTREEITEM *item) = 0;
    // Removes every item.
    virtual void deleteAllItems() = 0;

    // The item whose first element has the name (ASCII case ignored), or null; by a key index, not a walk.
    virtual _ZELTREEITEM *findItem(const char *name) const = 0;
    // The item's key (its first element's name); empty for the top or an unknown item.
    virtual std::string getItemName(const _ZELTREEITEM *item) const = 0;
    // The parent; null for a top-level item (and for the top itself).
    virtual _ZELTREEITEM *getParent(const _ZELTREEITEM *item) const = 0;
    // First and last child, next and previous sibling; null when there is none.
    virtual _ZELTREEITEM *getChild(const _ZELTREEITEM *item) const = 0;
    virtual _ZELTREEITEM *getLastChild(const _ZELTREEITEM *item) const = 0;
    virtual _ZELTREEITEM *getNextSibling(const _ZELTREEITEM *item) const = 0;
    virtual _ZELTREEITEM *getPrevSibling(const _ZELTREEITEM *item) const = 0;
    virtual int getChildCount(const _ZELTREEITEM *item) const = 0;
    // 0 for a top-level item, 1 one level down; -1 for the top or an unknown item.
    virtual int getLevel(const _ZELTREEITEM *item) const = 0;

    // The item's element with the name (ASCII case ignored) or at the index; null when missing. Read only:
    // changes go through updateElement so that keys and rows stay in step.
    virtual const edBase *getElement(const _ZELTREEITEM *item, const char *name) const = 0;
    virtual const edBase *getElementAt(const _ZELTREEITEM *item, int index) const = 0;
    virtual int getElementCount(const _ZELTREEITEM *item) const = 0;
    // The item's element named like `from` takes the parts of `from` chosen by mask (edBase::UpdateMask,
    // and UpdateName). False when the item or the element is missing.
    virtual bool updateElement(_ZELTREEITEM *item, const edBase *from, std::uint32_t mask) = 0;
    // The same for the element with the given name; with UpdateName it is renamed to `from`'s name, and
    // renaming the first element changes the item's key.
    virtual bool updateElement(_ZELTREEITEM *item, const char *name, const edBase *from, std::uint32_t mask) = 0;

    virtual void setItemState(_ZELTREEITEM *item, std::uint32_t state) = 0;
    virtual std::uint32_t getItemState(const _ZELTREEITEM *item) const = 0;
    // Opens, closes or toggles the item (ExpandCode); false for an unknown item or code.
    virtual bool expand(_ZELTREEITEM *item, int code) = 0;
    virtual bool isExpanded(const _ZELTREEITEM *item) const = 0;
    // Orders the item's children (the top-level items for null or TVI_ROOT) by the owner's comparison,
    // keeping the order of equal ones; the children's own children are not touched.
    virtual void sortChildren(_ZELTREEITEM *parent, const ItemLess &less) = 0;
    // Gives the parent a kept order: its children by ascending key, equal keys in the order they came. Each
    // child's key is taken when it comes and after each of its element changes, and kept with it. A TVI_SORT
    // insert puts the children in order first (stably, unless they are known to be in it) and then finds the new
    // item's place by a search of an index, so an insert costs the same in a parent of 50 or 50,000 children. An
    // insert at a fixed place, a move in, a sort by a comparison or an element change that breaks the order leaves
    // the children unordered until the next TVI_SORT insert or orderChildren. A null key takes the order away.
    virtual void setChildOrder(_ZELTREEITEM *parent, const ItemKey &key) = 0;
    // Puts the parent's children in its kept order unless they are known to be in it.
    virtual void orderChildren(_ZELTREEITEM *parent) = 0;
    // Moves the item, with everything below it, under a new parent after a child of it (or TVI_FIRST /
    // TVI_LAST). False when either is unknown or the new parent lies inside the item.
    virtual bool moveItem(_ZELTREEITEM *item, _ZELTREEITEM *newParent, _ZELTREEITEM *after) = 0;

protected:
    ~UITreeView() = default;
};
