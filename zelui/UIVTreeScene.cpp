// The tree scene's settings, its view and its update batch: when rows are laid out and what is repainted.
#include "zelui/UIVTreeScene.h"

#include <QEvent>
#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>

UIVTreeScene::UIVTreeScene(QObject *parent)
    : QGraphicsScene(parent)
{
    m_root.level = -1;
    m_colours[0] = QColor(0, 0, 0, 0);
    m_colours[1] = QColor(0, 0, 0, 0);
    setSceneRect(0, 0, 1, 1);
}

UIVTreeScene::~UIVTreeScene()
{
    freeSubtree(&m_root);
}

void UIVTreeScene::SetView(QGraphicsView *view)
{
    if (m_view)
        m_view->viewport()->removeEventFilter(this);
    m_view = view;
    if (!view)
        return;
    view->setScene(this);
    view->setVerticalScrollBarPolicy(m_scrollPolicy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->viewport()->installEventFilter(this);
    view->viewport()->setMouseTracking(true);
    fitSceneRect();
}

void UIVTreeScene::SetScrollPlicy(int policy)
{
    m_scrollPolicy = policy;
    if (m_view)
        m_view->setVerticalScrollBarPolicy(policy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool UIVTreeScene::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->viewport()) {
        if (event->type() == QEvent::Resize)
            fitSceneRect();
        else if (event->type() == QEvent::Leave)
            moveMark(m_hover, nullptr);
    }
    return QGraphicsScene::eventFilter(watched, event);
}

void UIVTreeScene::setImageList(ZelImageList *list)
{
    m_images = list;
    update();
}

void UIVTreeScene::setItemHeight(int height)
{
    m_itemHeight = std::max(1, height);
    changed();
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
    if (m_batch == 0 || --m_batch > 0 || !m_batchChanged)
        return;
    m_batchChanged = false;
    fitSceneRect();
    update();
    if (_ZELTREEITEM *item = m_pendingVisible) {
        m_pendingVisible = nullptr;
        scrollTo(item);
    }
}

void UIVTreeScene::relayout()
{
    if (m_batch > 0)
        return;
    ensureRows();
    fitSceneRect();
    update();
}

void UIVTreeScene::changed()
{
    m_rowsValid = false;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    // The rows themselves are laid out when they are next needed (painting, a hit, a row's rectangle), so a
    // run of single changes costs one layout.
    fitSceneRect();
    update();
}

void UIVTreeScene::rowChanged(_ZELTREEITEM *item)
{
    if (!item)
        return;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    if (m_rowsValid && isShown(item))
        update(QRectF(0, item->row * m_itemHeight, sceneWidth(), m_itemHeight));
    else
        update();
}

void UIVTreeScene::collectRows(std::vector<_ZELTREEITEM *> &rows, bool number) const
{
    rows.clear();
    rows.reserve(std::size_t(m_root.rowsBelow));
    _ZELTREEITEM *item = m_root.firstChild;
    while (item) {
        if (number)
            item->row = int(rows.size());
        rows.push_back(item);
        if (item->expanded && item->firstChild) {
            item = item->firstChild;
            continue;
        }
        while (item->parent != &m_root && !item->nextSibling)
            item = item->parent;
        item = item->nextSibling;
    }
}

bool UIVTreeScene::ensureRows()
{
    if (m_rowsValid)
        return true;
    if (m_batch > 0)
        return false;
    collectRows(m_rows, true);
    m_rowsValid = true;
    ++m_layouts;
    return true;
}

bool UIVTreeScene::isShown(const _ZELTREEITEM *item) const
{
    if (!resolve(item))
        return false;
    for (const _ZELTREEITEM *up = item->parent; up && up != &m_root; up = up->parent) {
        if (!up->expanded)
            return false;
    }
    return true;
}

int UIVTreeScene::rowOf(const _ZELTREEITEM *item)
{
    if (!isShown(item))
        return -1;
    if (ensureRows())
        return item->row;
    // Inside a batch the last layout is stale: count the rows above the item from its siblings' extents.
    int row = 0;
    for (const _ZELTREEITEM *p = item; p != &m_root; p = p->parent) {
        for (const _ZELTREEITEM *s = p->prevSibling; s; s = s->prevSibling)
            row += 1 + (s->expanded ? s->rowsBelow : 0);
        if (p->parent != &m_root)
            ++row;
    }
    return row;
}

int UIVTreeScene::sceneWidth() const
{
    return m_view ? std::max(1, m_view->viewport()->width()) : std::max(1, int(sceneRect().width()));
}

void UIVTreeScene::fitSceneRect()
{
    const QRectF rect(0, 0, sceneWidth(), std::max(1, m_root.rowsBelow * m_itemHeight));
    if (rect != sceneRect())
        setSceneRect(rect);
}

void UIVTreeScene::scrollTo(_ZELTREEITEM *item)
{
    if (!m_view)
        return;
    const QRect rect = GetItemRect(item);
    if (!rect.isEmpty())
        m_view->ensureVisible(rect, 0, 0);
}

void UIVTreeScene::EnsureVisible(_ZELTREEITEM *item)
{
    _ZELTREEITEM *it = resolve(item);
    if (!it)
        return;
    bool opened = false;
    for (_ZELTREEITEM *up = it->parent; up && up != &m_root; up = up->parent)
        opened = setExpanded(up, true) || opened;
    if (opened)
        changed();
    if (m_batch > 0) {
        m_pendingVisible = it;
        m_batchChanged = true;
        return;
    }
    scrollTo(it);
}

void UIVTreeScene::moveMark(_ZELTREEITEM *&mark, _ZELTREEITEM *item)
{
    if (item == mark)
        return;
    _ZELTREEITEM *old = mark;
    mark = item;
    rowChanged(old);
    rowChanged(item);
}

void UIVTreeScene::Select(_ZELTREEITEM *item)
{
    moveMark(m_selected, resolve(item));
}

QRect UIVTreeScene::GetItemRect(_ZELTREEITEM *item)
{
    const int row = rowOf(item);
    return row < 0 ? QRect() : QRect(0, row * m_itemHeight, sceneWidth(), m_itemHeight);
}

std::vector<_ZELTREEITEM *> UIVTreeScene::visibleItems()
{
    if (ensureRows())
        return m_rows;
    // Inside a batch the rows are listed without laying them out.
    std::vector<_ZELTREEITEM *> rows;
    collectRows(rows, false);
    return rows;
}

_ZELTREEITEM *UIVTreeScene::itemAt(const QPointF &point)
{
    // Inside a batch the rows are not laid out, so nothing can be hit.
    if (point.y() < 0 || point.x() < 0 || !ensureRows())
        return nullptr;
    const auto row = std::size_t(point.y()) / std::size_t(m_itemHeight);
    return row < m_rows.size() ? m_rows[row] : nullptr;
}

int UIVTreeScene::rowTop(_ZELTREEITEM *item)
{
    const int row = rowOf(item);
    return row < 0 ? -1 : row * m_itemHeight;
}
