// The tree's items: links between them, the key index, the row counts and the element updates. Each
// operation touches only the items it concerns (and their parents, for the row counts); none walks the tree.
#include "zelui/UIVTreeScene.h"

#include <algorithm>

namespace {

// Only A to Z are changed, so "Node7" becomes "node7" while bytes outside ASCII stay as they are.
// Adding, removing and finding must all fold this way to meet on the same key.
std::string foldedKey(std::string key)
{
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The rows an item takes: its own and, while it is open, its descendants'.
int extent(const _ZELTREEITEM *item)
{
    return 1 + (item->expanded ? item->rowsBelow : 0);
}

} // namespace

// Only the pointer's value is looked up and nothing is read through it, so a pointer to a deleted
// item can be asked about too.
bool UIVTreeScene::contains(const _ZELTREEITEM *item) const
{
    return item == &m_root || (item && m_live.count(item) != 0);
}

// The gate for operations on a single item: null, the top and pointers not in the tree all give
// null, and the callers then do nothing. This is also what keeps the top from being deleted or
// moved.
_ZELTREEITEM *UIVTreeScene::resolve(const _ZELTREEITEM *item) const
{
    if (!item || item == &m_root || m_live.count(item) == 0)
        return nullptr;
    return const_cast<_ZELTREEITEM *>(item);
}

// Null, TVI_ROOT and the top's own address all mean the top. A pointer not in the tree gives null
// instead, so a stale parent is not mistaken for the top.
_ZELTREEITEM *UIVTreeScene::resolveParent(const _ZELTREEITEM *item) const
{
    if (!item || item == TVI_ROOT || item == &m_root)
        return const_cast<_ZELTREEITEM *>(&m_root);
    return resolve(item);
}

void UIVTreeScene::link(_ZELTREEITEM *parent, _ZELTREEITEM *after, _ZELTREEITEM *item, bool keepOrder)
{
    // Anything that is not a child of this parent, TVI_SORT included, puts the item last. The
    // markers are compared before after->parent is read, and contains vouches for the pointer
    // first.
    if (after != TVI_FIRST && (after == TVI_LAST || !contains(after) || after->parent != parent || after == item))
        after = parent->lastChild;
    else if (after == TVI_FIRST)
        after = nullptr;
    item->parent = parent;
    item->prevSibling = after;
    item->nextSibling = after ? after->nextSibling : parent->firstChild;
    if (item->prevSibling)
        item->prevSibling->nextSibling = item;
    else
        parent->firstChild = item;
    if (item->nextSibling)
        item->nextSibling->prevSibling = item;
    else
        parent->lastChild = item;
    ++parent->childCount;
    // A moved item brings its subtree along with its counts intact, so its whole extent is added
    // at once.
    addRows(parent, extent(item));
    if (!keepOrder)
        noteLinked(parent, item);
}

void UIVTreeScene::unlink(_ZELTREEITEM *item)
{
    // The kept order hears of it while the item still has its parent and siblings; these are
    // cleared at the end.
    noteUnlinked(item);
    _ZELTREEITEM *parent = item->parent;
    addRows(parent, -extent(item));
    if (item->prevSibling)
        item->prevSibling->nextSibling = item->nextSibling;
    else
        parent->firstChild = item->nextSibling;
    if (item->nextSibling)
        item->nextSibling->prevSibling = item->prevSibling;
    else
        parent->lastChild = item->prevSibling;
    --parent->childCount;
    item->parent = item->prevSibling = item->nextSibling = nullptr;
}

void UIVTreeScene::addRows(_ZELTREEITEM *parent, int delta)
{
    // A closed item's rows change below it without changing what shows above it.
    for (_ZELTREEITEM *up = parent; up && delta != 0; up = up->parent) {
        up->rowsBelow += delta;
        if (up == &m_root || !up->expanded)
            break;
    }
}

// Counts from the bottom up, as a child's extent is right only once its own rowsBelow is. It
// visits the whole subtree, so it serves changes to every item at once, where addRows would climb
// again for each.
int UIVTreeScene::recountRows(_ZELTREEITEM *item)
{
    int rows = 0;
    for (_ZELTREEITEM *child = item->firstChild; child; child = child->nextSibling) {
        recountRows(child);
        rows += extent(child);
    }
    item->rowsBelow = rows;
    return rows;
}

void UIVTreeScene::addKey(_ZELTREEITEM *item)
{
    // An item without elements has no name and so is not in the index.
    if (item->elements.empty())
        return;
    std::string key = foldedKey(item->elements.front().name());
    // The key is copied into the map, so it is still whole to be moved into the later list when
    // another item already holds it.
    const auto placed = m_keys.emplace(key, item);
    if (!placed.second)
        m_laterKeys[std::move(key)].push_back(item);
}

void UIVTreeScene::removeKey(_ZELTREEITEM *item)
{
    if (item->elements.empty())
        return;
    // The key is made from the item's present name, so this must run before the name changes or
    // the item is freed.
    const std::string key = foldedKey(item->elements.front().name());
    const auto found = m_keys.find(key);
    if (found == m_keys.end())
        return;
    const auto later = m_laterKeys.find(key);
    if (found->second == item) {
        // The next of equal keys is found from now on.
        if (later == m_laterKeys.end()) {
            m_keys.erase(found);
            return;
        }
        // With a, b and c added under one key, the map holds a and the later list b, c. Removing a
        // puts b in the map and leaves c waiting. The list is never empty here, because an emptied
        // one is erased below.
        found->second = later->second.front();
        later->second.erase(later->second.begin());
    } else if (later != m_laterKeys.end()) {
        std::vector<_ZELTREEITEM *> &items = later->second;
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    if (later != m_laterKeys.end() && later->second.empty())
        m_laterKeys.erase(later);
}

void UIVTreeScene::setLevels(_ZELTREEITEM *item, int level)
{
    item->level = level;
    for (_ZELTREEITEM *child = item->firstChild; child; child = child->nextSibling)
        setLevels(child, level + 1);
}

// Takes the subtree out of the key index, the kept orders and the live set without freeing
// anything. It reads names and child links, so it has to come before freeSubtree.
void UIVTreeScene::forgetSubtree(_ZELTREEITEM *item)
{
    for (_ZELTREEITEM *child = item->firstChild; child; child = child->nextSibling)
        forgetSubtree(child);
    removeKey(item);
    m_orders.erase(item);
    m_live.erase(item);
}

void UIVTreeScene::freeSubtree(_ZELTREEITEM *item)
{
    _ZELTREEITEM *child = item->firstChild;
    while (child) {
        // The next sibling is read before the child holding the link is deleted.
        _ZELTREEITEM *next = child->nextSibling;
        freeSubtree(child);
        delete child;
        child = next;
    }
    // The item itself is not deleted, since it may be m_root; it is left as an empty parent.
    item->firstChild = item->lastChild = nullptr;
    item->childCount = 0;
    item->rowsBelow = 0;
}

void UIVTreeScene::dropPointersInto(const _ZELTREEITEM *item)
{
    // The scene's own pointers into a subtree that goes away (selection, hover, drag) are let go of first.
    auto inside = [item](const _ZELTREEITEM *p) {
        for (; p; p = p->parent) {
            if (p == item)
                return true;
        }
        return false;
    };
    // Each pointer is followed up through its parents, so the cost depends on its depth and not on
    // the size of the subtree. The parent links must still stand, hence the call before anything
    // is freed.
    for (_ZELTREEITEM **p :
        { &m_selected, &m_hover, &m_pendingVisible, &m_pressed, &m_dragged, &m_dropTarget, &m_askedTarget }) {
        if (inside(*p))
            *p = nullptr;
    }
}

_ZELTREEITEM *UIVTreeScene::insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count)
{
    edBaseVector copied;
    // Null elements or a count of zero or less still make an item, but one without a name that
    // findItem cannot return.
    if (elements && count > 0)
        copied.assign(elements, elements + count);
    return insertItem(parent, after, std::move(copied));
}

_ZELTREEITEM *UIVTreeScene::insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, edBaseVector &&elements)
{
    // The parent is checked before the elements are taken over, so on failure the caller's vector
    // is left as it was.
    _ZELTREEITEM *under = resolveParent(parent);
    if (!under)
        return nullptr;
    auto *item = new _ZELTREEITEM;
    item->elements = std::move(elements);
    shareElements(item->elements.data(), int(item->elements.size()));
    item->level = under == &m_root ? 0 : under->level + 1;
    // Known before it is linked, so that the owner's comparison can read it through the tree's operations.
    m_live.insert(item);
    // TVI_SORT needs a kept order on the parent; without one, link puts the item last. sortedPlace
    // has already entered the item in the index, so link is told not to note it again.
    ChildOrder *order = after == TVI_SORT ? orderOf(under) : nullptr;
    if (order)
        link(under, sortedPlace(under, *order, item), item, true);
    else
        link(under, after, item);
    addKey(item);
    changed();
    return item;
}

