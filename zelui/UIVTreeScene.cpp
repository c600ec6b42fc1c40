#include "zelui/UIVTreeScene.h"

#include "zelui/ZelImageList.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {

void freeChildren(_ZELTREEITEM *item)
{
    for (_ZELTREEITEM *child : item->children) {
        freeChildren(child);
        delete child;
    }
    item->children.clear();
}

bool contains(const _ZELTREEITEM *ancestor, const _ZELTREEITEM *item)
{
    for (; item; item = item->parent) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Gap between two elements of a row, and the left margin of the first.
constexpr int kElementGap = 4;

} // namespace

UIVTreeScene::UIVTreeScene(QObject *parent)
    : QGraphicsScene(parent)
{
    m_colours[0] = QColor(0, 0, 0, 0);
    m_colours[1] = QColor(0, 0, 0, 0);
}

UIVTreeScene::~UIVTreeScene()
{
    freeChildren(&m_root);
}

void UIVTreeScene::SetView(QGraphicsView *view)
{
    m_view = view;
    if (!view)
        return;
    view->setScene(this);
    view->setVerticalScrollBarPolicy(m_scrollPolicy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    relayout();
}

void UIVTreeScene::SetScrollPlicy(int policy)
{
    m_scrollPolicy = policy;
    if (m_view)
        m_view->setVerticalScrollBarPolicy(policy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void UIVTreeScene::EnsureVisible(_ZELTREEITEM *item)
{
    if (!item || !m_view)
        return;
    for (_ZELTREEITEM *up = item->parent; up && up != &m_root; up = up->parent)
        up->expanded = true;
    relayout();
    const int top = rowTop(item);
    if (top >= 0)
        m_view->ensureVisible(QRectF(0, top, 1, m_itemHeight), 0, 0);
}

void UIVTreeScene::setImageList(ZelImageList *list)
{
    m_images = list;
    update();
}

void UIVTreeScene::setItemHeight(int height)
{
    m_itemHeight = std::max(1, height);
    relayout();
}

void UIVTreeScene::setColor(int index, const QColor &colour)
{
    if (index == 1 || index == 2)
        m_colours[index - 1] = colour;
}

QColor UIVTreeScene::color(int index) const
{
    return (index == 1 || index == 2) ? m_colours[index - 1] : QColor();
}

void UIVTreeScene::setDragEnabled(int enabled)
{
    m_dragEnabled = enabled != 0;
}

void UIVTreeScene::beginUpdate()
{
    ++m_batch;
}

void UIVTreeScene::endUpdate()
{
    if (m_batch > 0 && --m_batch == 0)
        relayout();
}

_ZELTREEITEM *UIVTreeScene::insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count)
{
    if (!parent)
        parent = &m_root;
    auto *item = new _ZELTREEITEM;
    if (elements && count > 0)
        item->elements.assign(elements, elements + count);
    item->parent = parent;
    auto &siblings = parent->children;
    auto at = siblings.end();
    if (after == TVI_FIRST) {
        at = siblings.begin();
    } else if (after != TVI_LAST && after) {
        auto found = std::find(siblings.begin(), siblings.end(), after);
        if (found != siblings.end())
            at = found + 1;
    }
    siblings.insert(at, item);
    relayout();
    return item;
}

void UIVTreeScene::deleteItem(_ZELTREEITEM *item)
{
    if (!item || item == &m_root || !item->parent)
        return;
    if (contains(item, m_selected))
        m_selected = nullptr;
    auto &siblings = item->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    freeChildren(item);
    delete item;
    relayout();
}

void UIVTreeScene::deleteAllItems()
{
    m_selected = nullptr;
    freeChildren(&m_root);
    relayout();
}

_ZELTREEITEM *UIVTreeScene::findItem(const char *name) const
{
    std::function<_ZELTREEITEM *(const _ZELTREEITEM *)> search = [&](const _ZELTREEITEM *item) -> _ZELTREEITEM * {
        for (_ZELTREEITEM *child : item->children) {
            if (!child->elements.empty() && child->elements.front().nameIs(name))
                return child;
            if (_ZELTREEITEM *found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(&m_root);
}

std::vector<_ZELTREEITEM *> UIVTreeScene::visibleItems() const
{
    std::vector<_ZELTREEITEM *> rows;
    std::function<void(const _ZELTREEITEM *)> walk = [&](const _ZELTREEITEM *item) {
        for (_ZELTREEITEM *child : item->children) {
            rows.push_back(child);
            if (child->expanded)
                walk(child);
        }
    };
    walk(&m_root);
    return rows;
}

_ZELTREEITEM *UIVTreeScene::itemAt(const QPointF &point) const
{
    if (point.y() < 0)
        return nullptr;
    const std::vector<_ZELTREEITEM *> rows = visibleItems();
    const auto row = size_t(point.y()) / size_t(m_itemHeight);
    return row < rows.size() ? rows[row] : nullptr;
}

int UIVTreeScene::rowTop(_ZELTREEITEM *item) const
{
    const std::vector<_ZELTREEITEM *> rows = visibleItems();
    const auto found = std::find(rows.begin(), rows.end(), item);
    return found == rows.end() ? -1 : int(found - rows.begin()) * m_itemHeight;
}

void UIVTreeScene::relayout()
{
    if (m_batch > 0)
        return;
    const int width = m_view ? std::max(1, m_view->viewport()->width()) : 1;
    const int rows = int(visibleItems().size());
    setSceneRect(0, 0, width, std::max(1, rows * m_itemHeight));
    update();
}

void UIVTreeScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    int top = 0;
    std::function<void(_ZELTREEITEM *, int)> walk = [&](_ZELTREEITEM *item, int depth) {
        for (_ZELTREEITEM *child : item->children) {
            if (top + m_itemHeight >= rect.top() && top <= rect.bottom())
                drawRow(painter, child, depth, top);
            top += m_itemHeight;
            if (child->expanded)
                walk(child, depth + 1);
        }
    };
    walk(&m_root, 0);
}

void UIVTreeScene::drawRow(QPainter *painter, _ZELTREEITEM *item, int depth, int top) const
{
    const QRectF bounds = sceneRect();
    const QRect row(0, top, int(bounds.width()), m_itemHeight);
    if (item == m_selected)
        painter->fillRect(row, m_colours[1]);
    int x = kElementGap + depth * kIndent;
    // The first element is the item itself; the rest are drawn left to right.
    for (size_t i = 1; i < item->elements.size(); ++i) {
        const edBase &element = item->elements[i];
        if (element.type() == edBase::TypeImage && m_images) {
            const QPixmap picture = m_images->pixmap(element.value());
            if (picture.isNull())
                continue;
            const QSize size = picture.size().boundedTo(QSize(m_itemHeight, m_itemHeight));
            m_images->draw(*painter, element.value(), QRect(QPoint(x, top + (m_itemHeight - size.height()) / 2), size));
            x += size.width() + kElementGap;
        } else if ((element.type() == edBase::TypeText || element.type() == edBase::TypeStateText)
            && element.wideText()) {
            const QString text = QString::fromUtf16(element.wideText());
            const int width = painter->fontMetrics().horizontalAdvance(text);
            painter->setPen(QColor(60, 72, 80));
            painter->drawText(QRect(x, top, width + 1, m_itemHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += width + kElementGap;
        }
    }
}

void UIVTreeScene::notify(treeNotifyData::Kind kind, const char *name, _ZELTREEITEM *item)
{
    treeNotifyData data;
    data.kind = kind;
    data.name = QLatin1String(name);
    data.item = item;
    emit TreeNotify(&data);
}

void UIVTreeScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    _ZELTREEITEM *item = itemAt(event->scenePos());
    if (item) {
        m_selected = item;
        update();
    }
    if (event->button() == Qt::RightButton && item)
        notify(treeNotifyData::KindMouseCommand, "rclick", item);
    event->accept();
}

void UIVTreeScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    _ZELTREEITEM *item = itemAt(event->scenePos());
    if (!item)
        return;
    if (!item->children.empty()) {
        item->expanded = !item->expanded;
        relayout();
    }
    notify(treeNotifyData::KindDoubleClick, "dblclick", item);
    event->accept();
}
