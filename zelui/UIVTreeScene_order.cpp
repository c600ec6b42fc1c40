// Kept orders: a parent whose children stay in an order of the owner's, each child's key taken once and kept
// with it, with an ordered index beside the children so a new child's place is found by a search rather than a
// walk, and the knowledge that the children are in order so nobody has to check it again.
#include "zelui/UIVTreeScene.h"

#include <algorithm>

UIVTreeScene::ChildOrder *UIVTreeScene::orderOf(const _ZELTREEITEM *parent) const
{
    if (!parent)
        return nullptr;
    const auto found = m_orders.find(parent);
    return found == m_orders.end() ? nullptr : found->second.get();
}

void UIVTreeScene::setChildOrder(_ZELTREEITEM *parent, const ItemKey &key)
{
    _ZELTREEITEM *under = resolveParent(parent);
    if (!under)
        return;
    if (!key) {
        m_orders.erase(under);
        return;
    }
    auto order = std::make_unique<ChildOrder>();
    order->key = key;
    m_orders[under] = std::move(order);
}

void UIVTreeScene::dropOrderIndex(_ZELTREEITEM *parent)
{
    if (ChildOrder *order = orderOf(parent)) {
        order->valid = false;
        order->index.clear();
    }
}

bool UIVTreeScene::restoreOrder(_ZELTREEITEM *parent, ChildOrder &order)
{
    std::vector<_ZELTREEITEM *> children;
    children.reserve(std::size_t(parent->childCount));
    for (_ZELTREEITEM *child = parent->firstChild; child; child = child->nextSibling) {
        child->orderKey = order.key(child);
        children.push_back(child);
    }
    const auto byKey = [](const _ZELTREEITEM *a, const _ZELTREEITEM *b) { return a->orderKey < b->orderKey; };
    const bool sorted = std::is_sorted(children.begin(), children.end(), byKey);
    if (!sorted) {
        std::stable_sort(children.begin(), children.end(), byKey);
        relinkChildren(parent, children);
    }
    order.index.clear();
    order.nextSeq = 1;
    for (_ZELTREEITEM *child : children) {
        child->orderSeq = order.nextSeq++;
        order.index.emplace_hint(order.index.end(), child);
    }
    order.valid = true;
    return !sorted;
}

void UIVTreeScene::orderChildren(_ZELTREEITEM *parent)
{
    _ZELTREEITEM *under = resolveParent(parent);
    ChildOrder *order = orderOf(under);
    if (!order || order->valid)
        return;
    if (restoreOrder(under, *order))
        changed();
}

_ZELTREEITEM *UIVTreeScene::sortedPlace(_ZELTREEITEM *parent, ChildOrder &order, _ZELTREEITEM *item)
{
    if (!order.valid && restoreOrder(parent, order))
        changed();
    item->orderKey = order.key(item);
    // The newest of equals comes last among them.
    item->orderSeq = order.nextSeq++;
    // Children that come in order, as a sorted list does, go last without a search.
    if (order.index.empty() || (*order.index.rbegin())->orderKey <= item->orderKey) {
        order.index.emplace_hint(order.index.end(), item);
        return TVI_LAST;
    }
    const auto at = order.index.insert(item).first;
    const auto next = std::next(at);
    return (*next)->prevSibling ? (*next)->prevSibling : TVI_FIRST;
}

void UIVTreeScene::noteLinked(_ZELTREEITEM *parent, _ZELTREEITEM *item)
{
    ChildOrder *order = orderOf(parent);
    if (!order || !order->valid)
        return;
    item->orderKey = order->key(item);
    if (!item->nextSibling && (!item->prevSibling || item->prevSibling->orderKey <= item->orderKey)) {
        item->orderSeq = order->nextSeq++;
        order->index.emplace_hint(order->index.end(), item);
        return;
    }
    dropOrderIndex(parent);
}

void UIVTreeScene::noteUnlinked(_ZELTREEITEM *item)
{
    ChildOrder *order = orderOf(item->parent);
    if (order && order->valid)
        order->index.erase(item);
}

void UIVTreeScene::rekeyInOrder(_ZELTREEITEM *item)
{
    ChildOrder *order = orderOf(item->parent);
    if (!order || !order->valid)
        return;
    const std::uint64_t key = order->key(item);
    // Most changes (a voice mark, a count) leave the key as it was: nothing moves.
    if (key == item->orderKey)
        return;
    order->index.erase(item);
    item->orderKey = key;
    _ZELTREEITEM *previous = item->prevSibling;
    _ZELTREEITEM *next = item->nextSibling;
    if ((!previous || previous->orderKey <= key) && (!next || key <= next->orderKey)) {
        // Still in order where it stands; the index must agree on its neighbours too, or it is rebuilt later.
        const auto at = order->index.insert(item).first;
        const bool before = at == order->index.begin() ? !previous : *std::prev(at) == previous;
        const bool after = std::next(at) == order->index.end() ? !next : *std::next(at) == next;
        if (before && after)
            return;
    }
    dropOrderIndex(item->parent);
}