void UIVTreeScene::reserve(int items)
{
    if (items <= 0)
        return;
    m_live.reserve(std::size_t(items));
    m_keys.reserve(std::size_t(items));
}

void UIVTreeScene::shareElements(edBase *elements, int count)
{
    // The first element names the item and is its own; the others are mostly like those of other items.
    for (int i = 1; i < count; ++i)
        m_elementBytes.share(elements[i]);
}

void UIVTreeScene::deleteItem(_ZELTREEITEM *item)
{
    _ZELTREEITEM *target = resolve(item);
    if (!target)
        return;
    // The order matters: the scene's pointers go while the parent links stand, unlink takes the
    // item's rows off the parents above, forgetSubtree reads the names, and only then is memory
    // freed.
    dropPointersInto(target);
    unlink(target);
    forgetSubtree(target);
    freeSubtree(target);
    delete target;
    changed();
}

void UIVTreeScene::deleteAllItems()
{
    m_selected = m_hover = m_pendingVisible = m_pressed = m_dragged = m_dropTarget = m_askedTarget = nullptr;
    freeSubtree(&m_root);
    // The indexes are emptied whole rather than item by item, as nothing in them survives.
    m_live.clear();
    m_keys.clear();
    m_laterKeys.clear();
    // Only the top's kept order outlives its children.
    for (auto at = m_orders.begin(); at != m_orders.end();)
        at = at->first == &m_root ? std::next(at) : m_orders.erase(at);
    // The top's index would otherwise still point at the freed children.
    dropOrderIndex(&m_root);
    changed();
}

// Letter case in ASCII does not matter, and among items with equal keys the one that holds the map
// entry is returned.
_ZELTREEITEM *UIVTreeScene::findItem(const char *name) const
{
    if (!name)
        return nullptr;
    const auto found = m_keys.find(foldedKey(name));
    return found == m_keys.end() ? nullptr : found->second;
}

std::string UIVTreeScene::getItemName(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it && !it->elements.empty() ? it->elements.front().name() : std::string();
}

_ZELTREEITEM *UIVTreeScene::getParent(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    // A top item answers null rather than the top itself, although getChild and getChildCount take
    // null to mean the top.
    return it && it->parent != &m_root ? it->parent : nullptr;
}

_ZELTREEITEM *UIVTreeScene::getChild(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolveParent(item);
    return it ? it->firstChild : nullptr;
}

_ZELTREEITEM *UIVTreeScene::getLastChild(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolveParent(item);
    return it ? it->lastChild : nullptr;
}

_ZELTREEITEM *UIVTreeScene::getNextSibling(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it ? it->nextSibling : nullptr;
}

_ZELTREEITEM *UIVTreeScene::getPrevSibling(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it ? it->prevSibling : nullptr;
}

int UIVTreeScene::getChildCount(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolveParent(item);
    return it ? it->childCount : 0;
}

// Top items are level 0; the top and unknown items both give -1.
int UIVTreeScene::getLevel(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it ? it->level : -1;
}

const edBase *UIVTreeScene::getElement(const _ZELTREEITEM *item, const char *name) const
{
    const _ZELTREEITEM *it = resolve(item);
    if (!it || !name)
        return nullptr;
    // The first element with the name wins. The pointer returned leads into the item's own vector,
    // so it must not outlive the item.
    for (const edBase &element : it->elements) {
        if (element.nameIs(name))
            return &element;
    }
    return nullptr;
}

const edBase *UIVTreeScene::getElementAt(const _ZELTREEITEM *item, int index) const
{
    const _ZELTREEITEM *it = resolve(item);
    if (!it || index < 0 || index >= int(it->elements.size()))
        return nullptr;
    return &it->elements[std::size_t(index)];
}

int UIVTreeScene::getElementCount(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it ? int(it->elements.size()) : 0;
}

bool UIVTreeScene::updateElement(_ZELTREEITEM *item, const edBase *from, std::uint32_t mask)
{
    if (!from)
        return false;
    // The element is looked up by the name in from, so giving an element a different name needs
    // the overload that takes the old one separately.
    return updateElement(item, from->name().c_str(), from, mask);
}

bool UIVTreeScene::updateElement(_ZELTREEITEM *item, const char *name, const edBase *from, std::uint32_t mask)
{
    _ZELTREEITEM *it = resolve(item);
    if (!it || !name || !from)
        return false;
    const auto element
        = std::find_if(it->elements.begin(), it->elements.end(), [name](const edBase &e) { return e.nameIs(name); });
    if (element == it->elements.end())
        return false;
    // Only the first element's name is the item's key. The old key is removed while the old name
    // is still readable and the new one added after the change. An item renamed to a key others
    // hold, even its own former one, goes behind them.
    const bool rekey = (mask & UpdateName) && element == it->elements.begin();
    if (rekey)
        removeKey(it);
    if (mask & UpdateName)
        element->setName(from->name());
    element->update(*from, mask);
    // The changed bytes may now equal a record the pool holds; the first element stays out of it,
    // as in shareElements.
    if (element != it->elements.begin())
        m_elementBytes.share(*element);
    rekeyInOrder(it);
    if (rekey)
        addKey(it);
    rowChanged(it);
    return true;
}

void UIVTreeScene::setItemState(_ZELTREEITEM *item, std::uint32_t state)
{
    _ZELTREEITEM *it = resolve(item);
    if (!it)
        return;
    it->state = state;
    if (state & StateMarked)
        setExpanded(it, true);
    rowChanged(it);
}

std::uint32_t UIVTreeScene::getItemState(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it ? it->state : 0;
}

bool UIVTreeScene::setExpanded(_ZELTREEITEM *item, bool open)
{
    if (item->expanded == open)
        return false;
    // The item's own row stays; what shows below it comes or goes with it.
    const int delta = open ? item->rowsBelow : -item->rowsBelow;
    item->expanded = open;
    addRows(item->parent, delta);
    return true;
}

bool UIVTreeScene::expand(_ZELTREEITEM *item, int code)
{
    _ZELTREEITEM *it = resolve(item);
    if (!it || code < TVE_COLLAPSE || code > TVE_TOGGLE)
        return false;
    // TVE_TOGGLE turns the present state round. The call returns true for a known item and code
    // even when the item was already as asked, but rows are laid out anew only when it changed.
    const bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->expanded);
    if (setExpanded(it, open))
        changed();
    return true;
}

bool UIVTreeScene::isExpanded(const _ZELTREEITEM *item) const
{
    const _ZELTREEITEM *it = resolve(item);
    return it && it->expanded;
}

void UIVTreeScene::ExpandAll()
{
    // The flags are set directly and the rows counted once afterwards; setExpanded would climb the
    // parents for each item.
    for (const _ZELTREEITEM *item : m_live)
        const_cast<_ZELTREEITEM *>(item)->expanded = true;
    recountRows(&m_root);
    changed();
}

void UIVTreeScene::CollapseAll()
{
    // Items without children are left open, so a child put under one later shows as soon as its
    // parents do.
    for (const _ZELTREEITEM *item : m_live)
        const_cast<_ZELTREEITEM *>(item)->expanded = item->childCount == 0;
    recountRows(&m_root);
    changed();
}

// The list must hold all of the parent's children and must not be empty, as front and back are
// read. Child and row counts stay right because only the order differs.
void UIVTreeScene::relinkChildren(_ZELTREEITEM *parent, const std::vector<_ZELTREEITEM *> &children)
{
    _ZELTREEITEM *previous = nullptr;
    for (_ZELTREEITEM *child : children) {
        child->prevSibling = previous;
        if (previous)
            previous->nextSibling = child;
        previous = child;
    }
    parent->firstChild = children.front();
    parent->lastChild = children.back();
    children.back()->nextSibling = nullptr;
}

void UIVTreeScene::sortChildren(_ZELTREEITEM *parent, const ItemLess &less)
{
    _ZELTREEITEM *under = resolveParent(parent);
    if (!under || !less || under->childCount < 2)
        return;
    std::vector<_ZELTREEITEM *> children;
    children.reserve(std::size_t(under->childCount));
    for (_ZELTREEITEM *child = under->firstChild; child; child = child->nextSibling)
        children.push_back(child);
    // Children that compare equal keep their present order. Only this parent's direct children
    // move; each takes its subtree along.
    std::stable_sort(children.begin(), children.end(), less);
    relinkChildren(under, children);
    // The index was built for the former order and no longer matches the children's.
    dropOrderIndex(under);
    changed();
}

bool UIVTreeScene::moveItem(_ZELTREEITEM *item, _ZELTREEITEM *newParent, _ZELTREEITEM *after)
{
    _ZELTREEITEM *it = resolve(item);
    _ZELTREEITEM *under = resolveParent(newParent);
    if (!it || !under)
        return false;
    // The climb starts at the new parent itself, so moving an item into itself or its own
    // descendants is refused; it would cut the subtree off in a ring.
    for (const _ZELTREEITEM *up = under; up; up = up->parent) {
        if (up == it)
            return false;
    }
    if (after == it)
        return false;
    // All refusals come before this point, so the item is never left unlinked. It stays the same
    // object, so its key and the scene's pointers to it still hold.
    unlink(it);
    link(under, after, it);
    // The subtree is walked only when the depth really changes; a move among siblings skips it.
    if (it->level != (under == &m_root ? 0 : under->level + 1))
        setLevels(it, under == &m_root ? 0 : under->level + 1);
    changed();
    return true;
}
